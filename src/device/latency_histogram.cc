#include "device/latency_histogram.h"

#include <algorithm>
#include <cmath>

namespace {

// Below kLinear ns one bucket a nanosecond; above, each power of two split
// into kSubBuckets equal buckets, so a bucket's half-width is at most
// 1/(2 kSubBuckets) = 0.8% of its lower edge.
constexpr int kSubBits = 6;
constexpr std::uint64_t kSubBuckets = 1 << kSubBits;
constexpr std::uint64_t kLinear = 2 * kSubBuckets;
constexpr int kFirstOctave = kSubBits + 1;  // log2(kLinear)
constexpr int kLastOctave = 39;             // up to 2^40 ns, about 18 minutes
constexpr std::size_t kBucketCount =
    kLinear + (kLastOctave - kFirstOctave + 1) * kSubBuckets;

int Log2(std::uint64_t value) { return 63 - __builtin_clzll(value); }

}  // namespace

LatencyHistogram::LatencyHistogram() : counts_(kBucketCount, 0) {}

std::size_t LatencyHistogram::Buckets() { return kBucketCount; }

std::size_t LatencyHistogram::Bucket(std::uint64_t nanoseconds) {
  if (nanoseconds < kLinear) return static_cast<std::size_t>(nanoseconds);
  const int octave = std::min(Log2(nanoseconds), kLastOctave);
  const std::uint64_t sub =
      octave == Log2(nanoseconds)
          ? (nanoseconds >> (octave - kSubBits)) & (kSubBuckets - 1)
          : kSubBuckets - 1;
  return static_cast<std::size_t>(kLinear +
                                  (octave - kFirstOctave) * kSubBuckets + sub);
}

double LatencyHistogram::Middle(std::size_t index) {
  if (index < kLinear) return static_cast<double>(index);
  const std::size_t above = index - kLinear;
  const int octave = kFirstOctave + static_cast<int>(above / kSubBuckets);
  const double width = std::ldexp(1.0, octave - kSubBits);
  const double low =
      static_cast<double>(kSubBuckets + above % kSubBuckets) * width;
  return low + width / 2;
}

void LatencyHistogram::Merge(const LatencyHistogram& other) {
  for (std::size_t i = 0; i < kBucketCount; ++i) counts_[i] += other.counts_[i];
  count_ += other.count_;
  max_ = std::max(max_, other.max_);
}

double LatencyHistogram::Percentile(double fraction) const {
  if (count_ == 0) return 0;
  if (fraction >= 1) return static_cast<double>(max_);
  // The rank of the value asked for: the smallest with at least that share
  // of the operations at or below it.
  const double wanted = std::ceil(fraction * static_cast<double>(count_));
  const std::uint64_t rank =
      std::max<std::uint64_t>(1, static_cast<std::uint64_t>(wanted));
  std::uint64_t seen = 0;
  for (std::size_t i = 0; i < kBucketCount; ++i) {
    seen += counts_[i];
    // The last bucket also holds everything beyond it: there, the max.
    if (seen >= rank && i + 1 < kBucketCount) {
      return std::min(Middle(i), static_cast<double>(max_));
    }
  }
  return static_cast<double>(max_);
}
