// Two drives' profiles measured in the same rounds, compared test by test
// with the rules of every other comparison: a family (one drive against the
// baseline drive) of each test's IOPS and its p50 and p99 latency, paired
// by round. Latency is better lower: its verdict is said of the drive
// ("faster" where its latency is lower), its ratio is the baseline's
// latency over the drive's.
#ifndef DRIVES_CONCLUSIONS_PROFILE_VERDICTS_H_
#define DRIVES_CONCLUSIONS_PROFILE_VERDICTS_H_

#include <cstddef>
#include <vector>

#include "conclusions/verdict.h"
#include "device/profile_summary.h"

struct ProfileVerdict {
  std::size_t test = 0;         // in the profile's order
  const char* figure = "iops";  // "iops", "p50", "p99"
  FigureVerdict verdict;
};

std::vector<ProfileVerdict> CompareProfiles(
    const std::vector<TestSummary>& drive,
    const std::vector<TestSummary>& baseline, double minEffect);

#endif  // DRIVES_CONCLUSIONS_PROFILE_VERDICTS_H_
