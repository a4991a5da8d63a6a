// A drive's profile: each test run for a fixed time, several rounds in an
// order drawn per round, in one test file per directory that is filled
// with incompressible data first and removed on every exit.
#ifndef DRIVES_DEVICE_PROFILE_H_
#define DRIVES_DEVICE_PROFILE_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "device/latency_histogram.h"
#include "device/profile_test.h"

struct ProfileOptions {
  std::vector<std::string> directories;
  // What tells each directory's file system from the others (beside
  // `directories`; empty where unknown): test files on one file system
  // share its free space.
  std::vector<std::string> fileSystems;
  std::vector<ProfileTest> tests;
  std::uint64_t fileBytes = 1ull << 30;
  double seconds = 3;  // counted, after the ramp
  double rampSeconds = 1;
  int runs = 6;
  std::uint64_t seed = 0;
  std::string engine;  // "" for the platform's queue, or "threads"
};

// The bounds the options are held to.
constexpr std::uint64_t kSmallestTestFile = 16ull << 20;
constexpr std::uint64_t kLargestTestFile = 1ull << 40;
constexpr double kLongestTestSeconds = 3600;
constexpr int kMostProfileRuns = 100;
// What a test file leaves free at least, of the file system's size.
constexpr double kFreeShareLeft = 0.10;

// One run of one test in one directory.
struct TestRun {
  int round = 0;
  std::uint64_t operations = 0;
  std::uint64_t bytes = 0;
  double seconds = 0;               // counted
  double meanInFlight = 0;          // per thread
  double cpuSeconds = 0;            // the engine's, ramp too
  std::uint64_t allOperations = 0;  // in that time
  LatencyHistogram latency;
};

struct DriveProfile {
  std::string directory;
  bool direct = true;  // false: the file system refused direct I/O
  std::vector<std::vector<TestRun>> runs;  // [test][run], rounds in order
};

struct ProfileMeasurement {
  std::vector<DriveProfile> drives;  // in the order of the directories
  std::string engine;                // the one that ran
  std::string engineNote;            // why not the platform's queue
  std::uint64_t seed = 0;
  std::vector<std::vector<int>> orders;  // each round's order of the tests
  std::string error;                     // why it stopped; nothing counts
  double seconds = 0;                    // what it took, filling too
};

// Why the options cannot be measured (a bound, a directory, free space),
// or empty.
std::string ProfileRefusal(const ProfileOptions& options);

// Measures; `progress` is told each test as it starts ("round 2 of 6:
// random 4 KiB queue 32 read").
ProfileMeasurement MeasureProfile(
    const ProfileOptions& options,
    const std::function<void(const std::string&)>& progress);

// The start of the test file's name in each directory (a random number
// follows, so that nothing of the user's is overwritten).
constexpr char kTestFilePrefix[] = ".drives-profile-";

#endif  // DRIVES_DEVICE_PROFILE_H_
