// The drive profile's parts that need no drive: the latency histogram
// against a sort of known samples, the tests as a user writes them, where
// the operations go, and how two drives' runs are summarised and judged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>

#include "conclusions/profile_verdicts.h"
#include "device/io_engine.h"
#include "device/latency_histogram.h"
#include "device/profile_summary.h"
#include "device/profile_test.h"

namespace {

// The value a sorted sample puts at `fraction`: the smallest with at
// least that share at or below it.
double SortedPercentile(const std::vector<std::uint64_t>& sorted,
                        double fraction) {
  const std::size_t rank = static_cast<std::size_t>(
      std::max(1.0, std::ceil(fraction * static_cast<double>(sorted.size()))));
  return static_cast<double>(sorted[rank - 1]);
}

TEST(LatencyHistogramTest, PercentilesWithinOnePercentOfASort) {
  // Log-uniform from 100 ns to 10 s, and a heavy tail of a few slow ones.
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> exponent(2, 10);
  std::vector<std::uint64_t> samples;
  LatencyHistogram halves[2];
  for (int i = 0; i < 200000; ++i) {
    const auto ns = static_cast<std::uint64_t>(std::pow(10, exponent(random)));
    samples.push_back(ns);
    halves[i % 2].Add(ns);
  }
  // Merged over threads as a profile merges them.
  LatencyHistogram merged;
  merged.Merge(halves[0]);
  merged.Merge(halves[1]);
  std::sort(samples.begin(), samples.end());
  ASSERT_EQ(merged.Count(), samples.size());
  EXPECT_EQ(merged.Max(), samples.back());
  for (const double fraction :
       {0.0001, 0.01, 0.1, 0.5, 0.9, 0.99, 0.999, 0.9999, 1.0}) {
    const double truth = SortedPercentile(samples, fraction);
    EXPECT_LE(std::fabs(merged.Percentile(fraction) - truth), 0.01 * truth)
        << fraction;
  }
  // Every bucket's middle within 1% of any value it takes, 100 ns to 10 s.
  for (std::uint64_t ns = 100; ns < 10000000000ull; ns = ns * 1.001 + 1) {
    LatencyHistogram one;
    one.Add(ns);
    one.Add(ns + 1000000000000ull);  // the max does not cap the middle
    EXPECT_LE(std::fabs(one.Percentile(0.5) - static_cast<double>(ns)),
              0.01 * static_cast<double>(ns))
        << ns;
  }
  EXPECT_EQ(LatencyHistogram().Percentile(0.5), 0);
  LatencyHistogram huge;
  huge.Add(~0ull);  // past the last bucket: counted there, max exact
  EXPECT_EQ(huge.Count(), 1u);
  EXPECT_EQ(huge.Percentile(1), static_cast<double>(~0ull));
}

TEST(ProfileTestTest, TestsAsAUserWritesThemAndTheirRefusals) {
  ProfileTest test;
  std::string error;
  ASSERT_TRUE(ParseTest("randread,4k,32,1", test, error)) << error;
  EXPECT_EQ(TestName(test), "random 4 KiB queue 32 read");
  EXPECT_EQ(TestKey(test), "randread-4k-q32-t1");
  ASSERT_TRUE(ParseTest("randrw,64K,4,2,70", test, error)) << error;
  EXPECT_EQ(TestName(test), "random 64 KiB queue 4 2 threads 70% read");
  EXPECT_EQ(TestKey(test), "randrw-64k-q4-t2-r70");
  ASSERT_TRUE(ParseTest("write,1M,8,1", test, error));
  EXPECT_EQ(TestName(test), "sequential 1 MiB queue 8 write");
  EXPECT_EQ(test.readPercent, 0);
  for (const char* bad :
       {"randread,4k,32", "randread,4k,0,1", "randread,4k,257,1",
        "randread,4k,1,65", "randread,6k,1,1", "randread,128M,1,1",
        "seek,4k,1,1", "randread,4k,1,1,50", "randrw,4k,1,1,101",
        "randread,4k,-1,1", "randread,,1,1", "randread,4k,256,8",
        "randread,64M,32,1"}) {
    EXPECT_FALSE(ParseTest(bad, test, error)) << bad;
    EXPECT_FALSE(error.empty());
  }
  EXPECT_EQ(ParseSize("64M"), 64ull << 20);
  EXPECT_EQ(ParseSize("1GiB"), 1ull << 30);
  EXPECT_EQ(ParseSize("4kb"), 4096u);
  EXPECT_EQ(ParseSize("512"), 512u);
  for (const char* bad : {"", "G", "1X", "1.5G", "-1G", "99999999999999T"}) {
    EXPECT_EQ(ParseSize(bad), 0u) << bad;
  }
  std::vector<ProfileTest> tests;
  ASSERT_TRUE(NamedProfile("default", tests));
  EXPECT_EQ(tests.size(), 8u);
  ASSERT_TRUE(NamedProfile("nvme", tests));
  EXPECT_EQ(TestName(tests[4]), "random 4 KiB queue 32 16 threads read");
  EXPECT_FALSE(NamedProfile("fast", tests));
}

TEST(OffsetSourceTest, SequentialLanesWalkInOrderRandomStaysAligned) {
  EngineWork work;
  work.fileBytes = 64 * 4096;
  work.test.pattern = Pattern::kWrite;
  work.test.blockBytes = 4096;
  work.test.queueDepth = 4;
  work.test.threads = 2;
  // Thread 1 of 2 owns the second half; four lanes share it in turn.
  work.thread = 1;
  std::vector<OffsetSource> lanes;
  for (int lane = 0; lane < 4; ++lane) lanes.emplace_back(work, lane, 4);
  for (std::uint64_t block = 32; block < 64 + 32; ++block) {
    const std::uint64_t expected = 32 + (block - 32) % 32;
    EXPECT_EQ(lanes[block % 4].Next(), expected * 4096) << block;
  }
  work.test.pattern = Pattern::kRandomMixed;
  work.test.readPercent = 70;
  OffsetSource random(work);
  std::set<std::uint64_t> seen;
  int reads = 0;
  for (int i = 0; i < 10000; ++i) {
    const std::uint64_t offset = random.Next();
    EXPECT_EQ(offset % 4096, 0u);
    EXPECT_LT(offset, work.fileBytes);
    seen.insert(offset);
    reads += random.NextIsRead() ? 1 : 0;
  }
  EXPECT_EQ(seen.size(), 64u);
  EXPECT_NEAR(reads, 7000, 300);
}

// A drive's runs of one test: `iops` each, every operation `latencyUs`.
DriveProfile Runs(const std::vector<double>& iops,
                  const std::vector<double>& latencyUs) {
  DriveProfile drive;
  drive.runs.resize(1);
  for (std::size_t i = 0; i < iops.size(); ++i) {
    TestRun run;
    run.round = static_cast<int>(i);
    run.seconds = 2;
    run.operations = static_cast<std::uint64_t>(iops[i] * 2);
    run.bytes = run.operations * 4096;
    run.meanInFlight = 1;
    for (std::uint64_t op = 0; op < run.operations; op += 10) {
      run.latency.Add(static_cast<std::uint64_t>(latencyUs[i] * 1000));
    }
    drive.runs[0].push_back(run);
  }
  return drive;
}

TEST(ProfileSummaryTest, MediansIntervalsAndAVerdictOnLatency) {
  std::vector<ProfileTest> tests(1);
  tests[0].pattern = Pattern::kRandomRead;
  tests[0].blockBytes = 4096;
  const std::vector<double> iops = {1000, 1010, 990, 1005,
                                    995,  1002, 998, 1001};
  const std::vector<TestSummary> base = SummarizeProfile(
      Runs(iops, {100, 101, 99, 100, 100, 101, 99, 100}), tests);
  ASSERT_EQ(base.size(), 1u);
  EXPECT_EQ(base[0].runs, 8);
  EXPECT_DOUBLE_EQ(base[0].iops.value, 1000.5);
  EXPECT_NEAR(base[0].mbS.value, 1000.5 * 4096 / 1048576.0, 1e-9);
  ASSERT_TRUE(base[0].iops.low && base[0].iops.high);
  EXPECT_LE(*base[0].iops.low, 1000.5);
  EXPECT_NEAR(base[0].latencyUs[0].value, 100, 1);
  // The same IOPS at half the latency: the same count, faster latency.
  const std::vector<TestSummary> quick =
      SummarizeProfile(Runs(iops, {50, 51, 49, 50, 50, 51, 49, 50}), tests);
  const std::vector<ProfileVerdict> verdicts =
      CompareProfiles(quick, base, 0.05);
  ASSERT_EQ(verdicts.size(), 3u);
  EXPECT_STREQ(verdicts[0].figure, "iops");
  EXPECT_EQ(verdicts[0].verdict.verdict, Verdict::kSame);
  EXPECT_STREQ(verdicts[1].figure, "p50");
  EXPECT_EQ(verdicts[1].verdict.verdict, Verdict::kFaster);
  EXPECT_NEAR(verdicts[1].verdict.estimate->ratio, 2, 0.05);
}

}  // namespace
