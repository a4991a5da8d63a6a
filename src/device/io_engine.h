// The engines that run a profile's test: one a file, each behind the same
// table of operations. io_uring where the kernel takes it, overlapped I/O
// with a completion port on Windows, and everywhere a pool of threads doing
// positioned reads and writes at the same depth.
#ifndef DRIVES_DEVICE_IO_ENGINE_H_
#define DRIVES_DEVICE_IO_ENGINE_H_

#include <chrono>
#include <cstdint>
#include <string>

#include "device/latency_histogram.h"
#include "device/profile_test.h"

using ProfileClock = std::chrono::steady_clock;

// One thread's share of one test.
struct EngineWork {
  std::string path;  // the test file, already filled
  std::uint64_t fileBytes = 0;
  bool direct = true;  // bypass the cache (else the file system refused)
  ProfileTest test;
  int thread = 0;                            // which of the test's threads
  std::uint64_t seed = 1;                    // of its random offsets and mix
  const unsigned char* writeData = nullptr;  // incompressible, blockBytes
  ProfileClock::time_point countFrom;        // operations done before are ramp
  ProfileClock::time_point stopAt;           // none submitted after
};

// What one thread did between countFrom and stopAt.
struct EngineOutcome {
  std::uint64_t operations = 0;
  std::uint64_t bytes = 0;
  LatencyHistogram latency;  // from just before submission to the reaping
  // The operations in flight as each submission leaves them, summed, and
  // the submissions: their ratio is the queue the drive was kept at.
  double inFlightSum = 0;
  std::uint64_t inFlightSamples = 0;
  // The engine's own CPU time over the whole test, ramp too, and the
  // operations it did in that time: what an operation costs the host.
  double cpuSeconds = 0;
  std::uint64_t allOperations = 0;
  std::string error;  // the first failure; the outcome does not count
};

struct IoEngine {
  const char* name;  // "io_uring", "iocp", "threads"
  // Why it cannot run here (an old kernel, a seccomp filter), or empty.
  std::string (*Unavailable)();
  void (*Run)(const EngineWork& work, EngineOutcome& outcome);
};

// The engine of the platform's queue, or none where it is not built.
const IoEngine* QueueEngine();
// Positioned reads and writes from as many threads as the queue is deep.
const IoEngine& ThreadsEngine();

// Where in the file a thread's operations go: sequential tests give each
// thread its own stretch of the file, walked in order and wrapped around;
// random tests a uniform block anywhere in it. Also whether each is a read.
class OffsetSource {
 public:
  // Of `lanes` sources sharing a sequential stretch, this one takes every
  // lanes-th block from the lane-th on, so that together they walk it in
  // order.
  explicit OffsetSource(const EngineWork& work, int lane = 0, int lanes = 1);
  std::uint64_t Next();
  bool NextIsRead();

 private:
  std::uint64_t Random();
  const ProfileTest test_;
  std::uint64_t blocks_;  // whole blocks in the file
  std::uint64_t start_;   // a sequential thread's first block
  std::uint64_t span_;    // and how many are its own
  std::uint64_t position_;
  std::uint64_t step_;
  std::uint64_t state_;
};

// The CPU time the calling thread has used, user and system, in seconds;
// one implementation per platform (in its threads engine's file).
double ThreadCpuSeconds();

// Nanoseconds between two points of the clock.
inline std::uint64_t Nanoseconds(ProfileClock::time_point from,
                                 ProfileClock::time_point to) {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(to - from).count());
}

#endif  // DRIVES_DEVICE_IO_ENGINE_H_
