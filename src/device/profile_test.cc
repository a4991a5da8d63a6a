#include "device/profile_test.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace {

constexpr std::uint64_t kKiB = 1024;
constexpr std::uint64_t kMiB = kKiB * 1024;

struct PatternWord {
  Pattern pattern;
  const char* name;
  const char* words;  // as a test's name says it
  const char* direction;
};

constexpr PatternWord kPatterns[] = {
    {Pattern::kRead, "read", "sequential", "read"},
    {Pattern::kWrite, "write", "sequential", "write"},
    {Pattern::kRandomRead, "randread", "random", "read"},
    {Pattern::kRandomWrite, "randwrite", "random", "write"},
    {Pattern::kRandomMixed, "randrw", "random", "read and write"},
};

const PatternWord& WordOf(Pattern pattern) {
  for (const PatternWord& word : kPatterns) {
    if (word.pattern == pattern) return word;
  }
  return kPatterns[0];
}

ProfileTest Test(Pattern pattern, std::uint64_t block, int depth,
                 int threads = 1) {
  ProfileTest test;
  test.pattern = pattern;
  test.blockBytes = block;
  test.queueDepth = depth;
  test.threads = threads;
  test.readPercent =
      pattern == Pattern::kRandomRead || pattern == Pattern::kRead ? 100 : 0;
  return test;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

// A whole number within [low, high], or -1.
long long Whole(const std::string& text, long long low, long long high) {
  if (text.empty() || text.size() > 9) return -1;
  for (const char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
  }
  const long long value = std::atoll(text.c_str());
  return value < low || value > high ? -1 : value;
}

}  // namespace

const char* PatternName(Pattern pattern) { return WordOf(pattern).name; }

std::uint64_t ParseSize(const std::string& text) {
  if (text.empty() || text.size() > 16) return 0;
  std::size_t digits = 0;
  while (digits < text.size() &&
         std::isdigit(static_cast<unsigned char>(text[digits]))) {
    ++digits;
  }
  if (digits == 0) return 0;
  const std::uint64_t number =
      std::strtoull(text.substr(0, digits).c_str(), nullptr, 10);
  std::string unit = text.substr(digits);
  for (char& c : unit) c = static_cast<char>(std::tolower(c));
  if (unit.size() == 3 && unit.substr(1) == "ib") unit.resize(1);
  if (unit.size() == 2 && unit[1] == 'b') unit.resize(1);
  int shift = 0;
  if (unit == "k") {
    shift = 10;
  } else if (unit == "m") {
    shift = 20;
  } else if (unit == "g") {
    shift = 30;
  } else if (unit == "t") {
    shift = 40;
  } else if (!unit.empty()) {
    return 0;
  }
  if (number > (~0ull >> (shift + 1))) return 0;
  return number << shift;
}

std::string SizeText(std::uint64_t bytes) {
  const char* units[] = {"bytes", "KiB", "MiB", "GiB", "TiB"};
  int unit = 0;
  while (unit < 4 && bytes >= 1024 && bytes % 1024 == 0) {
    bytes /= 1024;
    ++unit;
  }
  return std::to_string(bytes) + " " + units[unit];
}

