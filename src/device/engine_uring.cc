// The engine of Linux's queue: io_uring through liburing, one ring a
// thread, its buffers and file registered where the kernel takes them (they
// save a lookup and a page pinning per operation), the queue refilled as
// completions are reaped, submission and waiting in one system call.
#include <fcntl.h>
#include <liburing.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "device/direct_io.h"
#include "device/interruption.h"
#include "device/io_engine.h"

namespace {

std::string Cause(const char* what, int code) {
  return std::string(what) + ": " + std::strerror(code);
}

std::string Unavailable() {
  static const std::string why = [] {
    io_uring ring;
    const int code = io_uring_queue_init(1, &ring, 0);
    if (code < 0) return Cause("io_uring refused", -code);
    io_uring_queue_exit(&ring);
    return std::string();
  }();
  return why;
}

struct Slot {
  ProfileClock::time_point start;
  bool read = true;
};

class Ring {
 public:
  Ring(const EngineWork& work, int fd, EngineOutcome& outcome)
      : work_(work),
        fd_(fd),
        outcome_(outcome),
        depth_(static_cast<unsigned>(work.test.queueDepth)),
        buffers_(depth_ * work.test.blockBytes),
        slots_(depth_),
        offsets_(work) {
    again_.reserve(depth_);
  }
  ~Ring() {
    if (!ready_) return;
    // The kernel tears a ring down after the process has moved on; a file
    // still registered then keeps its file system busy (an unmount right
    // after fails). Unregistered here, it is let go at once.
    if (fixedFile_) io_uring_unregister_files(&ring_);
    if (fixedBuffers_) io_uring_unregister_buffers(&ring_);
    io_uring_queue_exit(&ring_);
  }
  Ring(const Ring&) = delete;
  Ring& operator=(const Ring&) = delete;

  void Run() {
    const int code = Setup();
    if (code < 0) {
      outcome_.error = Cause("io_uring_queue_init", -code);
      return;
    }
    ready_ = true;
    const double cpuBefore = ThreadCpuSeconds();
    Register();
    for (unsigned slot = 0; slot < depth_; ++slot) Submit(slot);
    while (inFlight_ > 0) {
      // The queue as each submission leaves it.
      outcome_.inFlightSum += inFlight_;
      ++outcome_.inFlightSamples;
      const int waited = io_uring_submit_and_wait(&ring_, 1);
      if (waited < 0 && waited != -EINTR) {
        outcome_.error = Cause("io_uring_submit_and_wait", -waited);
        stopping_ = true;
        // What is in flight still completes into the ring's own memory.
        break;
      }
      Reap();
    }
    outcome_.cpuSeconds = ThreadCpuSeconds() - cpuBefore;
  }

 private:
  // Completions are reaped only by this thread, when it asks for them: the
  // kernel need not interrupt it for each one (an inter-processor
  // interrupt a completion on another CPU costs). Older kernels refuse
  // the flags; then without.
  int Setup() {
    const unsigned flagSets[] = {
        IORING_SETUP_SINGLE_ISSUER | IORING_SETUP_DEFER_TASKRUN,
        IORING_SETUP_COOP_TASKRUN, 0};
    int code = -EINVAL;
    for (const unsigned flags : flagSets) {
      code = io_uring_queue_init(depth_, &ring_, flags);
      if (code != -EINVAL) break;
    }
    return code;
  }

  unsigned char* Buffer(unsigned slot) const {
    return buffers_.data() + slot * work_.test.blockBytes;
  }

  void Register() {
    for (unsigned slot = 0; slot < depth_; ++slot) {
      std::memcpy(Buffer(slot), work_.writeData, work_.test.blockBytes);
    }
    std::vector<iovec> vectors(depth_);
    for (unsigned slot = 0; slot < depth_; ++slot) {
      vectors[slot].iov_base = Buffer(slot);
      vectors[slot].iov_len = work_.test.blockBytes;
    }
    // Refused under a small locked-memory limit: then plain buffers.
    fixedBuffers_ =
        io_uring_register_buffers(&ring_, vectors.data(), depth_) == 0;
    fixedFile_ = io_uring_register_files(&ring_, &fd_, 1) == 0;
  }

