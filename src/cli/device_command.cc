#include "cli/device_command.h"

#include <iostream>

#include "cli/report_command.h"
#include "comparison/comparison.h"
#include "conclusions/profile_verdicts.h"
#include "device/drive_ceiling.h"
#include "device/interruption.h"
#include "device/profile.h"
#include "device/profile_summary.h"
#include "machine/system_info.h"
#include "messages/messages.h"
#include "reporters/profile_reporter.h"
#include "runs/json_fields.h"

namespace {

// The profile's options from the command line's, or why not.
std::string Options(const DeviceOptions& given, ProfileOptions& options) {
  options.directories = given.directories;
  if (options.directories.empty()) options.directories.push_back(".");
  for (const std::string& directory : options.directories) {
    options.fileSystems.push_back(
        DescribeMachine(directory).fileSystemId.value_or(""));
  }
  if (!NamedProfile(given.profile, options.tests)) {
    return "--profile \"" + given.profile +
           "\" is not one of default, peak, real-world, nvme, ceiling";
  }
  for (const std::string& text : given.tests) {
    ProfileTest test;
    std::string error;
    if (!ParseTest(text, test, error)) {
      std::string said = "--test ";
      said += text;
      said += ": ";
      return said + error;
    }
    options.tests.push_back(test);
  }
  options.fileBytes = ParseSize(given.size);
  options.seconds = given.seconds;
  options.rampSeconds = given.rampSeconds;
  options.runs = given.runs;
  options.seed = given.seed;
  options.engine = given.engine;
  return ProfileRefusal(options);
}

void Progress(const std::string& what) {
  std::cerr << "device: " << what << '\n';
}

}  // namespace

int RunDevice(const DeviceOptions& given) {
  ProfileOptions options;
  const std::string refused = Options(given, options);
  if (!refused.empty()) {
    PrintError(refused);
    return kUnreadable;
  }
  // Ctrl-C ends the measurement early and removes its files first.
  Interruption interruption;
  DeviceReport report;
  report.options = options;
  const int streams = given.streams > 0 ? given.streams : DefaultTeamStreams();
  std::string failed;
  for (const std::string& directory : options.directories) {
    DriveReport drive;
    drive.directory = directory;
    const MachineDescription machine = DescribeMachine(directory);
    drive.fileSystem = machine.fileSystem.value_or("");
    drive.device = machine.device.value_or("");
    if (!given.noCeiling && !Interruption::Requested()) {
      drive.ceiling = MeasureCeiling(directory, streams);
      if (!drive.ceiling->error.empty() && failed.empty()) {
        failed = directory + ": " + drive.ceiling->error;
      }
    }
    report.drives.push_back(drive);
  }
  interruption.EndIfRequested();
  double seconds = 0;
  for (const DriveReport& drive : report.drives) {
    if (drive.ceiling) seconds += drive.ceiling->seconds;
  }
  if (!options.tests.empty() && failed.empty()) {
    const ProfileMeasurement m = MeasureProfile(options, Progress);
    interruption.EndIfRequested();
    report.engine = m.engine;
    report.engineNote = m.engineNote;
    report.seed = m.seed;
    seconds += m.seconds;
    if (!m.error.empty()) {
      failed = m.error;
    } else {
      for (std::size_t d = 0; d < m.drives.size(); ++d) {
        report.drives[d].direct = m.drives[d].direct;
        report.drives[d].tests = SummarizeProfile(m.drives[d], options.tests);
        if (d > 0) {
          report.drives[d].verdicts =
              CompareProfiles(report.drives[d].tests, report.drives[0].tests,
                              kDefaultMinEffect);
        }
      }
    }
  }
  report.seconds = seconds;
  if (given.format == "json") {
    std::cout << json_fields::WithJsonText(DeviceJson(report)).dump(2) << '\n';
  } else {
    WriteDeviceTable(std::cout, report);
  }
  if (!failed.empty()) {
    PrintError(failed);
    return kUnreadable;
  }
  return kAllRead;
}
