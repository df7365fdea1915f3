// Sweep plans of the older, tuner-oriented layout read through
// ReadSweepPlanFile.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "pullfile/pullfile.h"
#include "support/fixture.h"
#include "support/plan_read.h"

namespace pullfile::test {
namespace {

// A header whose swept tuner has no states: the plan reads no blocks.
const std::string kHeaderOnly =
    "Sweep plan data file\n"
    "! Header only\n"
    "Date/time: 05/14/2011 12:00\n"
    "Swept tuners: Load\n"
    "Other tuners: Source\n"
    "Frequencies, 1\n"
    "Frequency, states\n"
    "1.900, 0\n"
    "Power sweep: -10.0 to 10.0, 3\n"
    "Max compression: 3.0\n"
    "User 0\n";

// No tuner swept: tuner 0 stands for the plan with one state and one
// block of two points.
const std::string kOneBlock =
    "Sweep plan data file\n"
    "! One block\n"
    "Date/time: 05/14/2011 12:00\n"
    "Swept tuners: none\n"
    "Other tuners: Source Load\n"
    "Frequencies, 1\n"
    "Frequency\n"
    "1.900,\n"
    "Power sweep: -10.0 to 10.0, 3\n"
    "Max compression: 3.0\n"
    "User 1\n"
    "User names: Vg\n"
    "User units: V\n"
    "a\n"
    "b\n"
    "c\n"
    "Points = 2\n"
    "(0.10 0.20) (0.30 0.40) (0.50 0.60) (0.70 0.80)\n"
    "Freq Pout_dBm\n"
    "1.950 20.00 -2.50\n"
    "1.950 21.00 -2.40\n";

// Load is swept here, so the arrays under TunerLoad are indexed by frequency, then state, then
// bias. The two frequencies have 2 and 1 states, which makes three blocks of 2, 3 and 1 points.
TEST(OlderSweepPlan, ReadsStatesOfTheSweptTuner) {
  PlanRead read(FixturePath("sweep_plan/older_two_frequencies.txt"));
  ASSERT_EQ(read.status, 0) << read.Error();
  EXPECT_EQ(read.layout, PULLFILE_PLAN_OLDER);
  // An older plan fills read.old and leaves read.data, the record of the current layout, empty.
  // The layout value tells a caller which of the two to use.
  EXPECT_EQ(read.data.points, nullptr);
  EXPECT_EQ(read.data.frequencyCount, 0);
  const SweepPlanDataOld& d = read.old;
  EXPECT_STREQ(d.label, "Older plan: Load swept, Source present");
  // The text after the colon is kept as it stands, including the leading blank.
  EXPECT_STREQ(d.dateTime, " 05/14/2011 12:00");
  const int16_t present[8] = {1, 1, 0, 0, 0, 0, 0, 0};
  const int16_t swept[8] = {0, 1, 0, 0, 0, 0, 0, 0};
  for (int t = 0; t < 8; ++t) {
    EXPECT_EQ(d.tunerPresent[t], present[t]) << t;
    EXPECT_EQ(d.tunerSwept[t], swept[t]) << t;
  }
  // This count and the ones below are asserted, not just expected, because the lines after them
  // index arrays of that length.
  ASSERT_EQ(d.frequencyCount, 2);
  EXPECT_DOUBLE_EQ(d.frequencies[1], 2.1);
  EXPECT_EQ(d.stateCounts[TunerSource], nullptr);  // only the swept tuner has arrays
  EXPECT_EQ(d.stateCounts[TunerLoad][0], 2);
  EXPECT_EQ(d.stateCounts[TunerLoad][1], 1);
  // One bias value of 0.0 is also what a plan without bias lines gets, so the bias index has a
  // valid position 0 even when no bias is swept.
  ASSERT_EQ(d.biasCount, 1);
  EXPECT_EQ(d.biasValues[0], 0.0);
  ASSERT_EQ(d.powerCount, 3);
  // Three values from -10 to 10 have a step of 20 / (3 - 1) = 10, giving -10, 0 and 10; both ends
  // belong to the sweep.
  EXPECT_DOUBLE_EQ(d.powerValues[0], -10.0);
  EXPECT_DOUBLE_EQ(d.powerValues[1], 0.0);
  EXPECT_DOUBLE_EQ(d.powerValues[2], 10.0);
  // This is the number on the line after the power sweep, "Max compression: 3.0" in the plans
  // written out above.
  EXPECT_DOUBLE_EQ(d.extraValue, 3.0);
  EXPECT_EQ(d.catalog.userCount, 1);
  EXPECT_STREQ(d.catalog.userEntries[0].name, "Vg");
  EXPECT_STREQ(d.catalog.userEntries[0].unit, "V");
  EXPECT_EQ(d.pointCounts[TunerLoad][0][0][0], 2);
  EXPECT_EQ(d.pointCounts[TunerLoad][0][1][0], 3);
  EXPECT_EQ(d.pointCounts[TunerLoad][1][0][0], 1);
}

// The arguments of OldAt are tuner, frequency, state, bias and point, in the order of the arrays'
// indices.
TEST(OlderSweepPlan, StoresBlockPointsWithPlanFrequencyAndCoefficients) {
  PlanRead read(FixturePath("sweep_plan/older_two_frequencies.txt"));
  ASSERT_EQ(read.status, 0) << read.Error();
  const MeasuredPoint& first = read.OldAt(TunerLoad, 0, 0, 0, 0);
  EXPECT_EQ(first.valid, 1);
  EXPECT_EQ(first.sourceGammaCount, 1);
  EXPECT_EQ(first.loadGammaCount, 1);
  EXPECT_DOUBLE_EQ(first.freq, 1.9);  // the plan's, not the data line's 1.95
  EXPECT_DOUBLE_EQ(first.sourceGamma[0].re, 0.10);
  EXPECT_DOUBLE_EQ(first.loadGamma[0].im, 0.40);
  // Powers are given in dBm and stored as linear values: 20 dBm becomes 10^(20 / 10) = 100.
  EXPECT_NEAR(first.pout, 100.0, 1e-9);
  // A user column is stored as the file gives it, without the conversion from dB that the output
  // power gets.
  EXPECT_DOUBLE_EQ(first.user[0], -2.5);
  // The last point of the three-point block shows that the second state's points and coefficients
  // are kept apart from the first state's.
  const MeasuredPoint& third = read.OldAt(TunerLoad, 0, 1, 0, 2);
  EXPECT_EQ(third.valid, 1);
  EXPECT_NEAR(third.pout, Linear(24.0), 1e-6);
  EXPECT_DOUBLE_EQ(third.loadGamma[0].re, 0.31);
  // The array has room for powerCount points; the first block filled two.
  EXPECT_EQ(read.OldAt(TunerLoad, 0, 0, 0, 2).valid, 0);
  // The second frequency's block must take its frequency from the plan as well: 2.1, where its
  // data line says 2.150.
  const MeasuredPoint& last = read.OldAt(TunerLoad, 1, 0, 0, 0);
  EXPECT_DOUBLE_EQ(last.freq, 2.1);
  EXPECT_DOUBLE_EQ(last.sourceGamma[0].im, 0.22);
}

// With no tuner swept, the two blocks differ by bias alone. Their coefficients and waves hold
// different numbers, so a block stored at the wrong bias index, or wave data shared by both
// points, would fail here.
TEST(OlderSweepPlan, ReadsBiasSweepsAndWaveData) {
  PlanRead read(FixturePath("sweep_plan/older_bias_waves.txt"));
  ASSERT_EQ(read.status, 0) << read.Error();
  const SweepPlanDataOld& d = read.old;
  // Mode and swept quantity are separate codes that happen to be equal here; the table in
  // BiasLinesSetTheSweptQuantity tells them apart.
  EXPECT_EQ(d.biasMode, 2);
  EXPECT_EQ(d.sweptBias, 2);
  EXPECT_DOUBLE_EQ(d.biasSetting, 28.0);
  ASSERT_EQ(d.biasCount, 2);
  EXPECT_DOUBLE_EQ(d.biasValues[0], 1.0);
  EXPECT_DOUBLE_EQ(d.biasValues[1], 2.0);
  EXPECT_DOUBLE_EQ(d.extraValue, 1.5);
  // No tuner swept: tuner 0 stands for the plan with one state.
  ASSERT_NE(d.stateCounts[TunerSource], nullptr);
  EXPECT_EQ(d.stateCounts[TunerSource][0], 1);
  // A user count of 0 marks all user entries absent.
  EXPECT_EQ(d.catalog.userCount, 0);
  for (const ParameterEntry& e : d.catalog.userEntries) EXPECT_EQ(e.present, -1);
  for (int b = 0; b < 2; ++b) {
    const MeasuredPoint& p = read.OldAt(TunerSource, 0, 0, b, 0);
    EXPECT_EQ(p.valid, 1) << b;
    EXPECT_EQ(p.sourceGammaCount, 1) << b;
    EXPECT_EQ(p.loadGammaCount, 2) << b;
    EXPECT_DOUBLE_EQ(p.loadGamma[1].re, b == 0 ? 0.50 : 0.51) << b;
    const LsnaData& lsna = p.lsna;
    // The waves have an allocation of their own behind the point, so the pointer is asserted
    // before it is followed.
    ASSERT_NE(lsna.waves, nullptr) << b;
    EXPECT_DOUBLE_EQ(lsna.frequency, 2.0);
    EXPECT_DOUBLE_EQ(lsna.realParam, 2.0);
    EXPECT_DOUBLE_EQ(lsna.waves[0][0][0].re, b == 0 ? 1.0 : 5.0) << b;
    EXPECT_DOUBLE_EQ(lsna.waves[1][0][0].im, b == 0 ? 4.0 : 8.0) << b;
  }
}

// The bias lines are optional and stand just before the power sweep line. The header-only plan has
// no blocks to read, which leaves the header's bias fields as the sole subject.
TEST(OlderSweepPlan, BiasLinesSetTheSweptQuantity) {
  struct Case {
    const char* lines;
    int16_t mode;
    int16_t sweptBias;
    double setting;
    int16_t count;
    // The value at index count - 1. For a sweep of one value that is the start, not the end: "20.0
    // to 28.0, 1" gives 20.0.
    double last;
  };
  // The swept quantity is 2 for Vin, 1 for Iout and 0 for both Vout and V_out. Mode 4 is accepted
  // without a setting, which then reads 0.0, whereas mode 2 without one is refused in
  // MalformedLinesFailHoldingNothing. No bias lines at all give mode 0 and a single value of 0.0.
  const Case cases[] = {
      {"Bias mode = 2, Vout = 28.0\nBias sweep: Vin = 0.0 to 5.0, 11\n", 2, 2, 28.0, 11, 5.0},
      {"Bias mode = 2, Vout = 28.0\nBias sweep: V_out = 0.0 to 5.0, 11\n", 2, 0, 28.0, 11, 5.0},
      {"Bias mode = 1, Vout = 12.0\nBias sweep: Iout = 10.0 to 30.0, 3\n", 1, 1, 12.0, 3, 30.0},
      {"Bias mode = 4\nBias sweep: Vout = 20.0 to 28.0, 1\n", 4, 0, 0.0, 1, 20.0},
      {"", 0, 0, 0.0, 1, 0.0},
  };
  for (const Case& c : cases) {
    // The replaced text ends with "Power sweep" again, so the new lines go in front of that line
    // and the rest of it stays intact.
    TempFile file(Replaced(kHeaderOnly, "Power sweep", std::string(c.lines) + "Power sweep"));
    PlanRead read(file.path());
    ASSERT_EQ(read.status, 0) << c.lines << read.Error();
    const SweepPlanDataOld& d = read.old;
    EXPECT_EQ(d.biasMode, c.mode) << c.lines;
    EXPECT_EQ(d.sweptBias, c.sweptBias) << c.lines;
    EXPECT_DOUBLE_EQ(d.biasSetting, c.setting) << c.lines;
    ASSERT_EQ(d.biasCount, c.count) << c.lines;
    EXPECT_DOUBLE_EQ(d.biasValues[c.count - 1], c.last) << c.lines;
  }
  TempFile file(Replaced(kHeaderOnly, "Power sweep",
                         "Bias mode = 2, Vout = 28.0\nBias sweep: Vin = 0.0 to 5.0, 11\n"
                         "Power sweep"));
  PlanRead read(file.path());
  ASSERT_EQ(read.status, 0) << read.Error();
  // The inner values are checked too: the step is (5.0 - 0.0) / (11 - 1) = 0.5, so value 3 is 1.5.
  for (int k = 0; k < 11; ++k) EXPECT_NEAR(read.old.biasValues[k], 0.5 * k, 1e-12) << k;
}

// Value k of a sweep is start + k * step with the product rounded before
// the sum, on every target: a fused multiply-add moves the values near the
// end (near zero by many ulp).  Infinite ends give x86-64's NaN of an
// invalid operation everywhere (aarch64's own is positive).
TEST(OlderSweepPlan, SweepValuesAreTheSameOnEveryTarget) {
  struct Case {
    const char* range;
    int k;
    // The exact bit pattern expected, so that the sign of a zero and the sign and payload of a NaN
    // count as well.
    std::uint64_t bits;
  };
  // The first range has a step of 2.5 / 21, about 0.119, and its value 21 must come out as exactly
  // +0.0. The number 1.0e999 overflows to infinity. From minus to plus infinity the step is
  // infinite, so value 0 is invalid through 0 * infinity and value 2 through -infinity + infinity;
  // with equal infinite ends the step itself is infinity - infinity.
  const Case cases[] = {
      {"-2.5 to 0.0, 22", 5, Bits(-1.9047619047619047)},
      {"-2.5 to 0.0, 22", 13, Bits(-0.9523809523809526)},
      {"-2.5 to 0.0, 22", 18, Bits(-0.3571428571428572)},
      {"-2.5 to 0.0, 22", 19, Bits(-0.23809523809523814)},
      {"-2.5 to 0.0, 22", 20, Bits(-0.11904761904761907)},
      {"-2.5 to 0.0, 22", 21, Bits(0.0)},
      {"-1.0e999 to 1.0e999, 3", 0, 0xFFF8000000000000},
      {"-1.0e999 to 1.0e999, 3", 2, 0xFFF8000000000000},
      {"1.0e999 to 1.0e999, 2", 1, 0xFFF8000000000000},
  };
  for (const Case& c : cases) {
    TempFile file(Replaced(
        kHeaderOnly, "Power sweep",
        std::string("Bias mode = 2, Vout = 28.0\nBias sweep: Vin = ") + c.range + "\nPower sweep"));
    PlanRead read(file.path());
    ASSERT_EQ(read.status, 0) << read.Error();
    // The count is checked first because the next line indexes the array with k.
    ASSERT_GT(read.old.biasCount, c.k) << c.range;
    // Bits are compared because EXPECT_DOUBLE_EQ would let a few ulp pass, the very difference
    // this test looks for, and because a NaN is unequal to itself.
    EXPECT_EQ(Bits(read.old.biasValues[c.k]), c.bits) << c.range << ", value " << c.k;
  }
}

// Tuner names are found as substrings of the line, so one longer name can mark two tuners as
// swept. A frequency line then needs a state count for both, which is why the cases give "0 0"
// where the plain header has a single 0.
TEST(OlderSweepPlan, TunerNamesInsideOtherNamesCount) {
  struct Case {
    const char* swept;
    const char* frequencyLine;
    // Flags at index 0 for Source, 1 for Load, 2 for Load2 and 6 for SourcePrematch.
    int16_t swept0, swept1, swept2, swept6;
    // Being swept does not by itself mark tuner 6 as present: the second case expects swept6 to be
    // 1 and this to be 0.
    int16_t present6;
  };
  // "Load2" contains "Load", "SourcePrematch" contains "Source".
  const Case cases[] = {
      {"Swept tuners: Load2", "1.900, 0 0", 0, 1, 1, 0, 0},
      {"Swept tuners: SourcePrematch", "1.900, 0 0", 1, 0, 0, 1, 0},
  };
  for (const Case& c : cases) {
    // The inner replacement changes the tuner line and the outer one the frequency line; both are
    // needed for the plan to stay readable.
    TempFile file(Replaced(Replaced(kHeaderOnly, "Swept tuners: Load", c.swept), "1.900, 0",
                           c.frequencyLine));
    PlanRead read(file.path());
    ASSERT_EQ(read.status, 0) << c.swept << read.Error();
    const SweepPlanDataOld& d = read.old;
    EXPECT_EQ(d.tunerSwept[0], c.swept0) << c.swept;
    EXPECT_EQ(d.tunerSwept[1], c.swept1) << c.swept;
    EXPECT_EQ(d.tunerSwept[2], c.swept2) << c.swept;
    EXPECT_EQ(d.tunerSwept[6], c.swept6) << c.swept;
    EXPECT_EQ(d.tunerPresent[6], c.present6) << c.swept;
  }
}

// The numbers of source and load coefficients per point come from the tuner names in the header,
// not from counting the pairs on a block's gamma line.
TEST(OlderSweepPlan, GammaCountsFollowTheTunersPresent) {
  struct Case {
    const char* present;
    int16_t source;
    int16_t load;
  };
  // A name also counts for the shorter name inside it: "Source2" alone gives 2, and "LoadPrematch"
  // gives one load coefficient. A third tuner adds to the count when the second is there too, so
  // "Source Source3" stays at 1 while "Source Source2 Source3" gives 3.
  const Case cases[] = {{"Other tuners: Source Load Load2", 1, 2},
                        {"Other tuners: Source Source3", 1, 0},
                        {"Other tuners: Source2 Load3", 2, 1},
                        {"Other tuners: Source Source2 Source3 Load", 3, 1},
                        {"Other tuners: LoadPrematch", 0, 1}};
  for (const Case& c : cases) {
    TempFile file(Replaced(kOneBlock, "Other tuners: Source Load", c.present));
    PlanRead read(file.path());
    ASSERT_EQ(read.status, 0) << c.present << read.Error();
    const MeasuredPoint& p = read.OldAt(TunerSource, 0, 0, 0, 1);
    EXPECT_EQ(p.valid, 1) << c.present;
    EXPECT_EQ(p.sourceGammaCount, c.source) << c.present;
    EXPECT_EQ(p.loadGammaCount, c.load) << c.present;
  }
}

// A missing separator must end the read with status 1, whether the line stands in the header or in
// a block, and whatever was allocated up to then must be gone.
TEST(OlderSweepPlan, MalformedLinesFailHoldingNothing) {
  struct Case {
    const char* what;
    const char* from;
    const char* to;
  };
  const std::string bias =
      "Bias mode = 2, Vout = 28.0\nBias sweep: Vin = 0.0 to 5.0, 2\nPower sweep";
  // One separator or value is spoilt per case. The comma of "1.900," is required even though no
  // state counts follow it. The bias cases insert a pair of bias lines, since the plan has none,
  // and break one of the pair.
  const Case cases[] = {
      {"frequency count without ,", "Frequencies, 1", "Frequencies 1"},
      {"frequency line without ,", "1.900,\n", "1.900\n"},
      {"bias mode without =", "Power sweep",
       "Bias mode 2\nBias sweep: Vin = 0.0 to 5.0, 2\n"
       "Power sweep"},
      {"bias mode without its setting", "Power sweep",
       "Bias mode = 2\nBias sweep: Vin = 0.0 to 5.0, 2\nPower sweep"},
      {"bias sweep without =", "Power sweep",
       "Bias mode = 2, Vout = 1.0\nBias sweep: Vin 0.0 to 5.0, 2\nPower sweep"},
      {"bias sweep without ,", "Power sweep",
       "Bias mode = 2, Vout = 1.0\nBias sweep: Vin = 0.0 to 5.0 2\nPower sweep"},
      {"power sweep without :", "Power sweep:", "Power sweep"},
      {"power sweep without to", "-10.0 to 10.0", "-10.0 .. 10.0"},
      {"power sweep without ,", "10.0, 3", "10.0 3"},
      {"extra line without :", "Max compression: 3.0", "Max compression 3.0"},
      {"user units without :", "User units: V", "User units V"},
      {"block without =", "Points = 2", "Points 2"},
      {"gamma line short of a (", "(0.10 0.20) (0.30 0.40) (0.50 0.60) (0.70 0.80)",
       "(0.10 0.20) 0.30 0.40"},
  };
  for (const Case& c : cases) {
    TempFile file(Replaced(kOneBlock, c.from, c.to));
    PlanRead read(file.path());
    EXPECT_EQ(read.status, 1) << c.what;
    // A failed read reports the current layout although the file was an older one, so the layout
    // means something only when the status is 0.
    EXPECT_EQ(read.layout, PULLFILE_PLAN_CURRENT) << c.what;
    EXPECT_EQ(read.Error(), ReadingError(file)) << c.what;
    ExpectNothingHeld(read);
  }
  // A broken user names line is tested outside the table because it has a message of its own,
  // which speaks of the user units, instead of the general reading error.
  TempFile file(Replaced(kOneBlock, "User names: Vg", "User names Vg"));
  PlanRead read(file.path());
  EXPECT_EQ(read.status, 1);
  EXPECT_EQ(read.Error(), "Error reading sweep plan data file: <" + std::string(file.path()) +
                              ">\n\nMissing User Units!\n");
  ExpectNothingHeld(read);
}

// A state's point array has powerCount places, 3 in this plan. A block of 4 points would write
// past its end, so the announced count has to be refused before any point is stored.
TEST(OlderSweepPlan, RefusesBlocksBeyondThePowerSweep) {
  struct Case {
    const char* what;
    const char* from;
    const char* to;
  };
  const Case cases[] = {
      {"4 points for 3 drive levels", "Points = 2", "Points = 4"},
      {"a negative point count", "Points = 2", "Points = -1"},
      {"26 user parameters", "User 1", "User 26"},
  };
  for (const Case& c : cases) {
    TempFile file(Replaced(kOneBlock, c.from, c.to));
    PlanRead read(file.path());
    EXPECT_EQ(read.status, 1) << c.what;
    // The message must name the file; its wording is left open.
    EXPECT_NE(read.Error().find(file.path()), std::string::npos) << c.what << read.Error();
    ExpectNothingHeld(read);
  }
}

TEST(OlderSweepPlan, FileEndingInsideDataLinesKeepsWhatItSupplied) {
  // Lines kept and the outcome: header and block lines must be complete,
  // data lines may be cut.
  struct Case {
    int lines;
    int16_t status;
    int16_t secondValid;
  };
  // With 19 lines the column header is complete and the read succeeds without any data; with 18 it
  // is missing and the read fails. The shorter cuts end after the block's first line, after the
  // user count and before the frequencies.
  const Case cases[] = {{21, 0, 1}, {20, 0, 0}, {19, 0, 0}, {18, 1, 0},
                        {17, 1, 0}, {14, 1, 0}, {11, 1, 0}, {5, 1, 0}};
  for (const Case& c : cases) {
    TempFile file(FirstLines(kOneBlock, c.lines));
    PlanRead read(file.path());
    ASSERT_EQ(read.status, c.status) << c.lines << " lines: " << read.Error();
    if (c.status != 0) {
      EXPECT_EQ(read.Error(), ReadingError(file)) << c.lines;
      ExpectNothingHeld(read);
      // A failed read has no point arrays, so the checks below must not be reached.
      continue;
    }
    // The count stays at the announced 2 even when the data lines ran out, so a reader of the
    // record has to look at a point's valid flag and not trust the count alone.
    EXPECT_EQ(read.old.pointCounts[TunerSource][0][0][0], 2) << c.lines;
    EXPECT_EQ(read.OldAt(TunerSource, 0, 0, 0, 1).valid, c.secondValid) << c.lines;
  }
}

// A plan may not announce arrays larger than its file could describe.
TEST(OlderSweepPlan, RefusesHugeAnnouncedCounts) {
  struct Case {
    const char* what;
    const char* from;
    const char* to;
  };
  // The count 30000 still fits an int16_t, so it has to be refused for its size, not for
  // overflowing. The last case multiplies two moderate counts: 200 states of 200 points are 40000
  // points, far more than a file of a few hundred bytes could describe.
  const Case cases[] = {
      {"30000 frequencies", "Frequencies, 1", "Frequencies, 30000"},
      {"negative frequencies", "Frequencies, 1", "Frequencies, -2"},
      {"30000 states", "1.900, 0", "1.900, 30000"},
      {"negative states", "1.900, 0", "1.900, -1"},
      {"30000 drive levels", "10.0, 3", "10.0, 30000"},
      {"30000 bias values", "Power sweep",
       "Bias mode = 2, Vout = 1.0\nBias sweep: Vin = 0.0 to 5.0, 30000\nPower sweep"},
      {"200 states of 200 points", "1.900, 0\nPower sweep: -10.0 to 10.0, 3",
       "1.900, 200\nPower sweep: -10.0 to 10.0, 200"},
  };
  for (const Case& c : cases) {
    TempFile file(Replaced(kHeaderOnly, c.from, c.to));
    PlanRead read(file.path());
    EXPECT_EQ(read.status, 1) << c.what;
    EXPECT_NE(read.Error().find(file.path()), std::string::npos) << c.what << read.Error();
    ExpectNothingHeld(read);
  }
}

// A failed read holds no heap blocks and has frequencyCount 0; what it
// read before the failure stays, and releasing the record changes nothing.
TEST(OlderSweepPlan, FailureKeepsWhatWasReadBeforeIt) {
  // The bias lines are added so that there is more to keep, and the damage is put in the block's
  // "Points" line, so the whole header has been read by the time the failure comes.
  const std::string text =
      Replaced(Replaced(kOneBlock, "Power sweep",
                        "Bias mode = 2, Vout = 28.0\nBias sweep: Vin = 0.0 to 5.0, 2\nPower sweep"),
               "Points = 2", "Points 2");
  TempFile file(text);
  PlanRead read(file.path());
  ASSERT_EQ(read.status, 1);
  EXPECT_EQ(read.Error(), ReadingError(file));
  ExpectNothingHeld(read);
  const SweepPlanDataOld& d = read.old;
  EXPECT_STREQ(d.label, "One block");
  EXPECT_EQ(d.tunerPresent[TunerLoad], 1);
  EXPECT_EQ(d.biasMode, 2);
  EXPECT_EQ(d.sweptBias, 2);
  EXPECT_EQ(d.biasSetting, 28.0);
  // The bias and power counts stay although their arrays have been released, so after a failure a
  // count above 0 does not mean that there are values to read.
  EXPECT_EQ(d.biasCount, 2);
  EXPECT_EQ(d.powerCount, 3);
  EXPECT_EQ(d.extraValue, 3.0);
  EXPECT_EQ(d.catalog.userCount, 1);
  EXPECT_STREQ(d.catalog.userEntries[0].name, "Vg");
  ExpectReleaseChangesNothing(read);
}

// A count below 1 declares no user parameters and stands in the record as
// the file gives it.
TEST(OlderSweepPlan, NegativeUserCountDeclaresNone) {
  TempFile file(Replaced(kOneBlock, "User 1\nUser names: Vg\nUser units: V\n", "User -3\n"));
  PlanRead read(file.path());
  ASSERT_EQ(read.status, 0) << read.Error();
  EXPECT_EQ(read.old.catalog.userCount, -3);
  // The entries are marked absent in the same way as for a count of 0.
  for (const ParameterEntry& e : read.old.catalog.userEntries) EXPECT_EQ(e.present, -1);
  // The data lines still end in a third number that no column name covers; it does not keep the
  // point from being valid.
  EXPECT_EQ(read.OldAt(TunerSource, 0, 0, 0, 1).valid, 1);
}

// Room for as many points as the file has bytes: a power sweep of many
// drive levels whose blocks fill only a few of them is read, not refused.
TEST(OlderSweepPlan, ReadsALongPowerSweepWithShortBlocks) {
  // The plan has one state and one bias, so 250 drive levels ask for 250 points, which is below
  // the file's size of a little over 300 bytes.
  TempFile file(Replaced(kOneBlock, "10.0, 3", "10.0, 250"));
  PlanRead read(file.path());
  ASSERT_EQ(read.status, 0) << read.Error();
  EXPECT_EQ(read.old.powerCount, 250);
  EXPECT_DOUBLE_EQ(read.old.powerValues[249], 10.0);
  EXPECT_EQ(read.old.pointCounts[TunerSource][0][0][0], 2);
  EXPECT_EQ(read.OldAt(TunerSource, 0, 0, 0, 1).valid, 1);
  // The last place exists and can be looked at, but no data line filled it.
  EXPECT_EQ(read.OldAt(TunerSource, 0, 0, 0, 249).valid, 0);
}

// Each block maps its own column header: a block whose header differs
// from the one before reads by its own columns, and a block that goes back
// to the earlier header reads by that one again.
TEST(OlderSweepPlan, EveryBlockReadsByItsOwnColumnHeader) {
  // Builds a block of one point: three leading lines, the count, one source and one load
  // coefficient, the column header and the values. The pairs match the header's two tuners, Source
  // and Load.
  auto block = [](const std::string& header, const std::string& values) {
    return "a\nb\nc\nPoints = 1\n(0.10 0.20) (0.30 0.40)\n" + header + "\n" + values + "\n";
  };
  // The state count of 3 makes the reader expect three blocks, all at the one frequency.
  const std::string text = Replaced(kHeaderOnly, "1.900, 0", "1.900, 3") +
                           block("Freq Pout_dBm", "1.950 20.00") +
                           block("Freq Pin_avail_dBm Pout_dBm", "1.950 5.00 21.00") +
                           block("Freq Pout_dBm", "1.950 22.00");
  TempFile file(text);
  PlanRead read(file.path());
  ASSERT_EQ(read.status, 0) << read.Error();
  const MeasuredPoint& first = read.OldAt(TunerLoad, 0, 0, 0, 0);
  const MeasuredPoint& second = read.OldAt(TunerLoad, 0, 1, 0, 0);
  const MeasuredPoint& third = read.OldAt(TunerLoad, 0, 2, 0, 0);
  EXPECT_NEAR(first.pout, 100.0, 1e-9);
  // A block without an input power column leaves a tiny value that need not be exactly zero, hence
  // a bound.
  EXPECT_LT(first.pinAvail, 1e-15);
  // 5 dBm is 10^0.5 = 3.162, and 21 dBm is 10^2.1 = 125.89.
  EXPECT_NEAR(second.pinAvail, 3.16227766, 1e-6);
  EXPECT_NEAR(second.pout, 125.89254, 1e-4);
  EXPECT_NEAR(second.gt, 39.810717, 1e-4);  // 16 dB from the two powers
  EXPECT_NEAR(third.pout, 158.48932, 1e-4);
  // Had the second block's header stayed in force, the 22.00 would have been read as input power
  // and this would be about 158.
  EXPECT_LT(third.pinAvail, 1e-15);
  // The catalog is shared by the whole plan and describes the last header read, so it does not
  // tell whether an earlier block had a column.
  EXPECT_EQ(read.old.catalog.entries[1].present, 0);  // the last header has no input power
  EXPECT_GT(read.old.catalog.entries[5].present, 0);
}

// A record's points lie in one block that its release frees, found from
// the first array.  A power sweep of no steps gives every state arrays of
// no points: never null, and released as cleanly as full ones.
TEST(OlderSweepPlan, PointArraysOfEverySizeAreReleasedWithTheirBlock) {
  const std::string full = ReadWholeFile(FixturePath("sweep_plan/older_two_frequencies.txt"));
  std::string empty = full;
  // The search must succeed: with no match, replace would throw for a position past the end of the
  // text.
  empty.replace(empty.find("10.0, 3"), 7, "10.0, 0");
  // The three blocks have different counts, so searching for each text finds its own block, and a
  // count already set to 0 is not matched again.
  for (const char* count : {"Points = 2", "Points = 3", "Points = 1"}) {
    empty.replace(empty.find(count), std::strlen(count), "Points = 0");
  }
  // The data lines go, line ends and all (the fixture has CR LF ones).
  for (const char* line :
       {"1.950 20.00", "1.950 21.00", "1.950 22.00", "1.950 23.00", "1.950 24.00", "2.150 25.00"}) {
    // A block of no points has no data lines. Left in place, they would stand where the next
    // block's first lines belong.
    const std::size_t begin = empty.find(line);
    // The length runs from begin up to and including the line feed, which takes the carriage
    // return before it along.
    empty.erase(begin, empty.find('\n', begin) + 1 - begin);
  }
  // The pairs hold references to full and empty, not copies, so both strings must outlive the
  // loop.
  const std::pair<const std::string&, int16_t> cases[] = {{full, 3}, {empty, 0}};
  for (const auto& [text, powerCount] : cases) {
    TempFile file(text, LineEnds::Lf);
    PlanRead read(file.path());
    ASSERT_EQ(read.status, 0) << read.Error();
    ASSERT_EQ(read.old.powerCount, powerCount);
    ASSERT_EQ(read.old.stateCounts[TunerLoad][0], 2);
    ASSERT_EQ(read.old.stateCounts[TunerLoad][1], 1);
    for (int f = 0; f < 2; ++f) {
      for (int s = 0; s < read.old.stateCounts[TunerLoad][f]; ++s) {
        // The pointer is checked for the empty plan too, where it cannot be followed because there
        // is no point behind it.
        EXPECT_NE(read.old.points[TunerLoad][f][s][0], nullptr) << f << " " << s;
      }
    }
    EXPECT_EQ(FreeSweepPlanDataOld(&read.old), 0);
    ExpectNothingHeld(read);
  }
}

// The first release has to clear the pointers and counts it leaves behind; otherwise the second
// would free the same blocks again. The plan with waves is used because its points own further
// allocations.
TEST(OlderSweepPlan, ReleasingTwiceIsHarmless) {
  PlanRead read(FixturePath("sweep_plan/older_bias_waves.txt"));
  ASSERT_EQ(read.status, 0) << read.Error();
  EXPECT_EQ(FreeSweepPlanDataOld(&read.old), 0);
  ExpectNothingHeld(read);
  // Releasing a plan that was read successfully sets these counts to 0, unlike a failed read,
  // which leaves them as they were.
  EXPECT_EQ(read.old.biasCount, 0);
  EXPECT_EQ(read.old.powerCount, 0);
  EXPECT_EQ(FreeSweepPlanDataOld(&read.old), 0);
  ExpectNothingHeld(read);
}

}  // namespace
}  // namespace pullfile::test
