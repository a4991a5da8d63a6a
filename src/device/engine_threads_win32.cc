// The engine every Windows system has: as many threads as the queue is
// deep, each doing one positioned read or write at a time on an unbuffered
// handle, so that the queue holds that many operations.
#include <windows.h>

#include <atomic>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include "device/direct_io.h"
#include "device/io_engine.h"

namespace {

std::string Cause(const char* what) {
  return std::string(what) + ": Windows error " +
         std::to_string(GetLastError());
}

bool Transfer(HANDLE file, bool read, unsigned char* buffer,
              std::uint64_t bytes, std::uint64_t offset, std::string& error) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD done = 0;
  const BOOL ok =
      read ? ReadFile(file, buffer, static_cast<DWORD>(bytes), &done, &at)
           : WriteFile(file, buffer, static_cast<DWORD>(bytes), &done, &at);
  if (ok && done == bytes) return true;
  error = ok ? std::string(read ? "ReadFile" : "WriteFile") + ": short"
             : Cause(read ? "ReadFile" : "WriteFile");
  return false;
}

void Worker(const EngineWork& work, int lane, HANDLE file,
            std::atomic<int>& inFlight, EngineOutcome& outcome) {
  AlignedBuffer buffer(static_cast<std::size_t>(work.test.blockBytes));
  std::memcpy(buffer.data(), work.writeData,
              static_cast<std::size_t>(work.test.blockBytes));
  OffsetSource offsets(work, lane, work.test.queueDepth);
  const double cpuBefore = ThreadCpuSeconds();
  for (;;) {
    const bool read = offsets.NextIsRead();
    const std::uint64_t offset = offsets.Next();
    const ProfileClock::time_point start = ProfileClock::now();
    if (start >= work.stopAt) break;
    const int queued = inFlight.fetch_add(1) + 1;
    const bool done = Transfer(file, read, buffer.data(), work.test.blockBytes,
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
  const HANDLE file = CreateFileA(
      work.path.c_str(), GENERIC_READ | GENERIC_WRITE,
      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
      work.direct ? FILE_FLAG_NO_BUFFERING : FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    outcome.error = Cause(("cannot open " + work.path).c_str());
    return;
  }
  const int depth = work.test.queueDepth;
  std::vector<EngineOutcome> outcomes(static_cast<std::size_t>(depth));
  std::atomic<int> inFlight{0};
  std::vector<std::thread> workers;
  workers.reserve(outcomes.size());
  try {
    for (int i = 0; i < depth; ++i) {
      workers.emplace_back(Worker, std::cref(work), i, file, std::ref(inFlight),
                           std::ref(outcomes[static_cast<std::size_t>(i)]));
    }
  } catch (const std::system_error& failed) {
    // Too many threads for this system: those started end at stopAt.
    outcome.error = std::string("cannot start ") + std::to_string(depth) +
                    " threads: " + failed.what();
  }
  for (std::thread& worker : workers) worker.join();
  CloseHandle(file);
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
  FILETIME created, ended, kernel, user;
  if (!GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user)) {
    return 0;
  }
  const auto seconds = [](const FILETIME& t) {
    return static_cast<double>(
               (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) |
               t.dwLowDateTime) *
           1e-7;  // in units of 100 ns
  };
  return seconds(kernel) + seconds(user);
}

const IoEngine& ThreadsEngine() { return kThreads; }
