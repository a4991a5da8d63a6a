#include "device/profile.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <system_error>
#include <thread>

#include "device/direct_io.h"
#include "device/interruption.h"
#include "device/io_engine.h"

namespace fs = std::filesystem;

namespace {

// Bytes no drive or virtual disk can compress or skip: SplitMix64's output.
void Incompressible(unsigned char* data, std::size_t bytes,
                    std::uint64_t seed) {
  std::uint64_t state = seed;
  for (std::size_t i = 0; i + 8 <= bytes; i += 8) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    for (int b = 0; b < 8; ++b) {
      data[i + static_cast<std::size_t>(b)] =
          static_cast<unsigned char>(z >> (8 * b));
    }
  }
}

std::string TestFile(const std::string& directory) {
  std::random_device random;
  return (fs::path(directory) /
          (kTestFilePrefix + std::to_string(random()) + ".tmp"))
      .string();
}

// Writes the whole file, direct where the file system allows; `direct`
// says whether it did.
bool Fill(const std::string& path, std::uint64_t bytes, bool& direct,
          std::string& error) {
  bool refused = false;
  std::unique_ptr<CeilingFile> file = CeilingFile::Open(
      path, CeilingFile::Kind::kDirect, false, refused, error);
  direct = file != nullptr;
  if (!file && refused) {
    error.clear();
    file = CeilingFile::Open(path, CeilingFile::Kind::kBuffered, false, refused,
                             error);
  }
  if (!file) return false;
  AlignedBuffer block(kBlockBytes);
  for (std::uint64_t done = 0; done < bytes; done += kBlockBytes) {
    if (Interruption::Requested()) {
      error = "interrupted";
      return false;
    }
    Incompressible(block.data(), kBlockBytes, done + 1);
    const std::size_t size = static_cast<std::size_t>(
        std::min<std::uint64_t>(kBlockBytes, bytes - done));
    if (!file->Write(block.data(), size, error)) return false;
  }
  return file->Sync(error);
}

// Removes the test files however the measurement ends.
class TestFiles {
 public:
  explicit TestFiles(const std::vector<std::string>& directories) {
    for (const std::string& directory : directories) {
      paths_.push_back(TestFile(directory));
    }
  }
  ~TestFiles() {
    std::error_code ignored;
    for (const std::string& path : paths_) fs::remove(path, ignored);
  }
  const std::string& Path(std::size_t directory) const {
    return paths_[directory];
  }
  TestFiles(const TestFiles&) = delete;
  TestFiles& operator=(const TestFiles&) = delete;

 private:
  std::vector<std::string> paths_;
};

const IoEngine& ChooseEngine(const std::string& wanted, std::string& note) {
  const IoEngine* queue = QueueEngine();
  if (wanted == "threads") return ThreadsEngine();
  if (queue == nullptr) {
    note = "built without the platform's queue";
    return ThreadsEngine();
  }
  note = queue->Unavailable();
  return note.empty() ? *queue : ThreadsEngine();
}

// One test in one directory: its threads at once, counted after the ramp.
TestRun RunTest(const IoEngine& engine, const ProfileOptions& options,
                const std::string& path, bool direct, const ProfileTest& test,
                std::uint64_t seed, const unsigned char* writeData,
                std::string& error) {
  EngineWork work;
  work.path = path;
  work.fileBytes = options.fileBytes;
  work.direct = direct;
  work.test = test;
  work.writeData = writeData;
  work.seed = seed;
  const auto toClock = [](double seconds) {
    return std::chrono::duration_cast<ProfileClock::duration>(
        std::chrono::duration<double>(seconds));
  };
  work.countFrom = ProfileClock::now() + toClock(options.rampSeconds);
  work.stopAt = work.countFrom + toClock(options.seconds);
  const std::size_t threads = static_cast<std::size_t>(test.threads);
  std::vector<EngineWork> works(threads, work);
  std::vector<EngineOutcome> outcomes(threads);
  std::vector<std::thread> team;
  for (std::size_t t = 0; t < threads; ++t) {
    works[t].thread = static_cast<int>(t);
    team.emplace_back(engine.Run, std::cref(works[t]), std::ref(outcomes[t]));
  }
  for (std::thread& thread : team) thread.join();
  TestRun run;
  run.seconds = options.seconds;
  double inFlight = 0;
  std::uint64_t samples = 0;
  for (const EngineOutcome& outcome : outcomes) {
    if (!outcome.error.empty() && error.empty()) error = outcome.error;
    run.operations += outcome.operations;
    run.bytes += outcome.bytes;
    run.latency.Merge(outcome.latency);
    run.cpuSeconds += outcome.cpuSeconds;
    run.allOperations += outcome.allOperations;
    inFlight += outcome.inFlightSum;
    samples += outcome.inFlightSamples;
  }
  run.meanInFlight = samples > 0 ? inFlight / static_cast<double>(samples) : 0;
  return run;
}

}  // namespace

