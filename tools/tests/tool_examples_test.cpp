// The example files hold what they were written to show: each reads with
// the library, with the point counts and the figures its text gives.  A
// number without its decimal point or a column out of the reading order
// would shift the values and show here.
#include <gtest/gtest.h>

#include <algorithm>

#include "commands.h"
#include "load.h"
#include "support/fixture.h"

namespace pullfile::tool {
namespace {

using pullfile::test::ExamplePath;

struct ExampleCase {
  const char* file;
  FileKind kind;
  std::size_t points;
  std::size_t measured;
  // The first point's output power (dBm), efficiency (%) and the last
  // column of its data line, the user parameter "Tcase" (degC).
  double pout;
  double eff;
  double tcase;
};

double Value(const Dataset& data, const char* name, std::size_t row) {
  const auto column = std::find_if(data.columns.begin(), data.columns.end(),
                                   [&](const Column& c) { return c.name == name; });
  EXPECT_NE(column, data.columns.end()) << data.path << ": no column " << name;
  if (column == data.columns.end()) return 0.0;
  return ShownValue(*column, *data.rows[row].point, false);
}

TEST(Examples, ReadWithTheFiguresTheyWereWrittenWith) {
  const ExampleCase cases[] = {
      {"load_pull.txt", FileKind::LoadPull, 13, 13, 40.60, 58.00, 47.8},
      {"source_pull.txt", FileKind::SourcePull, 13, 13, 39.39, 54.00, 0.0},
      {"swept_power_single.txt", FileKind::SweptPowerSingle, 11, 11, 26.50, 4.29, 31.0},
      {"swept_power_multi.txt", FileKind::SweptPowerMulti, 9, 9, 30.48, 8.93, 33.0},
      {"swept_pull.txt", FileKind::SweptPull, 18, 18, 30.48, 8.93, 33.0},
      {"power_vs_bias.txt", FileKind::PowerVsBias, 6, 6, 40.20, 61.60, 40.0},
      {"power_vs_tone_spacing.txt", FileKind::PowerVsToneSpacing, 8, 8, 37.02, 0.0, 38.0},
      {"sweep_plan.txt", FileKind::SweepPlan, 20, 19, 34.39, 18.36, 35.0},
      {"sweep_plan_older.txt", FileKind::SweepPlanOlder, 50, 50, 34.39, 18.36, 36.0},
  };
  for (const ExampleCase& c : cases) {
    const LoadResult result = LoadFile(ExamplePath(c.file), c.kind);
    ASSERT_TRUE(result.data) << c.file << ": " << result.error;
    const Dataset& data = *result.data;
    EXPECT_EQ(data.kind, c.kind) << c.file;
    EXPECT_EQ(data.rows.size(), c.points) << c.file;
    EXPECT_EQ(std::size_t(std::count_if(data.rows.begin(), data.rows.end(), Measured)), c.measured)
        << c.file;
    EXPECT_FALSE(data.label.empty()) << c.file;
    EXPECT_NEAR(Value(data, "Pout", 0), c.pout, 1e-9) << c.file;
    if (c.eff != 0.0) {
      EXPECT_NEAR(Value(data, "Eff", 0), c.eff, 1e-9) << c.file;
    }
    if (c.tcase != 0.0) {
      EXPECT_NEAR(Value(data, "Tcase", 0), c.tcase, 1e-9) << c.file;
    }
  }
}

// The tone spacing file carries intermodulation, from which the library
// derives the carrier-to-intermodulation ratios; the multi-sweep file
// carries wave data on every point of its first sweep.
TEST(Examples, DerivedRatiosAndWaveData) {
  const LoadResult tone =
      LoadFile(ExamplePath("power_vs_tone_spacing.txt"), FileKind::PowerVsToneSpacing);
  ASSERT_TRUE(tone.data) << tone.error;
  EXPECT_NEAR(Value(*tone.data, "C/I3", 0), 34.00 - 3.35, 1e-9);
  EXPECT_DOUBLE_EQ(tone.data->rows[7].indices[0], 40.0);  // the last spacing, MHz

  const LoadResult multi =
      LoadFile(ExamplePath("swept_power_multi.txt"), FileKind::SweptPowerMulti);
  ASSERT_TRUE(multi.data) << multi.error;
  for (const Row& row : multi.data->rows) {
    ASSERT_NE(row.point->lsna.waves, nullptr);
    EXPECT_EQ(row.point->lsna.pairCount, 2);
    EXPECT_EQ(row.point->lsna.harmonicCount, 2);
  }
  // a1 at the fundamental of the first point: the square root of 16 dBm in W.
  EXPECT_NEAR(multi.data->rows[0].point->lsna.waves[0][0][0].re, 0.199526, 1e-12);
}

}  // namespace
}  // namespace pullfile::tool
