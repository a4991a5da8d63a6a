#include "conclusions/profile_verdicts.h"

#include <cstring>

namespace {

// The latency percentiles a comparison judges: the typical operation and
// the slow one a user waits on.
constexpr std::size_t kJudgedLatencies[] = {0, 2};

std::vector<double> Inverse(const std::vector<double>& values) {
  std::vector<double> inverse;
  inverse.reserve(values.size());
  for (const double v : values) inverse.push_back(v > 0 ? 1 / v : 0);
  return inverse;
}

}  // namespace

std::vector<ProfileVerdict> CompareProfiles(
    const std::vector<TestSummary>& drive,
    const std::vector<TestSummary>& baseline, double minEffect) {
  std::vector<Samples> family;
  std::vector<ProfileVerdict> verdicts;
  for (std::size_t t = 0; t < drive.size() && t < baseline.size(); ++t) {
    Samples iops;
    iops.values = drive[t].runIops;
    iops.baseline = baseline[t].runIops;
    iops.paired = iops.values.size() == iops.baseline.size();
    family.push_back(iops);
    verdicts.push_back({t, "iops", {}});
    for (const std::size_t p : kJudgedLatencies) {
      Samples latency;
      latency.values = Inverse(drive[t].runLatencyUs[p]);
      latency.baseline = Inverse(baseline[t].runLatencyUs[p]);
      latency.paired = iops.paired;
      family.push_back(latency);
      verdicts.push_back({t, kLatencyKeys[p], {}});
    }
  }
  const std::vector<FigureVerdict> judged = JudgeFamily(family, minEffect);
  for (std::size_t i = 0; i < verdicts.size() && i < judged.size(); ++i) {
    verdicts[i].verdict = judged[i];
  }
  return verdicts;
}
