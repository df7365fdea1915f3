// Swept power files of both layouts, read through the exported functions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/data_line.h"
#include "support/fixture.h"
#include "support/swept_read.h"

namespace pullfile::test {
namespace {

// Reads swept power files through PowerRead and compares the filled record, the result and the
// message with literal expectations. The two fixtures give the unchanged input; most other cases
// edit a fixture by line number, write it to a TempFile and read that. Expected values and line
// numbers therefore both depend on the fixtures' present text: inserting a line there shifts the
// edits made here. Single-sweep and multi-sweep files fill the same PowerSweepData, so several
// tests run one table of cases over both layouts. The later tests cover failed reads, files that
// end early, a count of zero and the release of wave arrays.
std::string Single() { return FixturePath("swept/single_sweep.txt"); }
std::string Multi() { return FixturePath("swept/multi_sweep.txt"); }

// Walks all PULLFILE_SWEEP_POINTS slots rather than stopping at pointCount, so a wave pointer left
// in a slot beyond the count, or left behind by a failed read, is found as well.
void ExpectNoWaveData(const PowerSweepData& data) {
  for (int k = 0; k < PULLFILE_SWEEP_POINTS; ++k) {
    EXPECT_EQ(data.points[k].lsna.waves, nullptr) << "point " << k;
  }
}

TEST(PowerSweepSingle, ReadsEveryFieldOfTheFixture) {
  PowerRead read(Single());
  ASSERT_EQ(read.result, 0) << read.message();
  EXPECT_EQ(read.message(), "");
  const PowerSweepData& d = *read;
  EXPECT_STREQ(d.label, "Device DUT-7 at 28 V");
  // The leading blank belongs to the stored date; a reader that trimmed it would fail here.
  EXPECT_STREQ(d.dateTime, " 05/14/2011 10:00");
  EXPECT_DOUBLE_EQ(d.frequency, 1.95);
  EXPECT_EQ(d.settingValue, 3);
  EXPECT_EQ(d.settingYes, 1);
  EXPECT_DOUBLE_EQ(d.sweepStart, -10.0);
  EXPECT_DOUBLE_EQ(d.sweepStop, 5.0);
  EXPECT_EQ(d.sweepPoints, 3);
  EXPECT_EQ(d.pointCount, 3);
  EXPECT_EQ(d.extraValue, 0.0);

  const ParameterCatalog& c = d.catalog;
  EXPECT_EQ(c.userCount, 2);
  EXPECT_STREQ(c.userEntries[0].name, "Vd_meas");
  EXPECT_STREQ(c.userEntries[1].name, "Temperature_");  // cut to 12
  EXPECT_STREQ(c.userEntries[0].unit, "V");
  EXPECT_STREQ(c.userEntries[1].unit, "degC");
  EXPECT_EQ(c.userEntries[1].present, 1);
  // Entry 2 is the first one past userCount, so it must be neither marked present nor named.
  EXPECT_EQ(c.userEntries[2].present, 0);
  EXPECT_STREQ(c.userEntries[2].name, "");  // defaults only for counted entries
  EXPECT_EQ(c.entries[5].present, 1);       // Pout

  // The sweep runs from -10 to 5 in 3 points, a step of (5 - -10) / 2 = 7.5 dB, which puts the
  // middle point at -2.5. The record holds linear power, hence FromDb below: -10 dBm is expected
  // as 0.1.
  const double pinDbm[3] = {-10.0, -2.5, 5.0};
  const double vd[3] = {28.0, 28.1, 28.2};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE("point " + std::to_string(k));
    const MeasuredPoint& p = d.points[k];
    EXPECT_EQ(p.valid, 1);
    EXPECT_DOUBLE_EQ(p.sourceGamma[0].re, 0.1);
    EXPECT_DOUBLE_EQ(p.sourceGamma[0].im, 0.2);
    EXPECT_DOUBLE_EQ(p.loadGamma[0].re, 0.3);
    EXPECT_DOUBLE_EQ(p.loadGamma[0].im, -0.4);
    // In this layout the counts stay 0 although element 0 of both gamma arrays is filled, so a
    // count of 0 does not mean that there is no coefficient.
    EXPECT_EQ(p.sourceGammaCount, 0);
    EXPECT_EQ(p.loadGammaCount, 0);
    EXPECT_DOUBLE_EQ(p.freq, 1.95);
    EXPECT_DOUBLE_EQ(p.pinAvail, FromDb(pinDbm[k]));
    EXPECT_DOUBLE_EQ(p.user[0], vd[k]);
    EXPECT_DOUBLE_EQ(p.user[1], 25.0 + k);
  }
  // Slot 3 is the first one past the count, and slot 100 is the last one that the largest accepted
  // count, 101, can reach.
  EXPECT_TRUE(IsCleared(d.points[3]));
  EXPECT_TRUE(IsCleared(d.points[100]));
  ExpectNoWaveData(d);
}

TEST(PowerSweepMulti, ReadsTheFirstSweepWithItsWaveData) {
  PowerRead read(Multi());
  ASSERT_EQ(read.result, 0) << read.message();
  EXPECT_EQ(read.message(), "");
  const PowerSweepData& d = *read;
  EXPECT_STREQ(d.label, "Multi sweep DUT-9");
  EXPECT_STREQ(d.dateTime, " 06/01/2012 09:30");  // after the bias line
  EXPECT_DOUBLE_EQ(d.frequency, 2.14);
  EXPECT_EQ(d.settingValue, 2);
  EXPECT_EQ(d.settingYes, 0);
  EXPECT_DOUBLE_EQ(d.sweepStart, -5.0);
  EXPECT_DOUBLE_EQ(d.sweepStop, 10.0);
  EXPECT_EQ(d.sweepPoints, 7);  // as announced, not the sweep's own count
  EXPECT_DOUBLE_EQ(d.extraValue, 3.5);
  EXPECT_EQ(d.pointCount, 2);
  EXPECT_EQ(d.catalog.userCount, 1);
  EXPECT_STREQ(d.catalog.userEntries[0].name, "Tcase");
  EXPECT_STREQ(d.catalog.userEntries[0].unit, "degC");

  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE("point " + std::to_string(k));
    const MeasuredPoint& p = d.points[k];
    EXPECT_EQ(p.valid, 1);
    EXPECT_EQ(p.sourceGammaCount, 1);  // every point carries the counts
    EXPECT_EQ(p.loadGammaCount, 2);
    EXPECT_DOUBLE_EQ(p.sourceGamma[0].re, 0.11);
    EXPECT_DOUBLE_EQ(p.loadGamma[0].im, 0.22);
    EXPECT_DOUBLE_EQ(p.loadGamma[1].re, 0.31);
    EXPECT_DOUBLE_EQ(p.loadGamma[1].im, 0.32);
    // The user value differs between the points while the gammas repeat, so this line notices a
    // data line stored in the wrong slot.
    EXPECT_DOUBLE_EQ(p.user[0], k == 0 ? 45.0 : 47.0);
    const LsnaData& l = p.lsna;
    EXPECT_DOUBLE_EQ(l.frequency, 2.14);
    EXPECT_DOUBLE_EQ(l.realParam, 2.5);
    EXPECT_EQ(l.pairCount, 1);
    EXPECT_EQ(l.harmonicCount, 1);
    EXPECT_EQ(l.sidebandCount, 0);
    // Stops the test on null, because the lines below index through the pointer.
    ASSERT_NE(l.waves, nullptr);
    // The whole part of a wave value is the point index and the fraction marks its place: this
    // element is 0.1 in point 0 and 1.1 in point 1. Waves swapped between points or between places
    // thus give a different number.
    EXPECT_DOUBLE_EQ(l.waves[0][0][0].re, k + 0.1);
    EXPECT_DOUBLE_EQ(l.waves[0][1][0].im, k + 0.4);
    EXPECT_DOUBLE_EQ(l.waves[1][1][0].re, k + 0.7);
    EXPECT_DOUBLE_EQ(l.waves[1][1][0].im, k + 0.8);
  }
  // The second sweep is not read.
  EXPECT_TRUE(IsCleared(d.points[2]));
}

