// Swept power files read through ReadSweepPlanFile as swept pulls.
#include <gtest/gtest.h>

#include <string>

#include "pullfile/pullfile.h"
#include "support/fixture.h"
#include "support/plan_read.h"

namespace pullfile::test {
namespace {

// The text keeps its CR LF line ends, so a pattern that spans lines has to spell them. The tests
// swap one piece of it and write the result to a file of their own.
std::string Fixture() { return ReadWholeFile(FixturePath("sweep_plan/swept_pull.txt")); }

// Sweeps become states of the swept tuner: two sweeps give a state count of 2, and the third index
// of pointCounts picks the state, here with 2 and 3 points.
TEST(SweptPull, ReadsEverySweepAsAStateOfTheSweptTuner) {
  PlanRead read(FixturePath("sweep_plan/swept_pull.txt"));
  ASSERT_EQ(read.status, 0) << read.Error();
  EXPECT_EQ(read.layout, PULLFILE_PLAN_OLDER);
  const SweepPlanDataOld& d = read.old;
  EXPECT_STREQ(d.label, "Swept pull on the load tuner");
  EXPECT_STREQ(d.dateTime, " 05/14/2011 14:00");
  // In mode 2 Vout=28.0 is the fixed setting and Vin=-2.5 the single bias value.
  EXPECT_EQ(d.biasMode, 2);
  EXPECT_EQ(d.sweptBias, 2);
  EXPECT_DOUBLE_EQ(d.biasSetting, 28.0);
  ASSERT_EQ(d.frequencyCount, 1);
  EXPECT_DOUBLE_EQ(d.frequencies[0], 1.9);
  ASSERT_EQ(d.biasCount, 1);
  EXPECT_DOUBLE_EQ(d.biasValues[0], -2.5);
  ASSERT_EQ(d.powerCount, 3);
  EXPECT_DOUBLE_EQ(d.powerValues[0], -10.0);
  EXPECT_DOUBLE_EQ(d.powerValues[2], 10.0);
  EXPECT_DOUBLE_EQ(d.extraValue, 3.0);
  EXPECT_EQ(d.tunerSwept[TunerLoad], 1);
  EXPECT_EQ(d.tunerSwept[TunerSource], 0);
  EXPECT_EQ(d.tunerPresent[TunerSource], 1);
  EXPECT_EQ(d.tunerPresent[TunerLoad], 1);
  // The source tuner is present but not swept, so it has no count array.
  EXPECT_EQ(d.stateCounts[TunerSource], nullptr);
  EXPECT_EQ(d.stateCounts[TunerLoad][0], 2);
  EXPECT_EQ(d.pointCounts[TunerLoad][0][0][0], 2);
  EXPECT_EQ(d.pointCounts[TunerLoad][0][1][0], 3);
  EXPECT_EQ(d.catalog.userCount, 1);
  EXPECT_STREQ(d.catalog.userEntries[0].name, "Vg");
  EXPECT_STREQ(d.catalog.userEntries[0].unit, "V");
}

// Measured points are handed over as measured: valid, with their gamma
// counts and the plan's frequency, like the points of an older plan.
TEST(SweptPull, StoresPointsLikeOlderPlanBlocks) {
  PlanRead read(FixturePath("sweep_plan/swept_pull.txt"));
  ASSERT_EQ(read.status, 0) << read.Error();
  const MeasuredPoint& first = read.OldAt(TunerLoad, 0, 0, 0, 0);
  EXPECT_EQ(first.valid, 1);
  EXPECT_EQ(first.sourceGammaCount, 1);
  EXPECT_EQ(first.loadGammaCount, 1);
  EXPECT_DOUBLE_EQ(first.freq, 1.9);
  EXPECT_DOUBLE_EQ(first.sourceGamma[0].re, 0.10);
  EXPECT_DOUBLE_EQ(first.loadGamma[0].im, 0.40);
  // Powers are converted from dB, hence a tolerance in place of an exact comparison.
  EXPECT_NEAR(first.pout, 100.0, 1e-9);
  EXPECT_DOUBLE_EQ(first.user[0], -2.5);
  // State 1, point 2 is the last of the second sweep's three points.
  const MeasuredPoint& last = read.OldAt(TunerLoad, 0, 1, 0, 2);
  EXPECT_EQ(last.valid, 1);
  EXPECT_DOUBLE_EQ(last.freq, 1.9);
  EXPECT_DOUBLE_EQ(last.loadGamma[0].re, 0.50);
  EXPECT_DOUBLE_EQ(last.sourceGamma[0].im, 0.21);
  EXPECT_NEAR(last.pout, Linear(24.0), 1e-6);
  EXPECT_EQ(read.OldAt(TunerLoad, 0, 0, 0, 2).valid, 0);  // room for 3, two supplied
}

// The mode decides which name supplies biasValues[0]: Iout in mode 1, Vin in 2, Iin in 3, with
// Vout kept as the setting. In mode 4 Vout itself is the value, and setting and sweptBias stay 0.
// A missing name gives 0.0, and one bias value exists even without a mode.
TEST(SweptPull, BiasModeNamesTheBiasValue) {
  struct Case {
    const char* line;
    int16_t mode;
    int16_t sweptBias;
    double setting;
    double value;
  };
  const Case cases[] = {
      {"Bias: mode 1 Vout=28.0 Iout=150.0", 1, 1, 28.0, 150.0},
      {"Bias: mode 2 Vout=28.0 Vin=3.3", 2, 2, 28.0, 3.3},
      {"Bias: mode 3 Vout=28.0 Iin=0.5", 3, 3, 28.0, 0.5},
      {"Bias: mode 4 Vout=12.0", 4, 0, 0.0, 12.0},
      {"Bias: mode 2 Vout=28.0", 2, 2, 28.0, 0.0},
      {"Bias: fixed", 0, 0, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    TempFile file(Replaced(Fixture(), "Bias: mode 2 Vout=28.0 Vin=-2.5", c.line), LineEnds::Lf);
    PlanRead read(file.path());
    ASSERT_EQ(read.status, 0) << c.line << read.Error();
    EXPECT_EQ(read.old.biasMode, c.mode) << c.line;
    EXPECT_EQ(read.old.sweptBias, c.sweptBias) << c.line;
    EXPECT_DOUBLE_EQ(read.old.biasSetting, c.setting) << c.line;
    ASSERT_EQ(read.old.biasCount, 1) << c.line;
    EXPECT_DOUBLE_EQ(read.old.biasValues[0], c.value) << c.line;
  }
}

TEST(SweptPull, TheHighestTunerNamedIsSwept) {
  // "Load3" also contains "Load"; the gamma lines carry one pair per
  // present tuner, so the fixture's two pairs fit two present tuners.
  TempFile file(Replaced(Replaced(Fixture(), "Swept tuner: Load", "Swept tuner: Load3 Load"),
                         "Tuners: Source Load", "Tuners: Source"),
                LineEnds::Lf);
  PlanRead read(file.path());
  ASSERT_EQ(read.status, 0) << read.Error();
  const SweepPlanDataOld& d = read.old;
  // With both names on the line the higher tuner wins, and Load is neither swept nor present.
  // Load3 counts as present although the Tuners line leaves it out.
  EXPECT_EQ(d.tunerSwept[TunerLoad3], 1);
  EXPECT_EQ(d.tunerSwept[TunerLoad], 0);
  EXPECT_EQ(d.tunerPresent[TunerLoad], 0);
  EXPECT_EQ(d.pointCounts[TunerLoad3][0][1][0], 3);
  const MeasuredPoint& p = read.OldAt(TunerLoad3, 0, 1, 0, 0);
  EXPECT_EQ(p.sourceGammaCount, 1);
  EXPECT_EQ(p.loadGammaCount, 0);  // Load3 without Load: no load coefficients counted
  // Pairs go to the present tuners in order, not by the word in front of them: the pair written
  // after "Load" belongs to Load3, whose place is loadGamma[2].
  EXPECT_DOUBLE_EQ(p.loadGamma[2].re, 0.50);
}

// A refused file says which line was expected and what stood there.
TEST(SweptPull, MalformedLinesFailHoldingNothing) {
  struct Case {
    const char* what;
    const char* from;
    const char* to;
    const char* message;  // "%" stands for the path
  };
  // Line numbers count from 1 at the top of the file. A wrong line is reported with its number,
  // the expected form and the text found; the last two cases concern the file as a whole and give
  // just the path.
  const Case cases[] = {
      {"no tuner named", "Swept tuner: Load", "Swept tuner: none",
       "Error reading sweep plan data file <%>: line 13: expected the swept tuner line "
       "(\"Swept tuner: Load\"), found \"Swept tuner: none\""},
      {"names without :", "User names: Vg", "User names Vg",
       "Error reading sweep plan data file <%>: line 8: expected the user block (\"User 1\", "
       "\"User names: ...\", \"User units: ...\"), found \"User names Vg\""},
      {"units without :", "User units: V", "User units V",
       "Error reading sweep plan data file <%>: line 9: expected the user block (\"User 1\", "
       "\"User names: ...\", \"User units: ...\"), found \"User units V\""},
      {"sweep line without :", "Sweep (dBm): -10.0", "Sweep (dBm) -10.0",
       "Error reading sweep plan data file <%>: line 11: expected the sweep line (\"Sweep (dBm): "
       "start stop levels\"), found \"Sweep (dBm) -10.0 10.0 3\""},
      {"extra line without :", "Max Compression: 3.0", "Max Compression 3.0",
       "Error reading sweep plan data file <%>: line 12: expected the extra line (\"Max "
       "Compression (dB): 3.0\"), found \"Max Compression 3.0\""},
      {"gamma line short of a (", "Load (0.50 0.60)", "Load 0.50 0.60",
       "Error reading sweep plan data file <%>: line 23: expected a \"Gamma_dut\" line with a "
       "pair for each present tuner, found \"Gamma_dut: Source (0.11 0.21) Load 0.50 0.60\""},
      {"no sweeps", "Number of sweeps: 2", "Number of sweeps: 0", "No data in swept pull file <%>"},
      {"not a swept power file", "Swept Power data file", "Power data file",
       "File <%> is not a swept power file"},
  };
  for (const Case& c : cases) {
    TempFile file(Replaced(Fixture(), c.from, c.to), LineEnds::Lf);
    PlanRead read(file.path());
    EXPECT_EQ(read.status, 1) << c.what;
    // A failed read reports the current layout, whereas a successful swept pull reports the older
    // one.
    EXPECT_EQ(read.layout, PULLFILE_PLAN_CURRENT) << c.what;
    EXPECT_EQ(read.Error(), Replaced(c.message, "%", file.path())) << c.what;
    ExpectNothingHeld(read);
  }
}

// A file cut short names the line that did not come.
TEST(SweptPull, CutFilesSayWhichLineIsMissing) {
  const std::string text = Fixture();
  const struct {
    const char* cutBefore;
    const char* expected;
  } cases[] = {
      {"Date/time", "line 4: expected the date line"},
      {"Swept tuner", "line 13: expected the swept tuner line (\"Swept tuner: Load\")"},
      {"Number of sweeps", "line 15: expected \"Number of sweeps: 2\""},
  };
  for (const auto& c : cases) {
    TempFile file(text.substr(0, text.find(c.cutBefore)), LineEnds::Lf);
    PlanRead read(file.path());
    EXPECT_EQ(read.status, 1) << c.cutBefore;
    EXPECT_EQ(read.Error(), ReadingError(file) + ": " + c.expected + ", found the end of the file")
        << c.cutBefore;
    ExpectNothingHeld(read);
  }
}

TEST(SweptPull, RefusesMoreThanTheRecordHolds) {
  struct Case {
    const char* what;
    const char* from;
    const char* to;
  };
  // The number of drive levels sets the room per sweep, so 4 points do not fit 3 levels. The last
  // case asks for 30000 x 30000 = 900,000,000 points.
  const Case cases[] = {
      {"a sweep of 4 points for 3 drive levels", "Points = 3", "Points = 4"},
      {"26 user parameters", "User 1", "User 26"},
      {"30000 sweeps of 30000 points", "Number of sweeps: 2", "Number of sweeps: 30000"},
  };
  for (const Case& c : cases) {
    std::string text = Replaced(Fixture(), c.from, c.to);
    // That case needs a second edit, because the number of levels stands on the sweep line, apart
    // from the number of sweeps.
    if (std::string(c.what).find("30000 points") != std::string::npos) {
      text = Replaced(text, "-10.0 10.0 3", "-10.0 10.0 30000");
    }
    TempFile file(text, LineEnds::Lf);
    PlanRead read(file.path());
    EXPECT_EQ(read.status, 1) << c.what;
    EXPECT_NE(read.Error().find(file.path()), std::string::npos) << c.what << read.Error();
    ExpectNothingHeld(read);
  }
}

TEST(SweptPull, FileEndingInsideDataLinesKeepsWhatItSupplied) {
  // Lines kept and the outcome: up to a sweep's data lines everything must
  // be there, including the search for "Gamma_dut".
  struct Case {
    int lines;
    int16_t status;
  };
  const Case cases[] = {{27, 0}, {25, 0}, {21, 1}, {22, 1}, {20, 0},
                        {19, 0}, {18, 1}, {16, 1}, {15, 1}, {5, 1}};
  const std::string full = Fixture();
  for (const Case& c : cases) {
    TempFile file(FirstLines(full, c.lines), LineEnds::Lf);
    PlanRead read(file.path());
    ASSERT_EQ(read.status, c.status) << c.lines << " lines: " << read.Error();
    if (c.status != 0) {
      EXPECT_NE(read.Error().find(file.path()), std::string::npos) << c.lines;
      ExpectNothingHeld(read);
      continue;
    }
    // Lines after 25, or after 19 for the first sweep, are points: 27 lines give 2 valid points in
    // state 1, and 20 lines give 1 in state 0.
    const int supplied = c.lines >= 21 ? c.lines - 25 : c.lines - 19;
    const int state = c.lines >= 21 ? 1 : 0;
    // Three is the room per sweep, so points that were not supplied are checked to be invalid too.
    for (int p = 0; p < 3; ++p) {
      EXPECT_EQ(read.OldAt(TunerLoad, 0, state, 0, p).valid, p < supplied ? 1 : 0)
          << c.lines << " lines, point " << p;
    }
  }
}

// A failed read holds no heap blocks and has frequencyCount 0; what it
// read before the failure stays, and releasing the record changes nothing.
TEST(SweptPull, FailureKeepsWhatWasReadBeforeIt) {
  TempFile file(Replaced(Fixture(), "Number of sweeps: 2", "Number of sweeps: 0"), LineEnds::Lf);
  PlanRead read(file.path());
  ASSERT_EQ(read.status, 1);
  EXPECT_EQ(read.Error(), "No data in swept pull file <" + std::string(file.path()) + ">");
  ExpectNothingHeld(read);
  const SweepPlanDataOld& d = read.old;
  EXPECT_STREQ(d.label, "Swept pull on the load tuner");
  EXPECT_EQ(d.tunerSwept[TunerLoad], 1);
  EXPECT_EQ(d.biasMode, 2);
  EXPECT_EQ(d.sweptBias, 2);
  EXPECT_EQ(d.biasSetting, 28.0);
  EXPECT_EQ(d.biasCount, 1);
  EXPECT_EQ(d.powerCount, 3);
  EXPECT_EQ(d.extraValue, 3.0);
  EXPECT_EQ(d.catalog.userCount, 1);
  ExpectReleaseChangesNothing(read);
}

// A negative number of drive levels is refused on the sweep line itself:
// the extra line after it is not read, and the record keeps what came
// before it, the line's start and stop included.
TEST(SweptPull, NegativeDriveLevelsAreRefusedOnTheSweepLine) {
  TempFile file(Replaced(Fixture(), "Sweep (dBm): -10.0 10.0 3", "Sweep (dBm): -10.0 10.0 -3"),
                LineEnds::Lf);
  PlanRead read(file.path());
  ASSERT_EQ(read.status, 1);
  EXPECT_EQ(read.Error(),
            "Not enough memory in swept pull file <" + std::string(file.path()) + ">");
  ExpectNothingHeld(read);
  const SweepPlanDataOld& d = read.old;
  EXPECT_EQ(d.powerCount, -3);
  EXPECT_EQ(d.extraValue, 0.0);
  EXPECT_EQ(d.catalog.userCount, 1);
  EXPECT_EQ(d.tunerSwept[TunerLoad], 0);
  ExpectReleaseChangesNothing(read);
}

// A count below 1 declares no user parameters and stands in the record as
// the file gives it; no names or units lines follow it.
TEST(SweptPull, NegativeUserCountDeclaresNone) {
  // The pattern covers three whole lines, so the names and units lines go away together with the
  // old count.
  TempFile file(Replaced(Fixture(), "User 1\r\nUser names: Vg\r\nUser units: V\r\n", "User -2\r\n"),
                LineEnds::Lf);
  PlanRead read(file.path());
  ASSERT_EQ(read.status, 0) << read.Error();
  EXPECT_EQ(read.old.catalog.userCount, -2);
  // The flag is -1 here, whereas ReadUserParameters of the swept readers turns a count of -2 into
  // 0 and leaves the flags at 0.
  for (const ParameterEntry& e : read.old.catalog.userEntries) EXPECT_EQ(e.present, -1);
  // The last point of the second sweep shows that reading went on through the data.
  EXPECT_EQ(read.OldAt(TunerLoad, 0, 1, 0, 2).valid, 1);
}

TEST(SweptPull, ReleasingTwiceIsHarmless) {
  PlanRead read(FixturePath("sweep_plan/swept_pull.txt"));
  ASSERT_EQ(read.status, 0) << read.Error();
  // The first call must leave the record in a state that a second call accepts; both return 0.
  EXPECT_EQ(FreeSweepPlanDataOld(&read.old), 0);
  ExpectNothingHeld(read);
  EXPECT_EQ(FreeSweepPlanDataOld(&read.old), 0);
  ExpectNothingHeld(read);
}

}  // namespace
}  // namespace pullfile::test
