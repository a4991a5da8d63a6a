// One test of a drive's profile (a pattern of access, its block, how many
// operations each thread keeps in flight, and how many threads), the named
// profiles, and a test written by hand ("randread,4k,32,1").
#ifndef DRIVES_DEVICE_PROFILE_TEST_H_
#define DRIVES_DEVICE_PROFILE_TEST_H_

#include <cstdint>
#include <string>
#include <vector>

enum class Pattern { kRead, kWrite, kRandomRead, kRandomWrite, kRandomMixed };

struct ProfileTest {
  Pattern pattern = Pattern::kRead;
  std::uint64_t blockBytes = 1 << 20;
  int queueDepth = 1;
  int threads = 1;
  int readPercent = 100;  // of a mixed test: the share of reads

  bool Random() const {
    return pattern != Pattern::kRead && pattern != Pattern::kWrite;
  }
};

// The bounds a test is held to, each refusal naming its limit.
constexpr std::uint64_t kSmallestBlock = 4096;  // what direct I/O accepts
constexpr std::uint64_t kLargestBlock = 64ull << 20;
constexpr int kDeepestQueue = 256;
constexpr int kMostTestThreads = 64;
// Operations in flight over all of a test's threads, and their buffers:
// what the threads engine starts as threads, and what the memory holds.
constexpr int kMostInFlight = 1024;
constexpr std::uint64_t kMostBytesInFlight = 1ull << 30;

// "read", "write", "randread", "randwrite", "randrw".
const char* PatternName(Pattern pattern);

// "randread,4k,32,1", "randrw,4k,32,1,70" (70% reads): the test, or why not
// in `error`.
bool ParseTest(const std::string& text, ProfileTest& test, std::string& error);

// The test in words: "random 4 KiB queue 32 read", "sequential 1 MiB queue
// 8 write", "random 4 KiB queue 32 16 threads read", "random 4 KiB queue 1
// 70% read".
std::string TestName(const ProfileTest& test);

// Its short key, the same for the same test everywhere (a history series):
// "randread-4k-q32-t1".
std::string TestKey(const ProfileTest& test);

// The named profiles: "default", "peak", "real-world", "nvme", and
// "ceiling" (no test of its own: the ceiling's rows only). False for a name
// not known.
bool NamedProfile(const std::string& name, std::vector<ProfileTest>& tests);

// Sizes with a unit ("64M", "1G", "4k", "512"; binary units): the bytes, or
// 0 where the text is not one.
std::uint64_t ParseSize(const std::string& text);

// "4 KiB", "1 MiB", "1 GiB", "1536 KiB".
std::string SizeText(std::uint64_t bytes);

#endif  // DRIVES_DEVICE_PROFILE_TEST_H_