  void Submit(unsigned slot) {
    io_uring_sqe* sqe = io_uring_get_sqe(&ring_);
    if (sqe == nullptr) return;  // cannot happen: one entry per slot
    const bool read = offsets_.NextIsRead();
    const std::uint64_t offset = offsets_.Next();
    const int file = fixedFile_ ? 0 : fd_;
    const unsigned bytes = static_cast<unsigned>(work_.test.blockBytes);
    if (fixedBuffers_) {
      if (read) {
        io_uring_prep_read_fixed(sqe, file, Buffer(slot), bytes, offset,
                                 static_cast<int>(slot));
      } else {
        io_uring_prep_write_fixed(sqe, file, Buffer(slot), bytes, offset,
                                  static_cast<int>(slot));
      }
    } else if (read) {
      io_uring_prep_read(sqe, file, Buffer(slot), bytes, offset);
    } else {
      io_uring_prep_write(sqe, file, Buffer(slot), bytes, offset);
    }
    if (fixedFile_) sqe->flags |= IOSQE_FIXED_FILE;
    io_uring_sqe_set_data64(sqe, slot);
    slots_[slot].read = read;
    ++inFlight_;
    slots_[slot].start = ProfileClock::now();
  }

  void Reap() {
    const ProfileClock::time_point now = ProfileClock::now();
    if (now >= work_.stopAt || Interruption::Requested()) stopping_ = true;
    unsigned head = 0;
    unsigned seen = 0;
    io_uring_cqe* cqe = nullptr;
    again_.clear();
    io_uring_for_each_cqe(&ring_, head, cqe) {
      ++seen;
      --inFlight_;
      ++outcome_.allOperations;
      const unsigned slot = static_cast<unsigned>(io_uring_cqe_get_data64(cqe));
      if (cqe->res != static_cast<int>(work_.test.blockBytes)) {
        if (outcome_.error.empty()) {
          outcome_.error =
              cqe->res < 0
                  ? Cause(slots_[slot].read ? "read" : "write", -cqe->res)
                  : std::string(slots_[slot].read ? "read" : "write") +
                        ": short";
        }
        stopping_ = true;
        continue;
      }
      if (slots_[slot].start >= work_.countFrom && now <= work_.stopAt) {
        outcome_.latency.Add(Nanoseconds(slots_[slot].start, now));
        ++outcome_.operations;
        outcome_.bytes += work_.test.blockBytes;
      }
      if (!stopping_) again_.push_back(slot);
    }
    io_uring_cq_advance(&ring_, seen);
    for (const unsigned slot : again_) Submit(slot);
  }

  const EngineWork& work_;
  int fd_;
  EngineOutcome& outcome_;
  unsigned depth_;
  AlignedBuffer buffers_;
  std::vector<Slot> slots_;
  std::vector<unsigned> again_;  // the slots reaped, to fill again
  OffsetSource offsets_;
  io_uring ring_{};
  bool ready_ = false;
  bool fixedBuffers_ = false;
  bool fixedFile_ = false;
  bool stopping_ = false;
  unsigned inFlight_ = 0;
};

void Run(const EngineWork& work, EngineOutcome& outcome) {
  const int fd = open(work.path.c_str(),
                      O_RDWR | O_CLOEXEC | (work.direct ? O_DIRECT : 0));
  if (fd < 0) {
    outcome.error = Cause(("open " + work.path).c_str(), errno);
    return;
  }
  {
    Ring ring(work, fd, outcome);
    ring.Run();
  }
  close(fd);
}

constexpr IoEngine kUring = {"io_uring", Unavailable, Run};

}  // namespace

const IoEngine* QueueEngine() { return &kUring; }
