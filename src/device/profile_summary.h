// What a profile's runs say of each test: MB/s, IOPS and latency
// percentiles, each the median of its runs (of a percentile: read from the
// histogram merged over every run) with a distribution-free interval over
// the runs.
#ifndef DRIVES_DEVICE_PROFILE_SUMMARY_H_
#define DRIVES_DEVICE_PROFILE_SUMMARY_H_

#include <optional>
#include <string>
#include <vector>

#include "device/profile.h"

struct ProfileEstimate {
  double value = 0;
  std::optional<double> low;  // none below 2 runs
  std::optional<double> high;
  double coverage = 0;  // of [low, high]
};

// The percentiles reported, and their keys ("p50" ... "p99_99", "max").
constexpr double kLatencyFractions[] = {0.5, 0.9, 0.99, 0.999, 0.9999, 1.0};
constexpr const char* kLatencyKeys[] = {"p50",   "p90",    "p99",
                                        "p99_9", "p99_99", "max"};
constexpr std::size_t kLatencyPoints =
    sizeof kLatencyFractions / sizeof kLatencyFractions[0];

struct TestSummary {
  ProfileTest test;
  int runs = 0;
  std::uint64_t operations = 0;  // over every run
  ProfileEstimate mbS;
  ProfileEstimate iops;
  double iopsCv = 0;  // of the runs
  ProfileEstimate latencyUs[kLatencyPoints];
  double meanInFlight = 0;       // per thread, over the runs
  double cpuUsPerOperation = 0;  // the engine's CPU time, over the runs
  // Each run's value of a figure, rounds in order, for comparisons.
  std::vector<double> runIops;
  std::vector<double> runLatencyUs[kLatencyPoints];
};

// One summary a test, in the order of `tests`.
std::vector<TestSummary> SummarizeProfile(
    const DriveProfile& drive, const std::vector<ProfileTest>& tests);

#endif  // DRIVES_DEVICE_PROFILE_SUMMARY_H_
