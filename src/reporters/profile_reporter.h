// A drive profile shown: a table on the console, or JSON for scripts.
#ifndef DRIVES_REPORTERS_PROFILE_REPORTER_H_
#define DRIVES_REPORTERS_PROFILE_REPORTER_H_

#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "conclusions/profile_verdicts.h"
#include "device/drive_ceiling.h"
#include "device/profile.h"
#include "device/profile_summary.h"

struct DriveReport {
  std::string directory;
  std::string fileSystem;
  std::string device;
  std::optional<DriveCeiling> ceiling;
  bool direct = true;
  std::vector<TestSummary> tests;
  // Against the first drive; none of the first.
  std::vector<ProfileVerdict> verdicts;
};

struct DeviceReport {
  ProfileOptions options;
  std::string engine;
  std::string engineNote;
  std::uint64_t seed = 0;
  double seconds = 0;
  std::vector<DriveReport> drives;
};

void WriteDeviceTable(std::ostream& out, const DeviceReport& report);
nlohmann::ordered_json DeviceJson(const DeviceReport& report);

// The JSON document's schema.
constexpr char kDeviceSchema[] = "drives-device/2";

#endif  // DRIVES_REPORTERS_PROFILE_REPORTER_H_
