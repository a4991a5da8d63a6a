#include "reporters/profile_reporter.h"

#include <cstdio>

#include "reporters/figure_comparisons.h"
#include "reporters/readable_number.h"
#include "runs/manifest.h"

namespace {

using Json = nlohmann::ordered_json;

void CeilingLine(std::ostream& out, const std::string& what,
                 const std::optional<double>& value, const char* unit) {
  if (!value) return;
  char text[160];
  std::snprintf(text, sizeof text, "  %-32s %10s %s\n", what.c_str(),
                ReadableNumber(*value).c_str(), unit);
  out << text;
}

void WriteCeiling(std::ostream& out, const DriveCeiling& c) {
  CeilingLine(out, "direct write, one stream", c.directWriteMbS, "MB/s");
  CeilingLine(out, "direct read, one stream", c.directReadMbS, "MB/s");
  if (!c.directIoRefused.empty()) {
    out << "  no direct I/O: " << c.directIoRefused << '\n';
  }
  CeilingLine(out, "buffered write ended by fsync", c.fsyncWriteMbS, "MB/s");
  CeilingLine(out, "small files, each synced", c.syncFilesPerS, "files/s");
  if (c.teamStreams) {
    const std::string streams = std::to_string(*c.teamStreams) + " streams";
    CeilingLine(out, "direct write, " + streams, c.teamDirectWriteMbS, "MB/s");
    CeilingLine(out, "direct read, " + streams, c.teamDirectReadMbS, "MB/s");
  }
  const std::string device = DeviceText(c.device);
  if (!device.empty()) out << "  device: " << device << '\n';
  if (!c.error.empty()) out << "  not measured: " << c.error << '\n';
}

// "±3.1%": half the interval over the value; "" without one.
std::string Plus(const ProfileEstimate& e) {
  if (!e.low || !e.high || e.value <= 0) return "";
  char text[32];
  std::snprintf(text, sizeof text, "±%.1f%%",
                50 * (*e.high - *e.low) / e.value);
  return text;
}

void WriteTests(std::ostream& out, const std::vector<TestSummary>& tests) {
  char line[320];
  std::snprintf(line, sizeof line, "  %-38s %9s %9s %7s %8s %8s %8s %8s %8s\n",
                "test", "MB/s", "IOPS", "", "p50", "p90", "p99", "p99.9",
                "max");
  out << line;
  for (const TestSummary& s : tests) {
    std::snprintf(line, sizeof line,
                  "  %-38s %9s %9s %7s %8s %8s %8s %8s %8s\n",
                  TestName(s.test).c_str(), ReadableNumber(s.mbS.value).c_str(),
                  ReadableNumber(s.iops.value).c_str(), Plus(s.iops).c_str(),
                  ReadableNumber(s.latencyUs[0].value).c_str(),
                  ReadableNumber(s.latencyUs[1].value).c_str(),
                  ReadableNumber(s.latencyUs[2].value).c_str(),
                  ReadableNumber(s.latencyUs[3].value).c_str(),
                  ReadableNumber(s.latencyUs[5].value).c_str());
    out << line;
  }
}

// As every table says a verdict: "slower 0.42x (0.37–0.48)".
std::string VerdictText(const FigureVerdict& v) {
  FigureComparison shown{};
  shown.judged = v;
  shown.paired = true;
  return ShortVerdictText(shown);
}

void WriteVerdicts(std::ostream& out, const DriveReport& drive,
                   const DriveReport& baseline) {
  out << drive.directory << " against " << baseline.directory
      << " (paired by round; latency faster where lower):\n";
  for (const ProfileVerdict& v : drive.verdicts) {
    out << "  " << TestName(drive.tests[v.test].test) << ", "
        << (std::string(v.figure) == "iops" ? "IOPS" : v.figure) << ": "
        << VerdictText(v.verdict) << '\n';
  }
}

Json Number(double value) {
  return std::isfinite(value) ? Json(value) : Json(nullptr);
}

void AddEstimate(Json& json, const std::string& key, const ProfileEstimate& e) {
  json[key] = Number(e.value);
  json[key + "_low"] = e.low ? Number(*e.low) : Json(nullptr);
  json[key + "_high"] = e.high ? Number(*e.high) : Json(nullptr);
}

Json TestJson(const TestSummary& s) {
  Json json = {{"name", TestName(s.test)},
               {"key", TestKey(s.test)},
               {"pattern", PatternName(s.test.pattern)},
               {"block", s.test.blockBytes},
               {"queue_depth", s.test.queueDepth},
               {"threads", s.test.threads},
               {"read_percent", s.test.readPercent},
               {"runs", s.runs},
               {"operations", s.operations}};
  AddEstimate(json, "mb_s", s.mbS);
  AddEstimate(json, "iops", s.iops);
  json["iops_cv"] = Number(s.iopsCv);
  json["mean_in_flight"] = Number(s.meanInFlight);
  json["cpu_us_per_op"] = Number(s.cpuUsPerOperation);
  Json latency = Json::object();
  for (std::size_t p = 0; p < kLatencyPoints; ++p) {
    AddEstimate(latency, kLatencyKeys[p], s.latencyUs[p]);
  }
  json["latency_us"] = latency;
  return json;
}

Json VerdictJson(const DriveReport& drive, const ProfileVerdict& v) {
  const FigureVerdict& f = v.verdict;
  return {{"test", TestKey(drive.tests[v.test].test)},
          {"figure", v.figure},
          {"verdict", VerdictKey(f.verdict)},
          {"ratio", f.estimate ? Number(f.estimate->ratio) : Json(nullptr)},
          {"low", f.adjusted ? Number(f.adjusted->low) : Json(nullptr)},
          {"high", f.adjusted ? Number(f.adjusted->high) : Json(nullptr)},
          {"p_adjusted", Number(f.pAdjusted)}};
}

}  // namespace

