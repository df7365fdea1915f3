// Every heap allocation of the library goes through one seam; this build
// makes the N-th allocation (and every later one) of a read fail, for
// N = 1, 2, ... until the read no longer reaches the N-th allocation and
// succeeds.  Each failed read must say why (the out-of-memory message of
// its reader, or a failure naming the file where the reader gives no
// memory message), hold nothing after its release, and a second release
// must change nothing.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "core/memory.h"
#include "pullfile/pullfile.h"
#include "robustness/read_kinds.h"
#include "support/fixture.h"

namespace pullfile::test {
namespace {

// A failed read explains itself: with the reader's memory message, or,
// where the file format names none, with a message that names the file.
::testing::AssertionResult ExplainsFailure(const ReadKind& kind, const std::string& path,
                                           const std::string& message) {
  for (const auto& expected : kind.memoryMessages) {
    if (message == WithPath(expected, path)) return ::testing::AssertionSuccess();
  }
  if (message.find("<" + path + ">") != std::string::npos) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "unexpected message \"" << message << "\"";
}

struct FailureRun {
  long allocations = 0;  // allocations of the successful read
  int failures = 0;      // failed reads seen on the way
};

FailureRun FailEveryAllocation(const ReadKind& kind, const std::string& path) {
  FailureRun run;
  for (long n = 1;; ++n) {
    const long heldBefore = BlocksHeld();
    FailAllocationsFrom(n);
    const ReadOutcome outcome = kind.read(path.c_str());
    const long made = AllocationsMade();
    FailAllocationsFrom(0);
    SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(made));
    EXPECT_EQ(BlocksHeld(), heldBefore) << "blocks left after the release";
    EXPECT_EQ(outcome.afterSecond, outcome.afterRelease) << "the second release changed it";
    if (made < n) {
      EXPECT_EQ(outcome.result, 0) << outcome.message;
      run.allocations = made;
      return run;
    }
    ++run.failures;
    EXPECT_EQ(outcome.result, 1);
    EXPECT_TRUE(ExplainsFailure(kind, path, outcome.message));
    if (::testing::Test::HasFailure() || n > 100000) return run;
  }
}

class AllocationFailures : public ::testing::TestWithParam<KindFile> {};

TEST_P(AllocationFailures, EveryFailedAllocationIsReportedAndNothingLeaks) {
  const ReadKind& kind = FindReadKind(GetParam().kind);
  const std::string path = FixturePath("robustness/" + GetParam().fixture);
  const ReadOutcome clean = kind.read(path.c_str());
  ASSERT_EQ(clean.result, 0) << clean.message;

  const FailureRun run = FailEveryAllocation(kind, path);
  // Every allocation of the successful read was made to fail once.  (A
  // single-sweep swept power file takes none: its record holds everything.)
  EXPECT_EQ(run.failures, run.allocations);
}

std::string CaseName(const ::testing::TestParamInfo<KindFile>& info) {
  std::string name = info.param.fixture.substr(0, info.param.fixture.find('.'));
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(WaveDataFiles, AllocationFailures, ::testing::ValuesIn(AllFixtureFiles()),
                         CaseName);

// The record that a failed allocation leaves behind, where the fixed pull
// reader promises one: no points after the points array failed, all zero
// bytes after the wave data failed.
TEST(AllocationFailures, FixedPullRecordAfterFailure) {
  const std::string path = FixturePath("robustness/load_pull_lsna.txt");
  FixedPullData empty{};
  for (long n = 1;; ++n) {
    FixedPullData data{};
    char error[PULLFILE_ERROR_TEXT_SIZE];
    FailAllocationsFrom(n);
    const int32_t result = ReadFixedPullFile(LoadPull, path.c_str(), &data, error);
    const long made = AllocationsMade();
    FailAllocationsFrom(0);
    if (made < n) {
      FreeFixedPullData(&data);
      break;
    }
    SCOPED_TRACE("allocation " + std::to_string(n));
    ASSERT_EQ(result, 1);
    if (std::string(error) == "Not enough memory for 1 data") {
      EXPECT_EQ(data.points, nullptr);
      EXPECT_EQ(data.pointCount, 0);
      EXPECT_STREQ(data.label, "robustness fixture: three positions with wave data");
    } else {
      EXPECT_STREQ(error, "Not enough memory for the LSNA data");
      EXPECT_EQ(std::memcmp(&data, &empty, sizeof data), 0) << "record not released";
    }
    FreeFixedPullData(&data);
  }
}

}  // namespace
}  // namespace pullfile::test