std::string ProfileRefusal(const ProfileOptions& options) {
  if (options.fileBytes < kSmallestTestFile ||
      options.fileBytes > kLargestTestFile ||
      options.fileBytes % kSmallestBlock != 0) {
    return "--size must be a multiple of 4 KiB from " +
           SizeText(kSmallestTestFile) + " to " + SizeText(kLargestTestFile);
  }
  if (!(options.seconds >= 0.1 && options.seconds <= kLongestTestSeconds) ||
      !(options.rampSeconds >= 0 &&
        options.rampSeconds <= kLongestTestSeconds)) {
    return "--seconds must be from 0.1 to 3600 and --ramp from 0 to 3600";
  }
  if (options.runs < 1 || options.runs > kMostProfileRuns) {
    return "--runs must be from 1 to " + std::to_string(kMostProfileRuns);
  }
  for (const ProfileTest& test : options.tests) {
    if (test.blockBytes > options.fileBytes) {
      return "test " + TestName(test) + ": its block is larger than --size " +
             SizeText(options.fileBytes);
    }
  }
  for (std::size_t d = 0; d < options.directories.size(); ++d) {
    const std::string& directory = options.directories[d];
    std::error_code code;
    if (!fs::is_directory(directory, code)) {
      return directory + ": no such directory";
    }
    if (options.tests.empty()) continue;  // the ceiling checks its own
    const fs::space_info space = fs::space(directory, code);
    if (code) return directory + ": " + code.message();
    // Every test file on this file system, each at once.
    std::size_t files = 0;
    for (std::size_t other = 0; other < options.directories.size(); ++other) {
      const bool same =
          other == d || (d < options.fileSystems.size() &&
                         other < options.fileSystems.size() &&
                         !options.fileSystems[d].empty() &&
                         options.fileSystems[d] == options.fileSystems[other]);
      files += same ? 1 : 0;
    }
    const double left =
        static_cast<double>(space.available) -
        static_cast<double>(files) * static_cast<double>(options.fileBytes);
    if (left < kFreeShareLeft * static_cast<double>(space.capacity)) {
      return directory + ": " +
             (files > 1 ? std::to_string(files) + " test files"
                        : "a test file") +
             " of " + SizeText(options.fileBytes) +
             " would leave less than 10% of the file system free (" +
             std::to_string(space.available >> 20) + " MiB available)";
    }
  }
  return std::string();
}

ProfileMeasurement MeasureProfile(
    const ProfileOptions& options,
    const std::function<void(const std::string&)>& progress) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point started = Clock::now();
  ProfileMeasurement m;
  m.seed = options.seed != 0 ? options.seed : std::random_device()();
  const IoEngine& engine = ChooseEngine(options.engine, m.engineNote);
  m.engine = engine.name;
  const TestFiles removed(options.directories);
  for (std::size_t d = 0; d < options.directories.size(); ++d) {
    DriveProfile drive;
    drive.directory = options.directories[d];
    drive.runs.resize(options.tests.size());
    progress("filling " + SizeText(options.fileBytes) + " in " +
             drive.directory);
    if (!Fill(removed.Path(d), options.fileBytes, drive.direct, m.error)) {
      m.error = removed.Path(d) + ": " + m.error;
      return m;
    }
    m.drives.push_back(drive);
  }
  std::uint64_t largest = 0;
  for (const ProfileTest& test : options.tests) {
    largest = std::max(largest, test.blockBytes);
  }
  AlignedBuffer writeData(static_cast<std::size_t>(largest));
  Incompressible(writeData.data(), static_cast<std::size_t>(largest), m.seed);
  std::mt19937_64 order(m.seed);
  for (int round = 0; round < options.runs; ++round) {
    std::vector<int> tests(options.tests.size());
    for (std::size_t i = 0; i < tests.size(); ++i) {
      tests[i] = static_cast<int>(i);
    }
    std::shuffle(tests.begin(), tests.end(), order);
    m.orders.push_back(tests);
    for (const int t : tests) {
      const ProfileTest& test = options.tests[static_cast<std::size_t>(t)];
      std::vector<std::size_t> drives(m.drives.size());
      for (std::size_t d = 0; d < drives.size(); ++d) drives[d] = d;
      std::shuffle(drives.begin(), drives.end(), order);
      for (const std::size_t d : drives) {
        DriveProfile& drive = m.drives[d];
        progress("round " + std::to_string(round + 1) + " of " +
                 std::to_string(options.runs) + ": " + TestName(test) +
                 (m.drives.size() > 1 ? " in " + drive.directory : ""));
        const std::uint64_t seed =
            m.seed + 1000003ull * static_cast<std::uint64_t>(round) +
            static_cast<std::uint64_t>(t);
        TestRun run = RunTest(engine, options, removed.Path(d), drive.direct,
                              test, seed, writeData.data(), m.error);
        if (Interruption::Requested() && m.error.empty()) {
          m.error = "interrupted";
        }
        if (!m.error.empty()) return m;
        run.round = round;
        drive.runs[static_cast<std::size_t>(t)].push_back(std::move(run));
      }
    }
  }
  m.seconds = std::chrono::duration<double>(Clock::now() - started).count();
  return m;
}