// A value at a fixed position with digits right before it, so that a read
// one position early or late gives another number.
std::string Dense(std::string prefix, std::size_t position, std::string_view value) {
  // Dense("Freq:", 10, "1.95 GHz") gives "Freq:999991.95 GHz": five characters, five nines, then
  // the value at index 10. A read from index 9 would give 91.95 and one from 11 would give .95. A
  // prefix longer than the position is not cut, so the value would then start too late; prefixes
  // must fit.
  if (prefix.size() < position) prefix.resize(position, '9');
  return prefix + std::string(value);
}

TEST(PowerSweep, FixedPositionsCountFromTheFirstCharacterAsZero) {
  {
    // The inner call pads the 13 characters of "Source gamma:" with one nine and puts the first
    // pair at 14. That text is 40 characters long, so the outer call adds nine nines and the
    // second pair starts at 49. The minus signs catch a read that starts one position late, which
    // would lose them.
    const std::string coefficients =
        Dense(Dense("Source gamma:", 14, "-0.1000 0.2000 Load gamma:"), 49, "-0.3000 -0.4000");
    TempFile file(FixtureLines("single_sweep.txt")
                      .Set(7, Dense("Freq:", 10, "1.95 GHz"))
                      .Set(11, Dense("Drive (auto=yes)", 24, "3"))
                      .Set(12, Dense("Sweep (dBm), N:", 23, "-10.0 5.0 3"))
                      .Set(13, coefficients)
                      .Text());
    PowerRead read(file.path());
    ASSERT_EQ(read.result, 0) << read.message();
    EXPECT_DOUBLE_EQ(read->frequency, 1.95);
    EXPECT_EQ(read->settingValue, 3);
    EXPECT_DOUBLE_EQ(read->sweepStart, -10.0);
    EXPECT_DOUBLE_EQ(read->sweepStop, 5.0);
    EXPECT_EQ(read->pointCount, 3);
    // The coefficients stand once, in the header, so the last point can show them only if they are
    // carried to every point.
    EXPECT_DOUBLE_EQ(read->points[2].sourceGamma[0].re, -0.1);
    EXPECT_DOUBLE_EQ(read->points[2].sourceGamma[0].im, 0.2);
    EXPECT_DOUBLE_EQ(read->points[2].loadGamma[0].re, -0.3);
    EXPECT_DOUBLE_EQ(read->points[2].loadGamma[0].im, -0.4);
  }
  {
    // The two layouts share some positions, such as 10 for the frequency and 24 for the setting,
    // but not others: the sweep range starts at 23 in the single-sweep layout and at 33 here. The
    // positions of one layout cannot be taken over for the other.
    TempFile file(FixtureLines("multi_sweep.txt")
                      .Set(6, Dense("Freq:", 10, "2.14 GHz"))
                      .Set(11, Dense("Max Compression (dB) ", 24, "2"))
                      .Set(12, Dense("Swept from/to, points:", 33, "-5.0 10.0 7"))
                      .Set(13, Dense("Compression ref (dB):", 32, "3.5"))
                      .Set(15, Dense("Number of sweeps", 18, "2"))
                      .Set(18, Dense("Points", 15, "2"))
                      .Text());
    PowerRead read(file.path());
    ASSERT_EQ(read.result, 0) << read.message();
    EXPECT_DOUBLE_EQ(read->frequency, 2.14);
    EXPECT_EQ(read->settingValue, 2);
    EXPECT_DOUBLE_EQ(read->sweepStart, -5.0);
    EXPECT_EQ(read->sweepPoints, 7);
    EXPECT_DOUBLE_EQ(read->extraValue, 3.5);
    EXPECT_EQ(read->pointCount, 2);
    EXPECT_EQ(read->points[1].valid, 1);
  }
}

