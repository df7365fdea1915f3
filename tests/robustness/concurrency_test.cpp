// Reads of different records may run on different threads at once: every
// read owns its state.  Eight threads read different files of every kind,
// each in its own order, many times, and every record (bytes and heap
// trees) must equal the one a sequential read gave.  Run under
// ThreadSanitizer this also shows that no two reads touch shared memory.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "robustness/read_kinds.h"
#include "support/fixture.h"

namespace pullfile::test {
namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 25;

struct Job {
  const ReadKind* kind;
  std::string path;
  ReadOutcome expected;
};

// The fixtures of every kind, and the hostile seeds of the fuzz corpora
// (read by the kind of their target), so that failing reads race too.
std::vector<Job> Jobs() {
  std::vector<Job> jobs;
  for (const auto& file : AllFixtureFiles()) {
    jobs.push_back({&FindReadKind(file.kind), FixturePath("robustness/" + file.fixture), {}});
  }
  const std::pair<const char*, const char*> corpora[] = {{"power_sweep", "swept power"},
                                                         {"bias_sweep", "power vs bias"},
                                                         {"tone_sweep", "power vs tone spacing"},
                                                         {"sweep_plan", "sweep plan"}};
  for (const auto& [target, kind] : corpora) {
    int taken = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(PULLFILE_CORPUS) + "/" + target)) {
      if (taken++ % 16 != 0 || entry.file_size() > 8192) continue;
      jobs.push_back({&FindReadKind(kind), entry.path().string(), {}});
    }
  }
  for (auto& job : jobs) job.expected = job.kind->read(job.path.c_str());
  return jobs;
}

bool SameOutcome(const ReadOutcome& a, const ReadOutcome& b) {
  return a.result == b.result && a.message == b.message && a.digest == b.digest &&
         a.afterRelease == b.afterRelease && a.afterSecond == b.afterSecond;
}

TEST(Concurrency, EightThreadsReadAsOneDoes) {
  const std::vector<Job> jobs = Jobs();
  ASSERT_GE(jobs.size(), 14u);
  std::atomic<int> mismatches{0};
  std::atomic<long> reads{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        // Each thread walks the jobs from its own start, so that
        // different kinds run side by side.
        for (std::size_t i = 0; i < jobs.size(); ++i) {
          const Job& job = jobs[(i + std::size_t(t) * 7 + std::size_t(round)) % jobs.size()];
          if (!SameOutcome(job.kind->read(job.path.c_str()), job.expected)) {
            if (mismatches++ == 0) ADD_FAILURE() << job.path << " read differently";
          }
          ++reads;
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(reads, long(kThreads) * kRounds * long(jobs.size()));
}

}  // namespace
}  // namespace pullfile::test
