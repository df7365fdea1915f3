// Sweep plans of the current layout read through ReadSweepPlanFile.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

#include "pullfile/pullfile.h"
#include "support/fixture.h"
#include "support/plan_read.h"
#include "sweep_plan/plan_lines.h"
#include "sweep_plan/sweep_plan.h"

namespace pullfile::test {
namespace {

// One frequency, one sweep of two steps: the base of the variations below.
const std::string kMinimalPlan =
    "Power sweep plan data file\n"
    "! Minimal plan\n"
    "Date/time: 05/14/2011 10:00\n"
    "Frequencies = 1\n"
    "Sweeps = 1\n"
    "Sweep 1: <Pout> <dBm>\n"
    "Frequency  Steps\n"
    "1.900 2\n"
    "Plan blocks\n"
    "Frequency = 1.900\n"
    "Source gammas = 1 Load gammas = 1\n"
    "Freq Pout_dBm\n"
    "1 0.10 0.20 0.30 0.40 1.900 20.00\n"
    "1 0.11 0.21 0.31 0.41 1.900 21.00\n";

// A record that holds no tree: what a failed read leaves unless a block
// contradicts itself.
void ExpectNoTree(const PlanRead& read) {
  // The counts in the record are not looked at, because they can outlive the tree. The pointers
  // alone tell whether there is something to release.
  EXPECT_EQ(read.data.points, nullptr);
  EXPECT_EQ(read.data.frequencies, nullptr);
  for (const int16_t* counts : read.data.stepCounts) EXPECT_EQ(counts, nullptr);
}

// A record that still holds its whole tree, for the host to release.
void ExpectTree(const PlanRead& read) {
  // ASSERT in a helper returns from the helper only. A caller that goes on to read through these
  // pointers has to check them again itself.
  ASSERT_NE(read.data.points, nullptr);
  EXPECT_NE(read.data.frequencies, nullptr);
  for (const int16_t* counts : read.data.stepCounts) EXPECT_NE(counts, nullptr);
}

TEST(CurrentSweepPlan, ReadsFrequenciesWithTheirOwnShapes) {
  PlanRead read(FixturePath("sweep_plan/current_two_frequencies.txt"));
  ASSERT_EQ(read.status, 0) << read.Error();
  EXPECT_EQ(read.layout, PULLFILE_PLAN_CURRENT);
  EXPECT_EQ(read.Error(), "");
  const SweepPlanData& d = read.data;
  EXPECT_STREQ(d.label, "Two frequencies, shapes 2 x 3 and 1 x 4");
  // The date text begins five characters after "time": the blank stays.
  EXPECT_STREQ(d.dateTime, " 05/14/2011 10:00");
  // The arrays are only as long as this count, so a wrong count must stop the test before they are
  // indexed.
  ASSERT_EQ(d.frequencyCount, 2);
  EXPECT_DOUBLE_EQ(d.frequencies[0], 1.9);
  EXPECT_DOUBLE_EQ(d.frequencies[1], 2.1);
  ASSERT_EQ(d.sweepCount, 2);
  EXPECT_EQ(d.sweepKind[0], 3);
  EXPECT_EQ(d.sweepKind[1], 4);
  // Kind 0 marks a level beyond sweepCount that holds no sweep.
  EXPECT_EQ(d.sweepKind[2], 0);
  EXPECT_STREQ(d.sweepName[1], "V_out");
  EXPECT_STREQ(d.sweepUnit[0], "dBm");
  // 2 x 3 at the first frequency, 1.4 x 3.5 rounds to 1 x 4 at the second;
  // levels that are not swept have one step.
  const int16_t expected[6][2] = {{2, 1}, {3, 4}, {1, 1}, {1, 1}, {1, 1}, {1, 1}};
  for (int j = 0; j < 6; ++j) {
    // The level comes first and the frequency second, so one column of the table above is the
    // shape of one frequency.
    for (int f = 0; f < 2; ++f) EXPECT_EQ(d.stepCounts[j][f], expected[j][f]) << j << f;
  }
  EXPECT_EQ(d.catalog.userCount, 1);
  EXPECT_STREQ(d.catalog.userEntries[0].name, "Vg");
  EXPECT_STREQ(d.catalog.userEntries[0].unit, "V");
  // Only the sign of present is tested: above 0 the entry is in use, 0 or below it is not.
  EXPECT_GT(d.catalog.userEntries[0].present, 0);
  EXPECT_LE(d.catalog.userEntries[1].present, 0);
}

TEST(CurrentSweepPlan, StoresPointsInNestedOrder) {
  PlanRead read(FixturePath("sweep_plan/current_two_frequencies.txt"));
  ASSERT_EQ(read.status, 0) << read.Error();
  const MeasuredPoint& first = read.At(0, 0, 0);
  EXPECT_EQ(first.valid, 1);
  // The gamma counts are stored with each point, and the second frequency below has other counts
  // than this one.
  EXPECT_EQ(first.sourceGammaCount, 1);
  EXPECT_EQ(first.loadGammaCount, 2);
  EXPECT_DOUBLE_EQ(first.sourceGamma[0].re, 0.10);
  EXPECT_DOUBLE_EQ(first.sourceGamma[0].im, 0.20);
  EXPECT_DOUBLE_EQ(first.loadGamma[1].re, 0.50);
  EXPECT_DOUBLE_EQ(first.loadGamma[1].im, 0.60);
  EXPECT_DOUBLE_EQ(first.freq, 1.9);
  // Powers and gains are kept as linear values while the file gives decibels: 20 dBm becomes
  // 10^(20/10) = 100, and a gain of 10 dB becomes 10.
  EXPECT_NEAR(first.pinAvail, 10.0, 1e-9);
  EXPECT_NEAR(first.pout, 100.0, 1e-9);
  EXPECT_NEAR(first.gt, 10.0, 1e-9);
  EXPECT_DOUBLE_EQ(first.user[0], -2.5);
  // Level 1 runs fastest: the line after (0, 2) is (1, 0).
  EXPECT_NEAR(read.At(0, 0, 1).pout, Linear(21.0), 1e-6);
  EXPECT_NEAR(read.At(0, 1, 0).pout, Linear(23.0), 1e-6);
  EXPECT_NEAR(read.At(0, 1, 2).pout, Linear(25.0), 1e-6);
  // A point line with the flag 0 leaves the point all zero.
  const MeasuredPoint& unmeasured = read.At(0, 0, 2);
  EXPECT_EQ(unmeasured.valid, 0);
  EXPECT_EQ(unmeasured.pout, 0.0);
  EXPECT_EQ(unmeasured.sourceGamma[0].re, 0.0);
  // The second frequency's four steps sit at level 1.
  const MeasuredPoint& last = read.At(1, 0, 3);
  EXPECT_EQ(last.sourceGammaCount, 0);
  EXPECT_EQ(last.loadGammaCount, 1);
  EXPECT_DOUBLE_EQ(last.loadGamma[0].re, -0.40);
  EXPECT_NEAR(last.pout, Linear(33.0), 1e-6);
  EXPECT_DOUBLE_EQ(last.user[0], 4.0);
}

TEST(CurrentSweepPlan, SixLevelsNestWithTheInnermostFastest) {
  // The step counts 2 1 3 1 2 2 make 24 points. The heading lines and the words before the equals
  // signs are arbitrary here: "S = 0 L = 0" serves for the gamma counts.
  std::string text =
      "Power sweep plan data file\n!\nDate/time: x\nFrequencies = 1\nSweeps = 6\n"
      "Sweep 1: <Pout> <dBm>\nSweep 2: <V_out> <V>\nSweep 3: <I_out> <mA>\n"
      "Sweep 4: <V_in> <V>\nSweep 5: <I_in> <mA>\nSweep 6: <Tcontrol> <x>\nTable\n"
      "1.000 2 1 3 1 2 2\nBlocks\nFrequency = 1.000\nS = 0 L = 0\nFreq Pout_dBm\n";
  // The power in dBm is the number of the line, so a point's value tells which line it was read
  // from.
  for (int k = 0; k < 24; ++k) text += "1 1.000 " + std::to_string(k) + ".00\n";
  TempFile file(text);
  PlanRead read(file.path());
  ASSERT_EQ(read.status, 0) << read.Error();
  int k = 0;
  for (int i0 = 0; i0 < 2; ++i0) {
    for (int i2 = 0; i2 < 3; ++i2) {
      for (int i4 = 0; i4 < 2; ++i4) {
        for (int i5 = 0; i5 < 2; ++i5, ++k) {
          // Levels 1 and 3 have one step and stay at index 0. The expected line is k = 12 * i0 + 4
          // * i2 + 2 * i4 + i5, so (1, 2, 1, 1) is 12 + 8 + 2 + 1 = 23. The tolerance scales with
          // the value because the powers grow from 1 to about 200.
          EXPECT_NEAR(read.At(0, i0, 0, i2, 0, i4, i5).pout, Linear(k), 1e-9 * Linear(k)) << k;
        }
      }
    }
  }
}

TEST(CurrentSweepPlan, WithoutSweepsEachFrequencyHasOnePoint) {
  // The sweep line and the step column must go together with the count, so that the table line
  // holds the frequency alone. Both point lines stay in the text, though the tree has room for one
  // point.
  const std::string text = Replaced(
      Replaced(Replaced(kMinimalPlan, "Sweeps = 1", "Sweeps = 0"), "Sweep 1: <Pout> <dBm>\n", ""),
      "1.900 2\n", "1.900\n");
  TempFile file(text);
  PlanRead read(file.path());
  ASSERT_EQ(read.status, 0) << read.Error();
  EXPECT_EQ(read.data.sweepCount, 0);
  // The unused levels count as one step, so the product of the six counts is still the number of
  // points.
  for (const int16_t* counts : read.data.stepCounts) EXPECT_EQ(counts[0], 1);
  EXPECT_EQ(read.At(0, 0).valid, 1);
  EXPECT_NEAR(read.At(0, 0).pout, 100.0, 1e-9);
}

TEST(CurrentSweepPlan, ReadsWaveDataOfMeasuredPointsOnly) {
  PlanRead read(FixturePath("sweep_plan/current_waves.txt"));
  ASSERT_EQ(read.status, 0) << read.Error();
  const LsnaData& none = read.At(0, 0).lsna;
  // A null pointer together with a count of 0 is how a point without wave data looks to the host.
  EXPECT_EQ(none.waves, nullptr);
  EXPECT_EQ(none.pairCount, 0);
  const LsnaData& lsna = read.At(0, 1).lsna;
  ASSERT_NE(lsna.waves, nullptr);
  EXPECT_EQ(lsna.pairCount, 1);
  EXPECT_EQ(lsna.harmonicCount, 1);
  EXPECT_EQ(lsna.sidebandCount, 0);
  EXPECT_DOUBLE_EQ(lsna.realParam, 50.0);
  EXPECT_DOUBLE_EQ(lsna.frequency, 2.0);
  // The values checked fit the numbers 1 to 8 laid out with re before im and the second index
  // running ahead of the first: [0][1].im is the fourth and [1][1].re the seventh.
  EXPECT_DOUBLE_EQ(lsna.waves[0][0][0].re, 1.0);
  EXPECT_DOUBLE_EQ(lsna.waves[0][1][0].im, 4.0);
  EXPECT_DOUBLE_EQ(lsna.waves[1][1][0].re, 7.0);
  EXPECT_DOUBLE_EQ(read.At(0, 1).loadGamma[0].im, -0.25);
}

TEST(CurrentSweepPlan, WaveDataCutShortLeavesZeros) {
  const std::string full = ReadWholeFile(FixturePath("sweep_plan/current_waves.txt"));
  TempFile file(FirstLines(full, 19), LineEnds::Lf);  // only the first wave's heading
  PlanRead read(file.path());
  ASSERT_EQ(read.status, 0) << read.Error();
  const LsnaData& lsna = read.At(0, 1).lsna;
  // The arrays exist at full size although their values are missing, so a host can index them by
  // the counts in the record.
  ASSERT_NE(lsna.waves, nullptr);
  EXPECT_DOUBLE_EQ(lsna.waves[1][1][0].re, 0.0);
}

TEST(CurrentSweepPlan, BlockFrequencyMustMatchTheTable) {
  {
    // The comparison has a tolerance: a difference of 1e-10 passes here, while 0.001 in the second
    // half is refused.
    TempFile file(Replaced(kMinimalPlan, "Frequency = 1.900", "Frequency = 1.9000000001"));
    PlanRead read(file.path());
    EXPECT_EQ(read.status, 0) << read.Error();
  }
  TempFile file(Replaced(kMinimalPlan, "Frequency = 1.900", "Frequency = 1.901"));
  PlanRead read(file.path());
  EXPECT_EQ(read.status, 1);
  EXPECT_EQ(read.Error(), "Frequency mismatch at 1.9010 GHz in sweep plan data file <" +
                              std::string(file.path()) + ">");
  ExpectTree(read);
  // ExpectTree cannot end this test when it fails, so the pointer is checked again before it is
  // read.
  ASSERT_NE(read.data.frequencies, nullptr);
  // The block's own frequency replaces the table's 1.9 even though it was refused, so the record
  // shows the number named in the message.
  EXPECT_DOUBLE_EQ(read.data.frequencies[0], 1.901);
}

// A block that contradicts itself after the tree is built hands the host
// the tree with the points read so far; frequencies not reached stay 0.
TEST(CurrentSweepPlan, FailureInsideTheBlocksLeavesTheTreeToRelease) {
  struct Case {
    const char* what;
    const char* from;
    const char* to;
    const char* message;  // up to the path
    // Expected frequencies after the failure. A mismatching block leaves its own value, 2.05 or
    // 1.8. A second block that breaks off for another reason shows the table's 2.1, and a second
    // block never reached shows 0.
    double frequencies[2];
  };
  const Case cases[] = {
      {"second block off the table",
       "Frequency = 2.100",
       "Frequency = 2.05",
       "Frequency mismatch at 2.0500 GHz in sweep plan data file <",
       {1.9, 2.05}},
      {"second block frequency without =",
       "Frequency = 2.100",
       "Frequency 2.100",
       "Error reading sweep plan data file <",
       {1.9, 2.1}},
      {"second block gamma counts with one =",
       "Source gammas = 0 Load gammas = 1",
       "Source gammas = 0",
       "Error reading sweep plan data file <",
       {1.9, 2.1}},
      {"first block off the table",
       "Frequency = 1.900",
       "Frequency = 1.8",
       "Frequency mismatch at 1.8000 GHz in sweep plan data file <",
       {1.8, 0.0}},
  };
  const std::string full = ReadWholeFile(FixturePath("sweep_plan/current_two_frequencies.txt"));
  for (const Case& c : cases) {
    TempFile file(Replaced(full, c.from, c.to), LineEnds::Lf);
    PlanRead read(file.path());
    EXPECT_EQ(read.status, 1) << c.what;
    EXPECT_EQ(read.Error(), c.message + std::string(file.path()) + ">") << c.what;
    ExpectTree(read);
    // Without a tree the checks below would read through null, so the case is left after
    // ExpectTree has reported it.
    if (read.data.points == nullptr || read.data.frequencies == nullptr) continue;
    EXPECT_EQ(read.data.frequencyCount, 2) << c.what;
    EXPECT_EQ(read.data.frequencies[0], c.frequencies[0]) << c.what;
    EXPECT_EQ(read.data.frequencies[1], c.frequencies[1]) << c.what;
    // The shape of the second frequency is complete even when the first block fails, since the
    // step counts come from the table ahead of the blocks.
    EXPECT_EQ(read.data.stepCounts[1][1], 4) << c.what;
    // A second frequency other than 0 means the reader got past the first block, so its points
    // must be there. Point (1, 2) is the last one of that block.
    const bool firstBlockRead = c.frequencies[1] != 0.0;
    EXPECT_EQ(read.At(0, 1, 2).valid, firstBlockRead ? 1 : 0) << c.what;
    EXPECT_NEAR(read.At(0, 1, 2).pout, firstBlockRead ? Linear(25.0) : 0.0, 1e-6) << c.what;
    // Both points of the second frequency must be untouched in every case, because the failures
    // come before its point lines.
    EXPECT_EQ(read.At(1, 0, 0).valid, 0) << c.what;
    EXPECT_EQ(read.At(1, 0, 3).pout, 0.0) << c.what;
  }
}

// The mismatch message's number as "%5.4f" prints it in the "C" locale,
// whatever numeric locale is set.
TEST(CurrentSweepPlan, MessageNumbersKeepTheirDecimalPoint) {
  struct Case {
    double value;
    const char* text;
  };
  // The width of 5 is a minimum: it pads "inf" to "  inf" but does not cut the 26 characters of
  // 1e20. A small negative number that rounds to zero keeps its minus sign.
  const Case cases[] = {{1.9, "1.9000"},
                        {-0.00004, "-0.0000"},
                        {12345.67891, "12345.6789"},
                        {1e20, "100000000000000000000.0000"},
                        {HUGE_VAL, "  inf"},
                        {-HUGE_VAL, " -inf"}};
  const char* const locales[] = {"C", "de_DE.UTF-8", "de_DE.utf8"};
  for (const char* locale : locales) {
    // A null return means the locale is not installed. It is passed over, and "C" at least is
    // checked on every system.
    if (std::setlocale(LC_NUMERIC, locale) == nullptr) continue;
    for (const Case& c : cases) EXPECT_STREQ(FixedDecimals(c.value).text, c.text) << locale;
  }
  std::setlocale(LC_NUMERIC, "C");
}

TEST(CurrentSweepPlan, MalformedLinesFail) {
  struct Case {
    const char* what;
    const char* from;
    const char* to;
    bool treeKept;  // the failure comes after the tree is built
  };
  const Case cases[] = {
      {"frequency count without =", "Frequencies = 1", "Frequencies 1", false},
      {"sweep count without =", "Sweeps = 1", "Sweeps 1", false},
      {"sweep line without <", "Sweep 1: <Pout> <dBm>", "Sweep 1: Pout dBm", false},
      {"sweep line without unit", "Sweep 1: <Pout> <dBm>", "Sweep 1: <Pout>", false},
      {"name in another case", "<Pout>", "<pout>", false},
      {"name with a leading blank", "<Pout>", "< Pout>", false},
      {"name not in the kind table", "<Pout>", "<Iq_aux1>", false},
      {"block frequency without =", "Frequency = 1.900", "Frequency 1.900", true},
      {"gamma counts with one =", "Source gammas = 1 Load gammas = 1", "Source gammas = 1", true},
  };
  for (const Case& c : cases) {
    // Each case changes one thing in a plan that otherwise reads well, so the failure can be put
    // down to that change.
    TempFile file(Replaced(kMinimalPlan, c.from, c.to));
    PlanRead read(file.path());
    EXPECT_EQ(read.status, 1) << c.what;
    // All these failures share one plain message, so what separates the cases for the host is
    // whether a tree is left to release.
    EXPECT_EQ(read.Error(), ReadingError(file)) << c.what;
    if (c.treeKept) {
      ExpectTree(read);
    } else {
      ExpectNoTree(read);
    }
  }
}

TEST(CurrentSweepPlan, LooksUpSweepKinds) {
  struct Case {
    const char* name;
    int16_t kind;  // -1: not in the table
  };
  // Names must match exactly, including case and blanks. Several names can share a kind: I_out and
  // Iq_out both give 5. I_aux1 is refused although V_aux4 is known.
  const Case cases[] = {{"Freq", 1},
                        {"Pin_avail", 2},
                        {"Iq_out", 5},
                        {"I_out", 5},
                        {"Vq_out", 4},
                        {"V_aux4", 11},
                        {"Tone_sep", 12},
                        {"Tcontrol", 13},
                        {"F1 Source Gamma", 100},
                        {"F0 Load Gamma", 101},
                        {"F3 Source Gamma", 105},
                        {"iq_out", -1},
                        {" Freq", -1},
                        {"I_aux1", -1},
                        {"", -1}};
  for (const Case& c : cases) {
    // The start value -7 is neither a kind in the table nor the -1 that marks an unknown name, so
    // any write by a failed lookup shows.
    int16_t kind = -7;
    const int16_t status = LookupSweepKind(c.name, &kind);
    EXPECT_EQ(status, c.kind < 0 ? 1 : 0) << c.name;
    EXPECT_EQ(kind, c.kind < 0 ? -7 : c.kind) << c.name;
  }
}

TEST(CurrentSweepPlan, FileEndingInsidePointLinesKeepsWhatItSupplied) {
  // Lines kept, and whether the read succeeds: the structure of a block
  // must be complete, its point lines may be cut.
  struct Case {
    int lines;
    int16_t status;
    int measured;
  };
  // The plan has 14 lines. Thirteen keep the first of the two point lines, and twelve end with the
  // column headings, which is still enough. Eleven end with the gamma counts and fail, so the
  // headings are the last line a block cannot do without.
  const Case cases[] = {{13, 0, 1}, {12, 0, 0}, {11, 1, 0}, {10, 1, 0},
                        {9, 1, 0},  {8, 1, 0},  {7, 1, 0},  {3, 1, 0}};
  for (const Case& c : cases) {
    TempFile file(FirstLines(kMinimalPlan, c.lines));
    PlanRead read(file.path());
    ASSERT_EQ(read.status, c.status) << c.lines << " lines: " << read.Error();
    if (c.status != 0) {
      EXPECT_NE(read.Error().find(file.path()), std::string::npos) << c.lines;
      // A file that ends inside the block's structure leaves no tree, unlike a block line that is
      // present but malformed.
      ExpectNoTree(read);
      // The checks below go through the tree, which a failed read does not have here.
      continue;
    }
    EXPECT_EQ(read.At(0, 0).valid, c.measured >= 1 ? 1 : 0) << c.lines;
    EXPECT_EQ(read.At(0, 1).valid, 0) << c.lines;
    EXPECT_EQ(read.At(0, 1).pout, 0.0) << c.lines;
  }
}

TEST(CurrentSweepPlan, CutAfterAnEarlierBlockKeepsLaterFrequenciesUnmeasured) {
  const std::string full = ReadWholeFile(FixturePath("sweep_plan/current_two_frequencies.txt"));
  TempFile file(FirstLines(full, 20), LineEnds::Lf);  // three of the six point lines
  PlanRead read(file.path());
  ASSERT_EQ(read.status, 0) << read.Error();
  EXPECT_EQ(read.At(0, 0, 1).valid, 1);
  // This point's line is the fourth of the block, the first one lost by the cut.
  EXPECT_EQ(read.At(0, 1, 0).valid, 0);
  EXPECT_EQ(read.At(1, 0, 0).valid, 0);
  // The table supplies this frequency although its block is missing, so a frequency that is set
  // does not mean its points were measured.
  EXPECT_DOUBLE_EQ(read.data.frequencies[1], 2.1);
}

TEST(CurrentSweepPlan, RefusesMoreThanTheRecordHolds) {
  struct Case {
    const char* what;
    std::string text;
  };
  // Six levels are read elsewhere in these tests, so seven is the first sweep count too many. In
  // the last case the "x" line stands in for the heading that the replacement took away.
  const Case cases[] = {
      {"7 sweep variables", Replaced(kMinimalPlan, "Sweeps = 1", "Sweeps = 7")},
      {"402 frequencies", Replaced(kMinimalPlan, "Frequencies = 1", "Frequencies = 402")},
      {"11 source pairs", Replaced(kMinimalPlan, "Source gammas = 1", "Source gammas = 11")},
      {"11 load pairs", Replaced(kMinimalPlan, "Load gammas = 1", "Load gammas = 11")},
      {"26 user parameters", Replaced(kMinimalPlan, "Plan blocks\n", "User params = 26\nx\n")},
  };
  for (const Case& c : cases) {
    TempFile file(c.text);
    PlanRead read(file.path());
    EXPECT_EQ(read.status, 1) << c.what;
    EXPECT_NE(read.Error().find(file.path()), std::string::npos) << c.what << read.Error();
    // The gamma counts stand inside a block, yet too many of them leave no tree. That differs from
    // a gamma line with a missing equals sign, after which the host has to release one.
    ExpectNoTree(read);
  }
}

TEST(CurrentSweepPlan, KeepsNamesAndUnitsToTheirFieldWidths) {
  const std::string text =
      Replaced(Replaced(kMinimalPlan, "<dBm>", "<dBm_with_a_long_unit_name>"), "Plan blocks\n",
               "User params = 2\nUser names: Gate_voltage_name Temp\n"
               "User units: Volts_and_more C\nx\n");
  TempFile file(text);
  PlanRead read(file.path());
  ASSERT_EQ(read.status, 0) << read.Error();
  // A sweep unit keeps 18 characters, while the user names and units below keep 12.
  EXPECT_STREQ(read.data.sweepUnit[0], "dBm_with_a_long_un");
  EXPECT_STREQ(read.data.catalog.userEntries[0].name, "Gate_voltage");
  EXPECT_STREQ(read.data.catalog.userEntries[0].unit, "Volts_and_mo");
  // The part cut from the first name is dropped and not taken as the next name, so the second
  // entry still reads "Temp".
  EXPECT_STREQ(read.data.catalog.userEntries[1].name, "Temp");
}

TEST(CurrentSweepPlan, UserNamesDefaultOrStayEmpty) {
  {
    TempFile file(Replaced(kMinimalPlan, "Plan blocks\n", "User params = 2\nx\n"));
    PlanRead read(file.path());
    ASSERT_EQ(read.status, 0) << read.Error();
    const ParameterCatalog& c = read.data.catalog;
    EXPECT_EQ(c.userCount, 2);
    // With no line of names at all, the entries are numbered from 1 and their units stay empty.
    EXPECT_STREQ(c.userEntries[0].name, "User_1");
    EXPECT_STREQ(c.userEntries[1].name, "User_2");
    EXPECT_STREQ(c.userEntries[1].unit, "");
    for (int i = 2; i < PULLFILE_USER_PARAMETERS; ++i) EXPECT_LE(c.userEntries[i].present, 0);
  }
  // The count is accepted without an equals sign here. One name for three parameters leaves the
  // other two empty: the numbered defaults do not fill the gaps of a line that is present.
  TempFile file(Replaced(kMinimalPlan, "Plan blocks\n", "User 3\nUser names: Vg\nx\n"));
  PlanRead read(file.path());
  ASSERT_EQ(read.status, 0) << read.Error();
  const ParameterCatalog& c = read.data.catalog;
  EXPECT_EQ(c.userCount, 3);
  EXPECT_STREQ(c.userEntries[0].name, "Vg");
  EXPECT_STREQ(c.userEntries[1].name, "");
  EXPECT_STREQ(c.userEntries[2].name, "");
}

// A plan may not announce a tree larger than its file could describe:
// refused at once, before anything is allocated.
TEST(CurrentSweepPlan, RefusesHugeAnnouncedTrees) {
  const std::string head =
      "Power sweep plan data file\n!\nDate/time: x\nFrequencies = 1\nSweeps = 6\n"
      "Sweep 1: <Pout> <dBm>\nSweep 2: <V_out> <V>\nSweep 3: <I_out> <mA>\n"
      "Sweep 4: <V_in> <V>\nSweep 5: <I_in> <mA>\nSweep 6: <Tcontrol> <x>\nFrequency Steps\n";
  // The block is complete up to its headings but has no point lines, so a refusal comes from the
  // announced size and not from a broken block.
  const std::string blocks = "x\nFrequency = 1.0\nS = 0 L = 0\nFreq\n";
  const std::string memory = "Not enough memory in sweep plan data file <%s>";
  // The first case announces 30000^6, about 7.3 * 10^26 points, where 64 bits end near 1.8 *
  // 10^19. The second multiplies to 0 points, yet its first two levels alone would need 30000 *
  // 30000 = 9 * 10^8 entries, so the size of each level matters and not just the product.
  const struct {
    const char* table;
    std::string message;
  } cases[] = {
      {"1.0 30000 30000 30000 30000 30000 30000\n", memory},  // overflows 64 bits
      {"1.0 30000 30000 0 1 1 1\n", memory},                  // no points, huge pointer arrays
      {"1.0 20 20 1 1 1 1\n", memory},                        // 400 points in a file of 285 bytes
      {"1.0 1e300 1 1 1 1 1\n",                               // beyond 16 bits
       "Error reading sweep plan data file <%s>: 1e300 steps, at most 32767"},
      {"1.0 -3 1 1 1 1 1\n", memory},  // a negative count
  };
  for (const auto& [table, message] : cases) {
    TempFile file(head + table + blocks);
    PlanRead read(file.path());
    EXPECT_EQ(read.status, 1) << table;
    // The expected text holds %s where the path belongs, because the temporary file's name is not
    // known before it is created.
    EXPECT_EQ(read.Error(), test::WithPath(message, file.path())) << table;
    ExpectNoTree(read);
  }
}

// The points of a plan cut short are fewer than its bytes, however many
// arrays hold them: it is read, not refused as too large.
TEST(CurrentSweepPlan, ReadsACutPlanOfManySmallArrays) {
  std::string text =
      Replaced(Replaced(kMinimalPlan, "Sweeps = 1", "Sweeps = 2"), "Sweep 1: <Pout> <dBm>\n",
               "Sweep 1: <Pout> <dBm>\nSweep 2: <V_out> <V>\n");
  // The added sweep line makes 15 lines, so 14 keep exactly one point line. The table then
  // announces 12 * 12 = 144 points, fewer than the bytes of the file, whereas the 400 points in
  // 285 bytes above were refused.
  text = Replaced(FirstLines(text, 14), "1.900 2\n", "1.900 12 12\n");
  TempFile file(text);
  PlanRead read(file.path());
  ASSERT_EQ(read.status, 0) << read.Error();
  EXPECT_EQ(read.data.stepCounts[1][0], 12);
  EXPECT_EQ(read.At(0, 0, 0).valid, 1);
  EXPECT_EQ(read.At(0, 0, 1).valid, 0);
  // The last announced point exists and can be read although the file never reached it.
  EXPECT_EQ(read.At(0, 11, 11).valid, 0);
}

// Counts below 0 are not refused: they declare nothing, and the record
// holds them as the file gives them.
TEST(CurrentSweepPlan, NegativeCountsDeclareNothing) {
  const std::string text =
      Replaced(Replaced(kMinimalPlan, "Plan blocks\n", "User params = -2\nx\n"),
               "Source gammas = 1 Load gammas = 1", "Source gammas = 1 Load gammas = -1");
  TempFile file(text);
  PlanRead read(file.path());
  ASSERT_EQ(read.status, 0) << read.Error();
  const ParameterCatalog& c = read.data.catalog;
  // The record keeps the -2 as written. A host loop that runs while i < userCount then does
  // nothing, but the count must not be used as an unsigned size.
  EXPECT_EQ(c.userCount, -2);
  for (const ParameterEntry& e : c.userEntries) {
    EXPECT_LE(e.present, 0);
    EXPECT_STREQ(e.name, "");
  }
  // No load pairs are read: the data columns begin after the source pair.
  const MeasuredPoint& p = read.At(0, 0);
  EXPECT_EQ(p.valid, 1);
  EXPECT_EQ(p.sourceGammaCount, 1);
  EXPECT_EQ(p.loadGammaCount, -1);
  EXPECT_DOUBLE_EQ(p.sourceGamma[0].im, 0.20);
  EXPECT_EQ(p.loadGamma[0].re, 0.0);
  // The point line is "1 0.10 0.20 0.30 0.40 1.900 20.00". After the flag and the source pair,
  // 0.30 falls into the Freq column, where one load pair would have moved it on to 1.900.
  EXPECT_DOUBLE_EQ(p.freq, 0.30);
}

TEST(CurrentSweepPlan, ReleasingTwiceIsHarmless) {
  PlanRead read(FixturePath("sweep_plan/current_waves.txt"));
  ASSERT_EQ(read.status, 0) << read.Error();
  EXPECT_EQ(FreeSweepPlanData(&read.data), 0);
  ExpectNoTree(read);
  // Releasing clears the pointers but not the counts, so a count above 0 does not prove that a
  // tree is there.
  EXPECT_EQ(read.data.frequencyCount, 1);
  // The second call meets the null pointers left by the first and still reports success.
  EXPECT_EQ(FreeSweepPlanData(&read.data), 0);
  ExpectNoTree(read);
}

TEST(SweepPlanDispatch, ReportsWhichRecordHoldsTheResult) {
  {
    // An empty path has a message of its own and is not reported as a file that could not be
    // opened.
    PlanRead read("");
    EXPECT_EQ(read.status, 1);
    EXPECT_EQ(read.Error(), "Filename not specified");
    EXPECT_EQ(read.layout, PULLFILE_PLAN_CURRENT);
  }
  {
    PlanRead read("/nonexistent/plan.txt");
    EXPECT_EQ(read.status, 1);
    EXPECT_EQ(read.Error(), "Could not open sweep plan data file </nonexistent/plan.txt>");
  }
  // Without "Power" the title is the older layout's; this one has nothing
  // after its title, so the older reader fails and the layout stays 0.
  TempFile file("Sweep plan data file\n");
  PlanRead read(file.path());
  EXPECT_EQ(read.status, 1);
  // The layout names the current record after this failure as well, so it does not tell which
  // reader was tried.
  EXPECT_EQ(read.layout, PULLFILE_PLAN_CURRENT);
  EXPECT_EQ(read.Error(), ReadingError(file));
}

TEST(SweepPlanDispatch, LongPathsAreCutInsideTheMessage) {
  const std::string path = "/nonexistent/" + std::string(6000, 'p');
  PlanRead read(path);
  EXPECT_EQ(read.status, 1);
  // size() does not count the terminating zero, so it must be strictly below the size of the
  // buffer.
  EXPECT_LT(read.Error().size(), std::size_t(PULLFILE_ERROR_TEXT_SIZE));
  // rfind with position 0 can match only at the start, so this checks that the message begins with
  // the text.
  EXPECT_EQ(read.Error().rfind("Could not open sweep plan data file </nonexistent/pp", 0), 0u);
  // The closing bracket survives, so the path is shortened and not the end of the finished
  // message.
  EXPECT_EQ(read.Error().back(), '>');
}

}  // namespace
}  // namespace pullfile::test
