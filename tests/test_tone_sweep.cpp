// Power versus tone spacing files, read through the exported functions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/data_line.h"
#include "support/fixture.h"
#include "support/swept_read.h"

namespace pullfile::test {
namespace {

std::string Tone() { return FixturePath("swept/tone_sweep.txt"); }

// The fixture's lines that the tests change.
constexpr std::size_t kUserLine = 5, kLsnaLine = 8, kCountLine = 9, kDataLine = 12;

void ExpectNoWaveData(const ToneSweepData& data) {
  for (int k = 0; k < PULLFILE_SWEEP_POINTS; ++k) {
    EXPECT_EQ(data.points[k].lsna.waves, nullptr) << "point " << k;
  }
}

TEST(ToneSweep, ReadsEveryFieldOfTheFixture) {
  ToneRead read(Tone());
  ASSERT_EQ(read.result, 0) << read.message();
  EXPECT_EQ(read.message(), "");
  const ToneSweepData& d = *read;
  EXPECT_STREQ(d.label, "Two-tone DUT-5");
  EXPECT_STREQ(d.dateTime, " 07/04/2013 14:15");
  EXPECT_DOUBLE_EQ(d.frequency, 1.95);
  EXPECT_EQ(d.pointCount, 3);
  // Blanks before the first number are skipped; 'x' is no number.
  EXPECT_DOUBLE_EQ(d.toneSpacing[0], 0.5);
  EXPECT_EQ(d.toneSpacing[1], 0.0);
  EXPECT_DOUBLE_EQ(d.toneSpacing[2], 2.0);

  const ParameterCatalog& c = d.catalog;
  EXPECT_EQ(c.userCount, 1);
  EXPECT_STREQ(c.userEntries[0].name, "Pdc_total_su");  // cut to 12
  EXPECT_STREQ(c.userEntries[0].unit, "W");
  EXPECT_STREQ(c.userEntries[1].name, "");

  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE("point " + std::to_string(k));
    const MeasuredPoint& p = d.points[k];
    EXPECT_EQ(p.valid, 1);
    EXPECT_EQ(p.sourceGammaCount, k == 0 ? 1 : 0);
    EXPECT_EQ(p.loadGammaCount, k == 0 ? 1 : 0);
    EXPECT_DOUBLE_EQ(p.sourceGamma[0].im, 0.12);
    EXPECT_DOUBLE_EQ(p.loadGamma[0].re, 0.21);
    // The parser starts after the tone spacing token.
    EXPECT_DOUBLE_EQ(p.freq, 1.95);
    EXPECT_DOUBLE_EQ(p.pinAvail, FromDb(k));
    EXPECT_DOUBLE_EQ(p.pout, FromDb(10.0 + k));
    EXPECT_DOUBLE_EQ(p.user[0], 2.5 + 0.1 * k);
    EXPECT_EQ(p.toneSep, 0.0);  // the first column goes to toneSpacing only

    // One pair, no harmonics beyond the first entry, one sideband each way.
    const LsnaData& l = p.lsna;
    EXPECT_DOUBLE_EQ(l.frequency, 1.95);
    EXPECT_DOUBLE_EQ(l.realParam, 1.5);
    EXPECT_EQ(l.sidebandCount, 1);
    ASSERT_NE(l.waves, nullptr);
    EXPECT_DOUBLE_EQ(l.waves[0][0][1].re, k + 0.1);  // centre
    EXPECT_DOUBLE_EQ(l.waves[0][0][0].re, k + 0.2);  // lower
    EXPECT_DOUBLE_EQ(l.waves[0][0][2].re, k + 0.3);  // upper
    EXPECT_DOUBLE_EQ(l.waves[1][0][2].re, k + 0.6);
  }
  EXPECT_TRUE(IsCleared(d.points[3]));
  EXPECT_EQ(d.toneSpacing[3], 0.0);
}

TEST(ToneSweep, PointCountLine) {
  struct Case {
    const char* name;
    FixtureLines lines;
    int count;
  };
  std::vector<Case> cases;
  cases.push_back(
      {"without =", std::move(FixtureLines("tone_sweep.txt").Set(kCountLine, "Points 3")), 0});
  cases.push_back(
      {"'Points = 2'", std::move(FixtureLines("tone_sweep.txt").Set(kCountLine, "Points = 2")), 2});
  // Without an "LSNA data:" line the count is on the first line after the
  // user block.
  cases.push_back({"no LSNA line", std::move(FixtureLines("tone_sweep.txt").Remove(kLsnaLine)), 3});
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFile file(c.lines.Text());
    ToneRead read(file.path());
    ASSERT_EQ(read.result, 0) << read.message();
    EXPECT_EQ(read->pointCount, c.count);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(read->points[k].valid, k < c.count ? 1 : 0);
    if (c.count == 0) {
      // No point is stored, but the first keeps the "Gamma_dut" line.
      const MeasuredPoint& first = read->points[0];
      EXPECT_EQ(first.sourceGammaCount, 1);
      EXPECT_EQ(first.loadGammaCount, 1);
      EXPECT_DOUBLE_EQ(first.sourceGamma[0].re, 0.11);
      EXPECT_DOUBLE_EQ(first.loadGamma[0].im, 0.22);
      EXPECT_EQ(first.freq, 0.0);
      EXPECT_EQ(first.lsna.waves, nullptr);
      EXPECT_EQ(read->toneSpacing[0], 0.0);
    }
  }
}

