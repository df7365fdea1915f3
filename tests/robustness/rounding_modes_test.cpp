// A host may have set another rounding mode on its thread before it calls
// in.  Every read runs under round-to-nearest all the same and gives the
// host's mode back: each example read with every read function under each
// of the four modes gives the record, result and message it gives under
// round-to-nearest.  The first reads of the program run under another mode,
// so tables the library builds once are built under it too.
#include <gtest/gtest.h>

#include <cfenv>
#include <filesystem>
#include <string>
#include <vector>

#include "robustness/read_kinds.h"
#include "support/fixture.h"

namespace pullfile::test {
namespace {

struct Mode {
  int value;
  const char* name;
};

std::vector<std::string> Examples() {
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(PULLFILE_EXAMPLES)) {
    paths.push_back(entry.path().string());
  }
  return paths;
}

std::vector<ReadOutcome> ReadAll(const std::vector<std::string>& paths, const Mode& mode) {
  std::vector<ReadOutcome> outcomes;
  for (const std::string& path : paths) {
    for (const auto& kind : AllReadKinds()) {
      std::fesetround(mode.value);
      outcomes.push_back(kind.read(path.c_str()));
      EXPECT_EQ(std::fegetround(), mode.value) << mode.name << " not restored by " << kind.name;
    }
  }
  std::fesetround(FE_TONEAREST);
  return outcomes;
}

TEST(RoundingModes, EveryExampleReadsAlikeUnderEveryMode) {
  const std::vector<std::string> paths = Examples();
  ASSERT_GE(paths.size(), 9u);
  const Mode others[] = {
      {FE_UPWARD, "upward"}, {FE_DOWNWARD, "downward"}, {FE_TOWARDZERO, "toward zero"}};
  std::vector<std::vector<ReadOutcome>> underOthers;
  for (const Mode& mode : others) underOthers.push_back(ReadAll(paths, mode));
  const std::vector<ReadOutcome> nearest = ReadAll(paths, {FE_TONEAREST, "to nearest"});
  for (std::size_t m = 0; m < underOthers.size(); ++m) {
    ASSERT_EQ(underOthers[m].size(), nearest.size());
    for (std::size_t i = 0; i < nearest.size(); ++i) {
      const ReadOutcome &a = underOthers[m][i], &b = nearest[i];
      const std::string what = paths[i / AllReadKinds().size()] + " as " +
                               AllReadKinds()[i % AllReadKinds().size()].name + ", " +
                               others[m].name;
      EXPECT_EQ(a.result, b.result) << what;
      EXPECT_EQ(a.message, b.message) << what;
      EXPECT_TRUE(a.digest == b.digest) << what;
      EXPECT_TRUE(a.afterRelease == b.afterRelease) << what;
    }
  }
}

}  // namespace
}  // namespace pullfile::test