bool ParseTest(const std::string& text, ProfileTest& test, std::string& error) {
  const std::vector<std::string> parts = Split(text, ',');
  if (parts.size() < 4 || parts.size() > 5) {
    error = "a test is PATTERN,BLOCK,QUEUE,THREADS[,READ%]";
    return false;
  }
  bool known = false;
  for (const PatternWord& word : kPatterns) {
    if (parts[0] == word.name) {
      test.pattern = word.pattern;
      known = true;
    }
  }
  if (!known) {
    error = "pattern \"" + parts[0] +
            "\" is not one of read, write, randread, randwrite, randrw";
    return false;
  }
  test.blockBytes = ParseSize(parts[1]);
  if (test.blockBytes < kSmallestBlock || test.blockBytes > kLargestBlock ||
      test.blockBytes % kSmallestBlock != 0) {
    error = "block \"" + parts[1] + "\" is not a multiple of 4 KiB from " +
            SizeText(kSmallestBlock) + " to " + SizeText(kLargestBlock);
    return false;
  }
  const long long depth = Whole(parts[2], 1, kDeepestQueue);
  if (depth < 0) {
    error = "queue depth \"" + parts[2] + "\" is not from 1 to " +
            std::to_string(kDeepestQueue);
    return false;
  }
  const long long threads = Whole(parts[3], 1, kMostTestThreads);
  if (threads < 0) {
    error = "threads \"" + parts[3] + "\" is not from 1 to " +
            std::to_string(kMostTestThreads);
    return false;
  }
  test.queueDepth = static_cast<int>(depth);
  test.threads = static_cast<int>(threads);
  if (depth * threads > kMostInFlight) {
    error = "threads times queue depth must be at most " +
            std::to_string(kMostInFlight);
    return false;
  }
  if (static_cast<std::uint64_t>(depth * threads) * test.blockBytes >
      kMostBytesInFlight) {
    error = "threads times queue depth times block must be at most " +
            SizeText(kMostBytesInFlight);
    return false;
  }
  test.readPercent =
      test.pattern == Pattern::kRead || test.pattern == Pattern::kRandomRead
          ? 100
          : 0;
  if (test.pattern == Pattern::kRandomMixed) {
    const long long share = parts.size() == 5 ? Whole(parts[4], 0, 100) : 50;
    if (share < 0) {
      error = "read share \"" + parts[4] + "\" is not a percentage";
      return false;
    }
    test.readPercent = static_cast<int>(share);
  } else if (parts.size() == 5) {
    error = "a read share is for randrw only";
    return false;
  }
  return true;
}

std::string TestName(const ProfileTest& test) {
  const PatternWord& word = WordOf(test.pattern);
  std::string name = std::string(word.words) + " " + SizeText(test.blockBytes) +
                     " queue " + std::to_string(test.queueDepth);
  if (test.threads > 1) name += " " + std::to_string(test.threads) + " threads";
  if (test.pattern == Pattern::kRandomMixed) {
    return name + " " + std::to_string(test.readPercent) + "% read";
  }
  return name + " " + word.direction;
}

std::string TestKey(const ProfileTest& test) {
  // "4 KiB" becomes "4k".
  const std::string size = SizeText(test.blockBytes);
  const std::size_t space = size.find(' ');
  std::string key =
      std::string(PatternName(test.pattern)) + "-" + size.substr(0, space) +
      static_cast<char>(std::tolower(size[space + 1])) + "-q" +
      std::to_string(test.queueDepth) + "-t" + std::to_string(test.threads);
  if (test.pattern == Pattern::kRandomMixed) {
    key += "-r" + std::to_string(test.readPercent);
  }
  return key;
}

bool NamedProfile(const std::string& name, std::vector<ProfileTest>& tests) {
  const ProfileTest seqQ8Read = Test(Pattern::kRead, kMiB, 8);
  const ProfileTest seqQ8Write = Test(Pattern::kWrite, kMiB, 8);
  const ProfileTest seqQ1Read = Test(Pattern::kRead, kMiB, 1);
  const ProfileTest seqQ1Write = Test(Pattern::kWrite, kMiB, 1);
  const ProfileTest randQ32Read = Test(Pattern::kRandomRead, 4 * kKiB, 32);
  const ProfileTest randQ32Write = Test(Pattern::kRandomWrite, 4 * kKiB, 32);
  const ProfileTest randQ1Read = Test(Pattern::kRandomRead, 4 * kKiB, 1);
  const ProfileTest randQ1Write = Test(Pattern::kRandomWrite, 4 * kKiB, 1);
  if (name == "default") {
    tests = {seqQ8Read,   seqQ8Write,   seqQ1Read,  seqQ1Write,
             randQ32Read, randQ32Write, randQ1Read, randQ1Write};
  } else if (name == "peak") {
    tests = {seqQ8Read, seqQ8Write, randQ32Read, randQ32Write};
  } else if (name == "real-world") {
    tests = {seqQ1Read, seqQ1Write, randQ1Read, randQ1Write};
  } else if (name == "nvme") {
    tests = {seqQ8Read,
             seqQ8Write,
             Test(Pattern::kRead, 128 * kKiB, 32),
             Test(Pattern::kWrite, 128 * kKiB, 32),
             Test(Pattern::kRandomRead, 4 * kKiB, 32, 16),
             Test(Pattern::kRandomWrite, 4 * kKiB, 32, 16),
             randQ1Read,
             randQ1Write};
  } else if (name == "ceiling") {
    tests.clear();
  } else {
    return false;
  }
  return true;
}