TEST(ToneSweep, ADataLineOfMoreThan1000CharactersIsTwoDataLines) {
  std::string longLine = FixtureLines("tone_sweep.txt").Line(kDataLine);
  longLine.resize(1000, ' ');
  longLine += "7.5 1.9500 5.0000 15.0000 3.5000";
  TempFile file(FixtureLines("tone_sweep.txt").Set(kDataLine, longLine).Text());
  ToneRead read(file.path());
  ASSERT_EQ(read.result, 0) << read.message();
  EXPECT_DOUBLE_EQ(read->toneSpacing[0], 0.5);
  EXPECT_DOUBLE_EQ(read->toneSpacing[1], 7.5);
  EXPECT_DOUBLE_EQ(read->points[1].pout, FromDb(15.0));
  EXPECT_EQ(read->toneSpacing[2], 0.0);  // the line 'x ...'
}

TEST(ToneSweep, UserCountAfterTheFirstEquals) {
  // 'User 2' has no "=": no parameters under this reader's rule.
  {
    TempFile file(FixtureLines("tone_sweep.txt").Set(kUserLine, "User 2").Text());
    ToneRead read(file.path());
    ASSERT_EQ(read.result, 0) << read.message();
    EXPECT_EQ(read->catalog.userCount, 0);
  }
  for (const char* line : {"User params = 2", "User = 2"}) {
    SCOPED_TRACE(line);
    TempFile file(FixtureLines("tone_sweep.txt").Set(kUserLine, line).Text());
    ToneRead read(file.path());
    ASSERT_EQ(read.result, 0) << read.message();
    EXPECT_EQ(read->catalog.userCount, 2);
    EXPECT_EQ(read->catalog.userEntries[1].present, 1);
    EXPECT_STREQ(read->catalog.userEntries[1].name, "");  // one name given
    EXPECT_STREQ(read->catalog.userEntries[2].name, "");
  }
  // Without names every entry gets its default, the uncounted ones too.
  TempFile file(FixtureLines("tone_sweep.txt").Remove(kUserLine + 1).Text());
  ToneRead read(file.path());
  ASSERT_EQ(read.result, 0) << read.message();
  EXPECT_STREQ(read->catalog.userEntries[0].name, "User_1");
  EXPECT_STREQ(read->catalog.userEntries[24].name, "User_25");
  EXPECT_EQ(read->catalog.userEntries[24].present, 0);
}