// Which layout a file is read in: the multi-sweep layout alone sets
// extraValue (3.5 in the fixture).
TEST(PowerSweepLayout, MaxCompressionOnLines2To13SelectsTheMultiSweepLayout) {
  // The title has 21 + 300 = 321 characters. Taken in pieces of 254 it counts as two lines, 254
  // and 67 characters long, which moves each later line of the file down by one in the selection
  // pass.
  const std::string longTitle = "Swept Power data file" + std::string(300, '-');
  const std::string setting = At("Compression (dB) no", 24, "2");
  const std::string extra = At("Max Compression ref (dB):", 32, "3.5");
  struct Case {
    const char* name;
    FixtureLines lines;
    bool multi;
  };
  std::vector<Case> cases;
  cases.push_back({"on line 11", FixtureLines("multi_sweep.txt"), true});
  cases.push_back({"on line 13",
                   std::move(FixtureLines("multi_sweep.txt").Set(11, setting).Set(13, extra)),
                   true});
  cases.push_back(
      {"on line 14",
       std::move(FixtureLines("multi_sweep.txt").Set(11, setting).Set(14, "Max Compression order")),
       false});
  // The title's remainder is the selection pass's line 2, so the file's
  // line 13 is no longer looked at; line 12 still is.
  cases.push_back(
      {"after a long title, on line 13",
       std::move(FixtureLines("multi_sweep.txt").Set(1, longTitle).Set(11, setting).Set(13, extra)),
       false});
  cases.push_back(
      {"after a long title, on line 12",
       std::move(FixtureLines("multi_sweep.txt")
                     .Set(1, longTitle)
                     .Set(11, setting)
                     .Set(12, At("Max Compression from/to, points:", 33, "-5.0 10.0 7"))),
       true});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFile file(c.lines.Text());
    PowerRead read(file.path());
    // Rows that expect the single-sweep layout make no claim about the result, since their text is
    // still that of a multi-sweep file. There, extraValue staying 0 is what tells which layout was
    // used.
    if (c.multi) {
      EXPECT_EQ(read.result, 0) << read.message();
      EXPECT_DOUBLE_EQ(read->extraValue, 3.5);
    } else {
      EXPECT_EQ(read->extraValue, 0.0);
    }
  }
}