void WriteDeviceTable(std::ostream& out, const DeviceReport& report) {
  for (const DriveReport& drive : report.drives) {
    out << "The drive under " << drive.directory;
    if (!drive.fileSystem.empty()) {
      out << ": " << drive.fileSystem << " on "
          << (drive.device.empty() ? "?" : drive.device);
    }
    out << '\n';
    if (drive.ceiling) WriteCeiling(out, *drive.ceiling);
    if (!drive.tests.empty()) WriteTests(out, drive.tests);
  }
  const ProfileOptions& o = report.options;
  if (!report.drives.empty() && !report.drives[0].tests.empty()) {
    char text[320];
    std::snprintf(
        text, sizeof text,
        "%d run%s of each test, %g s each after %g s of ramp, in a %s test "
        "file, %s I/O, engine %s%s%s; seed %llu.\n",
        o.runs, o.runs == 1 ? "" : "s", o.seconds, o.rampSeconds,
        SizeText(o.fileBytes).c_str(),
        report.drives[0].direct ? "direct" : "buffered (direct refused)",
        report.engine.c_str(), report.engineNote.empty() ? "" : ": ",
        report.engineNote.c_str(),
        static_cast<unsigned long long>(report.seed));
    out << text
        << "Latency in µs, from just before an operation's submission to its "
           "completion being reaped (total latency); ± is the IOPS interval's "
           "half-width over its runs.\n";
  }
  for (std::size_t d = 1; d < report.drives.size(); ++d) {
    WriteVerdicts(out, report.drives[d], report.drives[0]);
  }
  char took[64];
  std::snprintf(took, sizeof took, "Measured in %.1f s.\n", report.seconds);
  out << took;
}

nlohmann::ordered_json DeviceJson(const DeviceReport& report) {
  const ProfileOptions& o = report.options;
  Json drives = Json::array();
  for (const DriveReport& drive : report.drives) {
    Json tests = Json::array();
    for (const TestSummary& s : drive.tests) tests.push_back(TestJson(s));
    Json verdicts = Json::array();
    for (const ProfileVerdict& v : drive.verdicts) {
      verdicts.push_back(VerdictJson(drive, v));
    }
    drives.push_back(
        {{"directory", drive.directory},
         {"file_system", drive.fileSystem},
         {"device", drive.device},
         {"direct", drive.direct},
         {"drive_ceiling",
          drive.ceiling ? CeilingToJson(*drive.ceiling) : Json(nullptr)},
         {"profile", tests},
         {"against_first", verdicts}});
  }
  return {{"schema", kDeviceSchema},
          {"engine", report.engine},
          {"engine_note", report.engineNote},
          {"seed", report.seed},
          {"size_bytes", o.fileBytes},
          {"seconds", o.seconds},
          {"ramp_seconds", o.rampSeconds},
          {"runs", o.runs},
          {"latency", "total: from just before submission to the reaping"},
          {"measured_seconds", report.seconds},
          {"drives", drives}};
}
