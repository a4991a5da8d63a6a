// Operation latencies in log-spaced buckets: a run of millions of operations
// kept in a few kilobytes, merged over threads and runs, and read back as
// percentiles within 1% of the true values (0.8% at most) from 100 ns up.
#ifndef DRIVES_DEVICE_LATENCY_HISTOGRAM_H_
#define DRIVES_DEVICE_LATENCY_HISTOGRAM_H_

#include <cstdint>
#include <vector>

class LatencyHistogram {
 public:
  LatencyHistogram();

  // One operation's latency in nanoseconds.
  void Add(std::uint64_t nanoseconds) {
    ++counts_[Bucket(nanoseconds)];
    ++count_;
    if (nanoseconds > max_) max_ = nanoseconds;
  }
  void Merge(const LatencyHistogram& other);

  std::uint64_t Count() const { return count_; }
  std::uint64_t Max() const { return max_; }
  // The latency that `fraction` (0..1] of the operations do not exceed, in
  // nanoseconds: the middle of its bucket, never above the largest seen
  // (at 1, and beyond the last bucket, the largest itself); 0 where nothing
  // was added.
  double Percentile(double fraction) const;

  // The buckets, for keeping a histogram and reading it back.
  static std::size_t Buckets();
  // The middle of bucket `index`, in nanoseconds.
  static double Middle(std::size_t index);
  const std::vector<std::uint64_t>& Counts() const { return counts_; }

 private:
  static std::size_t Bucket(std::uint64_t nanoseconds);
  std::vector<std::uint64_t> counts_;
  std::uint64_t count_ = 0;
  std::uint64_t max_ = 0;
};

#endif  // DRIVES_DEVICE_LATENCY_HISTOGRAM_H_