// The selection pass reads the title in pieces of 254 characters, the
// layout reader in pieces of 1000: its keyword may stand further on.
TEST(PowerSweepLayout, TheSingleSweepLayoutReadsTheWholeTitle) {
  // The full keyword starts at index 6 + 300 + 1 = 307, past the first 254 characters but well
  // within 1000.
  const std::string title = "Swept " + std::string(300, '-') + " Swept Power data file";
  TempFile file(FixtureLines("single_sweep.txt").Set(1, title).Text());
  PowerRead read(file.path());
  ASSERT_EQ(read.result, 0) << read.message();
  EXPECT_STREQ(read->label, "Device DUT-7 at 28 V");
  EXPECT_EQ(read->pointCount, 3);
}

TEST(PowerSweepLayout, AShortFileHasItsLastLineLookedAtOnce) {
  // Three lines, "Max Compression" on the last: the multi-sweep layout,
  // which then misses its header.
  TempFile file("Swept Power data file\n! label\nMax Compression\n");
  PowerRead read(file.path());
  EXPECT_EQ(read.result, 1);
  EXPECT_EQ(read.message(),
            "Unexpected end of swept power file <" + std::string(file.path()) + ">");
}

TEST(PowerSweepMulti, LineThreeIsADateLineUnlessItNamesTheBias) {
  {
    TempFile file(FixtureLines("multi_sweep.txt").Remove(3).Text());
    PowerRead read(file.path());
    EXPECT_EQ(read.result, 0) << read.message();
    EXPECT_STREQ(read->dateTime, " 06/01/2012 09:30");
  }
  {
    // "Bench 4" does not name the bias, so it is used up as the date line and yields an empty
    // date. The frequency check shows that the reader is still in step with the lines that follow.
    TempFile file(FixtureLines("multi_sweep.txt").Set(3, "Bench 4").Remove(4).Text());
    PowerRead read(file.path());
    EXPECT_EQ(read.result, 0) << read.message();
    EXPECT_STREQ(read->dateTime, "");
    EXPECT_DOUBLE_EQ(read->frequency, 2.14);
  }
}