TEST(ToneSweep, FailuresNameThePath) {
  const std::string missing = FixturePath("swept/no_such_file.txt");
  struct Case {
    const char* name;
    std::string text;
    std::string message;  // "%s" stands for the path
    int pointCount = 0;   // a count read before the failure stays
  };
  const std::string end = "Unexpected end of power vs tone spacing file <%s>";
  const std::vector<Case> cases = {
      {"title", "Power vs bias data file\n", "File <%s> is not a power vs tone spacing file"},
      {"102 points", FixtureLines("tone_sweep.txt").Set(kCountLine, "Points = 102").Text(),
       "Too many points in power vs tone spacing file <%s>: 102, at most 101"},
      {"negative points", FixtureLines("tone_sweep.txt").Set(kCountLine, "Points = -5").Text(),
       "Negative point count in power vs tone spacing file <%s>: -5"},
      {"26 user parameters", FixtureLines("tone_sweep.txt").Set(kUserLine, "User = 26").Text(),
       "Too many user parameters in power vs tone spacing file <%s>: 26, at most 25"},
      {"ends in the user block", FixtureLines("tone_sweep.txt").Keep(6).Text(), end},
      // The line after the "LSNA data:" line is the count line, never
      // the "Gamma_dut" line.
      {"Gamma_dut as the count line",
       FixtureLines("tone_sweep.txt").Remove(kCountLine).Keep(kCountLine).Text(), end},
      {"ends before the column header", FixtureLines("tone_sweep.txt").Keep(10).Text(), end, 3},
      {"wave data beyond what the file can hold",
       FixtureLines("tone_sweep.txt")
           .Set(kLsnaLine,
                "LSNA data: pairs = 30000 harmonics = 30000 sidebands = 30000 scale = 1.0")
           .Text(),
       "Not enough memory for the LSNA data", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFile file(c.text);
    ToneRead read(file.path());
    EXPECT_EQ(read.result, 1);
    const std::string expected = WithPath(c.message, file.path());
    EXPECT_EQ(read.message(), expected);
    EXPECT_EQ(read->pointCount, c.pointCount);
    ExpectNoWaveData(*read);
  }
  ToneRead empty("");
  EXPECT_EQ(empty.result, 1);
  EXPECT_EQ(empty.message(), "Filename not specified");
  ToneRead absent(missing);
  EXPECT_EQ(absent.result, 1);
  EXPECT_EQ(absent.message(), "Could not open power vs tone spacing file <" + missing + ">");
}

TEST(ToneSweep, EndOfFileInsideTheDataLinesAndWaveData) {
  struct Case {
    std::size_t keep;
    int supplied;
    int waveSections;  // of the first point that the file still holds
  };
  for (const Case& c :
       {Case{kDataLine, 1, 0}, Case{kDataLine + 2, 3, 0}, Case{kDataLine + 2 + 4, 3, 1}}) {
    SCOPED_TRACE("lines kept: " + std::to_string(c.keep));
    TempFile file(FixtureLines("tone_sweep.txt").Keep(c.keep).Text());
    ToneRead read(file.path());
    ASSERT_EQ(read.result, 0) << read.message();
    EXPECT_EQ(read->pointCount, 3);
    for (int k = 0; k < 3; ++k) {
      SCOPED_TRACE("point " + std::to_string(k));
      const MeasuredPoint& p = read->points[k];
      EXPECT_EQ(p.valid, k < c.supplied ? 1 : 0);
      // Wave arrays for the supplied points only, zero where the file
      // no longer holds their sections.
      EXPECT_EQ(p.lsna.waves != nullptr, k < c.supplied);
      if (k >= c.supplied) {
        EXPECT_TRUE(IsCleared(p));
        EXPECT_EQ(read->toneSpacing[k], 0.0);
      }
    }
    Complex*** waves = read->points[0].lsna.waves;
    EXPECT_DOUBLE_EQ(waves[0][0][1].re, c.waveSections >= 1 ? 0.1 : 0.0);
    EXPECT_EQ(waves[1][0][1].re, 0.0);
  }
}

TEST(ToneSweep, ReleasingTwiceFreesNothingTwice) {
  ToneRead read(Tone());
  ASSERT_EQ(read.result, 0);
  EXPECT_EQ(FreeToneSweepData(read.record.get()), 0);
  EXPECT_EQ(FreeToneSweepData(read.record.get()), 0);
  EXPECT_EQ(read->pointCount, 0);
  ExpectNoWaveData(*read);
  EXPECT_DOUBLE_EQ(read->toneSpacing[0], 0.5);  // nothing else changes
}

}  // namespace
}  // namespace pullfile::test
