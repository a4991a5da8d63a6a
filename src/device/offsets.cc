#include "device/io_engine.h"

namespace {
constexpr int kMostQueue = kDeepestQueue + 1;
}  // namespace

OffsetSource::OffsetSource(const EngineWork& work, int lane, int lanes)
    : test_(work.test),
      blocks_(work.fileBytes / work.test.blockBytes),
      start_(0),
      span_(blocks_),
      position_(static_cast<std::uint64_t>(lane)),
      step_(static_cast<std::uint64_t>(lanes)),
      // A different stream for every thread of every test and run.
      state_(work.seed * 0x9E3779B97F4A7C15ull +
             static_cast<std::uint64_t>(work.thread * kMostQueue + lane) + 1) {
  if (!test_.Random() && test_.threads > 1) {
    span_ = blocks_ / static_cast<std::uint64_t>(test_.threads);
    if (span_ == 0) span_ = 1;
    start_ = (span_ * static_cast<std::uint64_t>(work.thread)) % blocks_;
  }
  position_ %= span_;
}

std::uint64_t OffsetSource::Random() {
  // SplitMix64: fast, and the same everywhere.
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::uint64_t OffsetSource::Next() {
  std::uint64_t block = 0;
  if (test_.Random()) {
    block = Random() % blocks_;
  } else {
    block = start_ + position_;
    position_ = (position_ + step_) % span_;
  }
  return block * test_.blockBytes;
}

bool OffsetSource::NextIsRead() {
  if (test_.readPercent >= 100) return true;
  if (test_.readPercent <= 0) return false;
  return Random() % 100 < static_cast<std::uint64_t>(test_.readPercent);
}