// The single-sweep layout takes the count right after "User" only; the
// multi-sweep layout also after the "=" of 'User params = n'.  Both give
// default names to the counted entries only.
TEST(PowerSweep, UserCountRuleAndDefaultNamesOfEachLayout) {
  struct Case {
    const char* name;
    FixtureLines lines;
    int count;
    const char* firstName;
  };
  std::vector<Case> cases;
  // "params" follows "User" directly, so no count is found and it stays 0. The names line is still
  // in the file, but without a count it names no entry, and the read must succeed all the same.
  cases.push_back({"single, 'User params = 2'",
                   std::move(FixtureLines("single_sweep.txt").Set(8, "User params = 2")), 0, ""});
  cases.push_back({"single, no names line", std::move(FixtureLines("single_sweep.txt").Remove(9)),
                   2, "User_1"});
  cases.push_back(
      {"multi, 'User 1'", std::move(FixtureLines("multi_sweep.txt").Set(7, "User 1")), 1, "Tcase"});
  // Even in the multi-sweep layout an "=" directly after "User" gives no count, unlike the one in
  // "User params = n".
  cases.push_back(
      {"multi, 'User = 1'", std::move(FixtureLines("multi_sweep.txt").Set(7, "User = 1")), 0, ""});
  cases.push_back(
      {"multi, no names line", std::move(FixtureLines("multi_sweep.txt").Remove(8)), 1, "User_1"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFile file(c.lines.Text());
    PowerRead read(file.path());
    ASSERT_EQ(read.result, 0) << read.message();
    const ParameterCatalog& catalog = read->catalog;
    EXPECT_EQ(catalog.userCount, c.count);
    EXPECT_STREQ(catalog.userEntries[0].name, c.firstName);
    // The entry at index count is the first uncounted one and must not get a default name. Index
    // 24 is the last of the 25 entries a file may use.
    EXPECT_STREQ(catalog.userEntries[c.count].name, "");
    EXPECT_STREQ(catalog.userEntries[24].name, "");
  }
}

TEST(PowerSweepSingle, AnLsnaLineIsTakenAsTheSettingLine) {
  // This text has "yes" at its end, which sets settingYes. Position 24, where the setting value is
  // read, falls on the "m" of "harmonics", so no number is found and the value is 0.
  TempFile file(FixtureLines("single_sweep.txt")
                    .Set(11, "LSNA data: pairs = 1 harmonics = 0 sidebands = 0 scale = 1.0 yes")
                    .Text());
  PowerRead read(file.path());
  ASSERT_EQ(read.result, 0) << read.message();
  EXPECT_EQ(read->settingValue, 0);
  EXPECT_EQ(read->settingYes, 1);
  EXPECT_EQ(read->pointCount, 3);
  ExpectNoWaveData(*read);
}

TEST(PowerSweep, FailuresNameThePathAndHoldNothing) {
  const std::string missing = FixturePath("swept/no_such_file.txt");
  struct Case {
    const char* name;
    std::string text;     // file content; unused for the first two rows
    std::string message;  // "%s" stands for the path
    int pointCount = 0;   // a count read before the failure stays
  };
  const std::vector<Case> cases = {
      {"not a swept title", "Power vs bias data file\n", "File <%s> is not a swept power file"},
      {"empty file", "", "File <%s> is not a swept power file"},
      {"single layout needs its full title",
       FixtureLines("single_sweep.txt").Set(1, "Swept power file").Text(),
       "File <%s> is not a swept power file"},
      {"no sweeps", FixtureLines("multi_sweep.txt").Set(15, "Number of sweeps: 0").Text(),
       "No data in swept power file <%s>"},
      {"single: ends in the comments", FixtureLines("single_sweep.txt").Keep(6).Text(),
       "Unexpected end of swept power file <%s>"},
      {"single: ends in the user block", FixtureLines("single_sweep.txt").Keep(9).Text(),
       "Unexpected end of swept power file <%s>"},
      {"single: ends before the column header", FixtureLines("single_sweep.txt").Keep(13).Text(),
       "Unexpected end of swept power file <%s>", 3},
      {"multi: ends before the number of sweeps", FixtureLines("multi_sweep.txt").Keep(14).Text(),
       "Unexpected end of swept power file <%s>"},
      {"multi: ends before Gamma_dut", FixtureLines("multi_sweep.txt").Keep(16).Text(),
       "Unexpected end of swept power file <%s>"},
      {"multi: ends before the column header", FixtureLines("multi_sweep.txt").Keep(18).Text(),
       "Unexpected end of swept power file <%s>", 2},
      {"single: 102 points",
       FixtureLines("single_sweep.txt").Set(12, At("Sweep:", 23, "-10.0 5.0 102")).Text(),
       "Too many points in swept power file <%s>: 102, at most 101"},
      {"single: negative points",
       FixtureLines("single_sweep.txt").Set(12, At("Sweep:", 23, "-10.0 5.0 -1")).Text(),
       "Negative point count in swept power file <%s>: -1"},
      {"multi: 102 points", FixtureLines("multi_sweep.txt").Set(18, At("Points", 15, "102")).Text(),
       "Too many points in swept power file <%s>: 102, at most 101"},
      {"multi: negative points",
       FixtureLines("multi_sweep.txt").Set(18, At("Points", 15, "-3")).Text(),
       "Negative point count in swept power file <%s>: -3"},
      {"26 user parameters", FixtureLines("single_sweep.txt").Set(8, "User 26").Text(),
       "Too many user parameters in swept power file <%s>: 26, at most 25"},
      {"wave data beyond what the file can hold",
       FixtureLines("multi_sweep.txt")
           .Set(10, "LSNA data: pairs = 30000 harmonics = 30000 sidebands = 30000 scale = 1.0")
           .Text(),
       "Not enough memory for the LSNA data", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFile file(c.text);
    PowerRead read(file.path());
    EXPECT_EQ(read.result, 1);
    const std::string expected = WithPath(c.message, file.path());
    EXPECT_EQ(read.message(), expected);
    EXPECT_EQ(read->pointCount, c.pointCount);
    // Holds for the wave data row too: when the arrays cannot be provided, no point may keep a
    // pointer.
    ExpectNoWaveData(*read);
  }
  // These two reads fail before there is any content to look at, and an empty name gets its own
  // message instead of the one for a file that cannot be opened.
  PowerRead empty("");
  EXPECT_EQ(empty.result, 1);
  EXPECT_EQ(empty.message(), "Filename not specified");
  PowerRead absent(missing);
  EXPECT_EQ(absent.result, 1);
  EXPECT_EQ(absent.message(), "Could not open swept power file <" + missing + ">");
}

TEST(PowerSweep, NoSweepsIsTestedAfterTheHeaderWasStored) {
  TempFile file(FixtureLines("multi_sweep.txt").Set(15, "Number of sweeps: 0").Text());
  PowerRead read(file.path());
  EXPECT_EQ(read.result, 1);
  EXPECT_EQ(read->settingValue, 2);
  EXPECT_DOUBLE_EQ(read->extraValue, 3.5);
  EXPECT_EQ(read->sweepPoints, 7);
}

// The announced count stands; the points the file no longer supplies
// stay cleared, and the last line is not parsed again for them.
TEST(PowerSweep, EndOfFileInsideTheDataLines) {
  struct Case {
    const char* name;
    FixtureLines lines;
    int supplied;
  };
  std::vector<Case> cases;
  cases.push_back({"single: after the first data line",
                   std::move(FixtureLines("single_sweep.txt").Keep(15)), 1});
  cases.push_back({"single: in a comment between data lines",
                   std::move(FixtureLines("single_sweep.txt").Keep(16)), 1});
  cases.push_back({"single: right after the column header",
                   std::move(FixtureLines("single_sweep.txt").Keep(14)), 0});
  cases.push_back(
      {"multi: after the first data line", std::move(FixtureLines("multi_sweep.txt").Keep(20)), 1});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFile file(c.lines.Text());
    PowerRead read(file.path());
    ASSERT_EQ(read.result, 0) << read.message();
    const int announced = read->pointCount;
    // With at most one point supplied, an announced count of 2 or more ensures that each case has
    // a point that must stay cleared.
    EXPECT_GE(announced, 2);
    for (int k = 0; k < announced; ++k) {
      EXPECT_EQ(read->points[k].valid, k < c.supplied ? 1 : 0) << "point " << k;
      if (k >= c.supplied) {
        EXPECT_TRUE(IsCleared(read->points[k])) << "point " << k;
      }
    }
  }
}

// A count of 0 stores no point, yet the first point keeps the header's
// coefficients: they are written there before the count is known.  Only a
// file that ends before an announced data line leaves it cleared.
TEST(PowerSweep, ACountOfZeroKeepsTheHeaderCoefficientsInTheFirstPoint) {
  struct Case {
    const char* name;
    FixtureLines lines;
    Complex source, load;
    int sourceCount, loadCount;
  };
  std::vector<Case> cases;
  cases.push_back(
      {"single",
       std::move(
           FixtureLines("single_sweep.txt").Set(12, At("Sweep:", 23, "-10.0 5.0 0")).Keep(14)),
       {0.1, 0.2},
       {0.3, -0.4},
       0,
       0});
  // In "Sweep points = 0" the digit stands at index 15, where this layout reads the count. The
  // data lines remain in the file but must not be stored.
  cases.push_back({"multi",
                   std::move(FixtureLines("multi_sweep.txt").Set(18, "Sweep points = 0")),
                   {0.11, 0.12},
                   {0.21, 0.22},
                   1,
                   2});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFile file(c.lines.Text());
    PowerRead read(file.path());
    ASSERT_EQ(read.result, 0) << read.message();
    EXPECT_EQ(read->pointCount, 0);
    const MeasuredPoint& first = read->points[0];
    EXPECT_EQ(first.valid, 0);
    EXPECT_DOUBLE_EQ(first.sourceGamma[0].re, c.source.re);
    EXPECT_DOUBLE_EQ(first.sourceGamma[0].im, c.source.im);
    EXPECT_DOUBLE_EQ(first.loadGamma[0].re, c.load.re);
    EXPECT_DOUBLE_EQ(first.loadGamma[0].im, c.load.im);
    EXPECT_EQ(first.sourceGammaCount, c.sourceCount);
    EXPECT_EQ(first.loadGammaCount, c.loadCount);
    // Unlike the gammas and their counts, the wave counts are not written to the first point ahead
    // of its data line.
    EXPECT_EQ(first.lsna.pairCount, 0);
    EXPECT_TRUE(IsCleared(read->points[1]));
    ExpectNoWaveData(*read);
  }
}

