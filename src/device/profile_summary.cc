#include "device/profile_summary.h"

#include "device/drive_ceiling.h"
#include "statistics/median_interval.h"
#include "statistics/summary.h"

namespace {

ProfileEstimate Estimate(const std::vector<double>& runs) {
  ProfileEstimate e;
  if (runs.empty()) return e;
  e.value = Median(runs);
  const std::optional<MedianInterval> interval = IntervalOfMedian(runs);
  if (interval) {
    e.low = interval->low;
    e.high = interval->high;
    e.coverage = interval->coverage;
  }
  return e;
}

}  // namespace

std::vector<TestSummary> SummarizeProfile(
    const DriveProfile& drive, const std::vector<ProfileTest>& tests) {
  std::vector<TestSummary> summaries;
  for (std::size_t t = 0; t < tests.size() && t < drive.runs.size(); ++t) {
    TestSummary s;
    s.test = tests[t];
    LatencyHistogram merged;
    double cpuSeconds = 0;
    std::uint64_t allOperations = 0;
    std::vector<double> mbS;
    for (const TestRun& run : drive.runs[t]) {
      ++s.runs;
      s.operations += run.operations;
      const double seconds = run.seconds > 0 ? run.seconds : 1;
      s.runIops.push_back(static_cast<double>(run.operations) / seconds);
      mbS.push_back(static_cast<double>(run.bytes) / seconds / kMegabyte);
      for (std::size_t p = 0; p < kLatencyPoints; ++p) {
        s.runLatencyUs[p].push_back(
            run.latency.Percentile(kLatencyFractions[p]) / 1000.0);
      }
      s.meanInFlight += run.meanInFlight;
      cpuSeconds += run.cpuSeconds;
      allOperations += run.allOperations;
      merged.Merge(run.latency);
    }
    if (s.runs > 0) s.meanInFlight /= s.runs;
    if (allOperations > 0) {
      s.cpuUsPerOperation =
          1e6 * cpuSeconds / static_cast<double>(allOperations);
    }
    s.mbS = Estimate(mbS);
    s.iops = Estimate(s.runIops);
    s.iopsCv = Summarize(s.runIops).cv;
    for (std::size_t p = 0; p < kLatencyPoints; ++p) {
      s.latencyUs[p] = Estimate(s.runLatencyUs[p]);
      s.latencyUs[p].value = merged.Percentile(kLatencyFractions[p]) / 1000.0;
    }
    summaries.push_back(std::move(s));
  }
  return summaries;
}
