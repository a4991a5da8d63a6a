// The engine every POSIX system has: as many threads as the queue is deep,
// each doing one positioned read or write at a time, so that the queue
// holds that many operations.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include "device/direct_io.h"
#include "device/io_engine.h"

namespace {

std::string Cause(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

bool Transfer(int fd, bool read, unsigned char* buffer, std::uint64_t bytes,
              std::uint64_t offset, std::string& error) {
  const ssize_t done =
      read ? pread(fd, buffer, bytes, static_cast<off_t>(offset))
           : pwrite(fd, buffer, bytes, static_cast<off_t>(offset));
  if (done == static_cast<ssize_t>(bytes)) return true;
  error = done < 0 ? Cause(read ? "pread" : "pwrite")
                   : std::string(read ? "pread" : "pwrite") + ": short";
  return false;
}

// One worker: one operation in flight, its own offsets and counts.
void Worker(const EngineWork& work, int lane, int fd,
            std::atomic<int>& inFlight, EngineOutcome& outcome) {
  AlignedBuffer buffer(work.test.blockBytes);
  std::memcpy(buffer.data(), work.writeData, work.test.blockBytes);
  OffsetSource offsets(work, lane, work.test.queueDepth);
  const double cpuBefore = ThreadCpuSeconds();
  for (;;) {
    const bool read = offsets.NextIsRead();
    const std::uint64_t offset = offsets.Next();
    const ProfileClock::time_point start = ProfileClock::now();
    if (start >= work.stopAt) break;
    const int queued = inFlight.fetch_add(1) + 1;
    const bool done = Transfer(fd, read, buffer.data(), work.test.blockBytes,
                               offset, outcome.error);
    inFlight.fetch_sub(1);
    const ProfileClock::time_point end = ProfileClock::now();
    if (!done) break;
    ++outcome.allOperations;
    if (start < work.countFrom || end > work.stopAt) continue;
    outcome.latency.Add(Nanoseconds(start, end));
    ++outcome.operations;
    outcome.bytes += work.test.blockBytes;
    outcome.inFlightSum += queued;
    ++outcome.inFlightSamples;
  }
  outcome.cpuSeconds = ThreadCpuSeconds() - cpuBefore;
}

std::string Available() { return std::string(); }

void Run(const EngineWork& work, EngineOutcome& outcome) {
  const int fd = open(work.path.c_str(),
                      O_RDWR | O_CLOEXEC | (work.direct ? O_DIRECT : 0));
  if (fd < 0) {
    outcome.error = Cause(("open " + work.path).c_str());
    return;
  }
  const int depth = work.test.queueDepth;
  std::vector<EngineOutcome> outcomes(static_cast<std::size_t>(depth));
  std::atomic<int> inFlight{0};
  std::vector<std::thread> workers;
  workers.reserve(outcomes.size());
  try {
    for (int i = 0; i < depth; ++i) {
      workers.emplace_back(Worker, std::cref(work), i, fd, std::ref(inFlight),
                           std::ref(outcomes[static_cast<std::size_t>(i)]));
    }
  } catch (const std::system_error& failed) {
    // Too many threads for this system: those started end at stopAt.
    outcome.error = std::string("cannot start ") + std::to_string(depth) +
                    " threads: " + failed.what();
  }
  for (std::thread& worker : workers) worker.join();
  close(fd);
  for (const EngineOutcome& one : outcomes) {
    if (!one.error.empty() && outcome.error.empty()) outcome.error = one.error;
    outcome.operations += one.operations;
    outcome.bytes += one.bytes;
    outcome.latency.Merge(one.latency);
    outcome.inFlightSum += one.inFlightSum;
    outcome.inFlightSamples += one.inFlightSamples;
    outcome.cpuSeconds += one.cpuSeconds;
    outcome.allOperations += one.allOperations;
  }
}

constexpr IoEngine kThreads = {"threads", Available, Run};

}  // namespace

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) +
         1e-9 * static_cast<double>(now.tv_nsec);
}

const IoEngine& ThreadsEngine() { return kThreads; }