TEST(PowerSweep, WaveDataIsReadOnlyForSuppliedPoints) {
  // Ends after the first data line: its wave sections are missing, so its
  // arrays stay as allocated (zero); the second point gets none.
  TempFile file(FixtureLines("multi_sweep.txt").Keep(20).Text());
  PowerRead read(file.path());
  ASSERT_EQ(read.result, 0) << read.message();
  const LsnaData& first = read->points[0].lsna;
  ASSERT_NE(first.waves, nullptr);
  // In the complete fixture this element is 0.7 for the first point, so 0 shows that the array was
  // allocated but not filled. Running out of lines in the wave sections is no failure.
  EXPECT_EQ(first.waves[1][1][0].re, 0.0);
  EXPECT_EQ(read->points[1].lsna.waves, nullptr);
  EXPECT_EQ(read->points[1].lsna.pairCount, 0);
}

TEST(PowerSweep, ReleasingTwiceFreesNothingTwice) {
  PowerRead read(Multi());
  ASSERT_EQ(read.result, 0);
  // Releases the wave arrays inside the record, not the record itself, which is read again below.
  EXPECT_EQ(FreePowerSweepData(read.record.get()), 0);
  EXPECT_EQ(read->pointCount, 0);
  // The pointers must be null after the first release, as they are what keeps the second call from
  // freeing the same arrays again.
  ExpectNoWaveData(*read);
  EXPECT_EQ(read->points[0].lsna.pairCount, 0);
  // The file gave 2.5 here. A release puts the wave settings back to their defaults, and for this
  // field the default is 1, not 0.
  EXPECT_DOUBLE_EQ(read->points[0].lsna.realParam, 1.0);
  EXPECT_EQ(FreePowerSweepData(read.record.get()), 0);
  EXPECT_EQ(read->pointCount, 0);
  EXPECT_DOUBLE_EQ(read->frequency, 2.14);  // nothing else changes
}

}  // namespace
}  // namespace pullfile::test
