// The engine of Windows' queue: overlapped reads and writes on an
// unbuffered handle, their completions taken from an I/O completion port,
// the queue refilled as each is reaped.
#include <windows.h>

#include <cstring>
#include <vector>

#include "device/direct_io.h"
#include "device/interruption.h"
#include "device/io_engine.h"

namespace {

std::string Cause(const char* what) {
  return std::string(what) + ": Windows error " +
         std::to_string(GetLastError());
}

struct Slot {
  OVERLAPPED overlapped{};  // first: a completion's pointer is the slot's
  ProfileClock::time_point start;
  bool read = true;
  unsigned char* buffer = nullptr;
};

class Port {
 public:
  Port(const EngineWork& work, HANDLE file, HANDLE port, EngineOutcome& outcome)
      : work_(work),
        file_(file),
        port_(port),
        outcome_(outcome),
        depth_(static_cast<std::size_t>(work.test.queueDepth)),
        buffers_(static_cast<std::size_t>(depth_ * work.test.blockBytes)),
        slots_(depth_),
        offsets_(work) {}

  void Run() {
    const double cpuBefore = ThreadCpuSeconds();
    for (std::size_t i = 0; i < depth_; ++i) {
      slots_[i].buffer = buffers_.data() + i * work_.test.blockBytes;
      std::memcpy(slots_[i].buffer, work_.writeData,
                  static_cast<std::size_t>(work_.test.blockBytes));
      Submit(slots_[i]);
    }
    while (inFlight_ > 0) {
      DWORD bytes = 0;
      ULONG_PTR key = 0;
      OVERLAPPED* done = nullptr;
      const BOOL ok =
          GetQueuedCompletionStatus(port_, &bytes, &key, &done, INFINITE);
      if (done == nullptr) {
        outcome_.error = Cause("GetQueuedCompletionStatus");
        return;  // the port is broken: nothing more will come
      }
      --inFlight_;
      ++outcome_.allOperations;
      Slot& slot = *reinterpret_cast<Slot*>(done);
      const ProfileClock::time_point now = ProfileClock::now();
      if (now >= work_.stopAt || Interruption::Requested()) stopping_ = true;
      if (!ok || bytes != work_.test.blockBytes) {
        if (outcome_.error.empty()) {
          outcome_.error =
              ok ? std::string(slot.read ? "read" : "write") + ": short"
                 : Cause(slot.read ? "ReadFile" : "WriteFile");
        }
        stopping_ = true;
        continue;
      }
      if (slot.start >= work_.countFrom && now <= work_.stopAt) {
        outcome_.latency.Add(Nanoseconds(slot.start, now));
        ++outcome_.operations;
        outcome_.bytes += work_.test.blockBytes;
      }
      if (!stopping_) Submit(slot);
    }
    outcome_.cpuSeconds = ThreadCpuSeconds() - cpuBefore;
  }

 private:
  void Submit(Slot& slot) {
    slot.read = offsets_.NextIsRead();
    const std::uint64_t offset = offsets_.Next();
    slot.overlapped = OVERLAPPED{};
    slot.overlapped.Offset = static_cast<DWORD>(offset);
    slot.overlapped.OffsetHigh = static_cast<DWORD>(offset >> 32);
    ++inFlight_;
    outcome_.inFlightSum += static_cast<double>(inFlight_);
    ++outcome_.inFlightSamples;
    slot.start = ProfileClock::now();
    const DWORD bytes = static_cast<DWORD>(work_.test.blockBytes);
    const BOOL ok =
        slot.read
            ? ReadFile(file_, slot.buffer, bytes, nullptr, &slot.overlapped)
            : WriteFile(file_, slot.buffer, bytes, nullptr, &slot.overlapped);
    // Done at once or pending, the completion comes through the port.
    if (!ok && GetLastError() != ERROR_IO_PENDING) {
      --inFlight_;
      if (outcome_.error.empty()) {
        outcome_.error = Cause(slot.read ? "ReadFile" : "WriteFile");
      }
      stopping_ = true;
    }
  }

  const EngineWork& work_;
  HANDLE file_;
  HANDLE port_;
  EngineOutcome& outcome_;
  std::size_t depth_;
  AlignedBuffer buffers_;
  std::vector<Slot> slots_;
  OffsetSource offsets_;
  std::size_t inFlight_ = 0;
  bool stopping_ = false;
};

std::string Unavailable() { return std::string(); }

void Run(const EngineWork& work, EngineOutcome& outcome) {
  const HANDLE file = CreateFileA(
      work.path.c_str(), GENERIC_READ | GENERIC_WRITE,
      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
      FILE_FLAG_OVERLAPPED | (work.direct ? FILE_FLAG_NO_BUFFERING : 0),
      nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    outcome.error = Cause(("cannot open " + work.path).c_str());
    return;
  }
  const HANDLE port = CreateIoCompletionPort(file, nullptr, 0, 1);
  if (port == nullptr) {
    outcome.error = Cause("CreateIoCompletionPort");
    CloseHandle(file);
    return;
  }
  Port queue(work, file, port, outcome);
  queue.Run();
  // Anything still in flight (only where the port failed) is cancelled
  // before its buffer goes with the queue.
  CancelIoEx(file, nullptr);
  CloseHandle(file);
  CloseHandle(port);
}

constexpr IoEngine kCompletionPort = {"iocp", Unavailable, Run};

}  // namespace

const IoEngine* QueueEngine() { return &kCompletionPort; }
