// Power versus bias files, read through the exported functions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/data_line.h"
#include "core/memory.h"
#include "support/fixture.h"
#include "support/swept_read.h"

namespace pullfile::test {
namespace {

std::string Bias() { return FixturePath("swept/bias_sweep.txt"); }

// The fixture's lines that the tests change.
constexpr std::size_t kModeLine = 6, kListLine = 7, kUnitsLine = 14, kDataLine = 19;

void ExpectNoWaveData(const BiasSweepData& data) {
  for (int k = 0; k < PULLFILE_BIAS_POINTS; ++k) {
    EXPECT_EQ(data.points[k].lsna.waves, nullptr) << "point " << k;
  }
}

TEST(BiasSweep, ReadsEveryFieldOfTheFixture) {
  BiasRead read(Bias());
  ASSERT_EQ(read.result, 0) << read.message();
  EXPECT_EQ(read.message(), "");
  const BiasSweepData& d = *read;
  EXPECT_STREQ(d.label, "Bias sweep DUT-3");
  EXPECT_STREQ(d.dateTime, " 05/14/2011 10:00");
  EXPECT_DOUBLE_EQ(d.frequency, 0.9);
  EXPECT_EQ(d.biasMode, 2);
  EXPECT_DOUBLE_EQ(d.biasSetting, 3.3);
  EXPECT_EQ(d.sweptBias, 2);
  EXPECT_EQ(d.pointCount, 3);
  EXPECT_DOUBLE_EQ(d.biasValues[0], 100.0);
  EXPECT_DOUBLE_EQ(d.biasValues[2], 300.0);
  EXPECT_EQ(d.biasValues[3], 0.0);

  const ParameterCatalog& c = d.catalog;
  EXPECT_EQ(c.userCount, 2);
  EXPECT_STREQ(c.userEntries[0].name, "Vg");
  EXPECT_STREQ(c.userEntries[1].unit, "mA");
  EXPECT_STREQ(c.userEntries[2].name, "");  // names given: no defaults

  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE("point " + std::to_string(k));
    const MeasuredPoint& p = d.points[k];
    EXPECT_EQ(p.valid, 1);
    // Only the first point carries the counts; all carry the values of
    // the second "Gamma_dut" line (the one right after the user block is
    // never looked at).
    EXPECT_EQ(p.sourceGammaCount, k == 0 ? 3 : 0);
    EXPECT_EQ(p.loadGammaCount, k == 0 ? 1 : 0);
    EXPECT_DOUBLE_EQ(p.sourceGamma[0].re, 0.11);
    EXPECT_DOUBLE_EQ(p.sourceGamma[2].im, 0.42);
    EXPECT_DOUBLE_EQ(p.loadGamma[0].re, 0.21);
    EXPECT_DOUBLE_EQ(p.pout, FromDb(20.0 + k));
    EXPECT_DOUBLE_EQ(p.user[1], 100.0 * (k + 1));
  }
  EXPECT_TRUE(IsCleared(d.points[3]));
  ExpectNoWaveData(d);
}

TEST(BiasSweep, BiasModeSettingAndSweptBias) {
  struct Case {
    const char* modeLine;
    const char* listLine;
    int mode;
    double setting;
    int swept;
  };
  const std::vector<Case> cases = {
      {"Bias mode = 4", "Swept I_out, 3", 4, 0.0, 0},
      {"Bias mode = 4 = 2.5", "Swept I_out, 3", 4, 0.0, 0},
      {"Bias mode = 1 = 0.25", "Swept v_out, 3", 1, 0.25, 0},
      {"Bias mode = 1 = 0.25", "Swept I_out, 3", 1, 0.25, 1},
      {"Bias mode = 3 = 0.25", "Swept V_in, 3", 3, 0.25, 3},
      {"Bias mode = 7 = 0.25", "Swept I_out, 3", 7, 0.25, 0},
      {"BIAS MODE = 2 = 1.5e1", "Swept I_out, 3", 2, 15.0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.modeLine) + " / " + c.listLine);
    TempFile file(FixtureLines("bias_sweep.txt")
                      .Set(kModeLine, c.modeLine)
                      .Set(kListLine, c.listLine)
                      .Text());
    BiasRead read(file.path());
    ASSERT_EQ(read.result, 0) << read.message();
    EXPECT_EQ(read->biasMode, c.mode);
    EXPECT_DOUBLE_EQ(read->biasSetting, c.setting);
    EXPECT_EQ(read->sweptBias, c.swept);
    EXPECT_EQ(read->pointCount, 3);
  }
}

// 'User params = n' or 'User n'; without a names line all 25 entries
// take their default names, the uncounted ones with present 0.
TEST(BiasSweep, UserCountRuleAndDefaultNames) {
  struct Case {
    const char* countLine;
    int count;
  };
  for (const Case& c : {Case{"User 2", 2}, Case{"User = 2", 0}, Case{"User params = 1", 1}}) {
    SCOPED_TRACE(c.countLine);
    TempFile file(FixtureLines("bias_sweep.txt").Set(12, c.countLine).Remove(13).Text());
    BiasRead read(file.path());
    ASSERT_EQ(read.result, 0) << read.message();
    const ParameterCatalog& catalog = read->catalog;
    EXPECT_EQ(catalog.userCount, c.count);
    EXPECT_STREQ(catalog.userEntries[0].name, "User_1");
    EXPECT_STREQ(catalog.userEntries[24].name, "User_25");
    EXPECT_EQ(catalog.userEntries[0].present, c.count > 0 ? 1 : 0);
    EXPECT_EQ(catalog.userEntries[24].present, 0);
  }
}

TEST(BiasSweep, FrequencyAndBiasValueLines) {
  {
    TempFile file(FixtureLines("bias_sweep.txt").Set(4, "Frequency: 0.9").Text());
    BiasRead read(file.path());
    ASSERT_EQ(read.result, 0) << read.message();
    EXPECT_EQ(read->frequency, 0.0);  // the colon stops the conversion
  }
  {
    // Lines before the bias mode line are free; a value line without a
    // number leaves its value 0.
    TempFile file(FixtureLines("bias_sweep.txt")
                      .Insert(kModeLine, "Bias settings follow")
                      .Set(11, "  (missing)")
                      .Text());
    BiasRead read(file.path());
    ASSERT_EQ(read.result, 0) << read.message();
    EXPECT_DOUBLE_EQ(read->biasValues[0], 100.0);
    EXPECT_EQ(read->biasValues[1], 0.0);
    EXPECT_DOUBLE_EQ(read->biasValues[2], 300.0);
  }
}

// The bias list line, its heading and the bias values are read in pieces
// of at most 499 characters, the lines before them in pieces of 1000.
TEST(BiasSweep, BiasLinesAreReadInPiecesOf499Characters) {
  const std::string pad(600, ' ');
  {
    TempFile file(
        FixtureLines("bias_sweep.txt").Set(kModeLine, "Bias mode" + pad + "= 2 = 3.3").Text());
    BiasRead read(file.path());
    ASSERT_EQ(read.result, 0) << read.message();
    EXPECT_EQ(read->biasMode, 2);
    EXPECT_DOUBLE_EQ(read->biasSetting, 3.3);
  }
  {
    // The rest of the first value line is taken as the second value line.
    TempFile file(FixtureLines("bias_sweep.txt").Set(9, "100.0" + pad).Text());
    BiasRead read(file.path());
    EXPECT_DOUBLE_EQ(read->biasValues[0], 100.0);
    EXPECT_EQ(read->biasValues[1], 0.0);
    EXPECT_DOUBLE_EQ(read->biasValues[2], 200.0);
  }
  {
    TempFile file(
        FixtureLines("bias_sweep.txt").Set(kListLine, "Swept I_out" + pad + ", 3").Text());
    BiasRead read(file.path());
    EXPECT_EQ(read.result, 1);
    EXPECT_EQ(read.message(),
              "Error reading power vs bias data file <" + std::string(file.path()) + ">");
  }
}

TEST(BiasSweep, FailuresNameThePathAndStoreNoPoints) {
  const std::string missing = FixturePath("swept/no_such_file.txt");
  struct Case {
    const char* name;
    std::string text;
    std::string message;  // "%s" stands for the path
    int mode = 0;         // biasMode kept from before the failure
  };
  const std::string readError = "Error reading power vs bias data file <%s>";
  const std::string end = "Unexpected end of power vs bias file <%s>";
  const std::vector<Case> cases = {
      {"title", "Swept Power data file\n", "File <%s> is not a power vs bias file"},
      {"no = on the mode line", FixtureLines("bias_sweep.txt").Set(kModeLine, "Bias mode 4").Text(),
       readError},
      {"no second =", FixtureLines("bias_sweep.txt").Set(kModeLine, "Bias mode = 2").Text(),
       readError, 2},
      {"no , on the list line",
       FixtureLines("bias_sweep.txt").Set(kListLine, "Swept I_out 3").Text(), readError, 2},
      {"52 points", FixtureLines("bias_sweep.txt").Set(kListLine, "Swept I_out, 52").Text(),
       "Too many points in power vs bias file <%s>: 52, at most 51", 2},
      {"negative points", FixtureLines("bias_sweep.txt").Set(kListLine, "Swept I_out, -1").Text(),
       "Negative point count in power vs bias file <%s>: -1", 2},
      {"26 user parameters", FixtureLines("bias_sweep.txt").Set(12, "User params = 26").Text(),
       "Too many user parameters in power vs bias file <%s>: 26, at most 25", 2},
      {"ends before the bias mode", FixtureLines("bias_sweep.txt").Keep(5).Text(), end},
      {"ends in the bias values", FixtureLines("bias_sweep.txt").Keep(9).Text(), end, 2},
      {"ends before Gamma_dut", FixtureLines("bias_sweep.txt").Keep(16).Text(), end, 2},
      {"Gamma_dut only right after the user block", FixtureLines("bias_sweep.txt").Keep(15).Text(),
       end, 2},
      {"ends before the column header", FixtureLines("bias_sweep.txt").Keep(17).Text(), end, 2},
      {"wave data beyond what the file can hold",
       FixtureLines("bias_sweep.txt")
           .Insert(kUnitsLine + 1,
                   "LSNA data: pairs = 30000 harmonics = 30000 sidebands = 30000 scale = 1.0")
           .Text(),
       "Not enough memory for the LSNA data", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFile file(c.text);
    BiasRead read(file.path());
    EXPECT_EQ(read.result, 1);
    const std::string expected = WithPath(c.message, file.path());
    EXPECT_EQ(read.message(), expected);
    EXPECT_EQ(read->pointCount, 0);
    EXPECT_EQ(read->biasMode, c.mode);
    ExpectNoWaveData(*read);
  }
  BiasRead empty("");
  EXPECT_EQ(empty.result, 1);
  EXPECT_EQ(empty.message(), "Filename not specified");
  BiasRead absent(missing);
  EXPECT_EQ(absent.result, 1);
  EXPECT_EQ(absent.message(), "Could not open power vs bias file <" + missing + ">");
}

TEST(BiasSweep, KeepsTheSweptBiasWhenTheListLineLacksItsComma) {
  TempFile file(FixtureLines("bias_sweep.txt").Set(kListLine, "Swept I_out 3").Text());
  BiasRead read(file.path());
  EXPECT_EQ(read.result, 1);
  EXPECT_EQ(read->sweptBias, 2);
  EXPECT_DOUBLE_EQ(read->biasSetting, 3.3);
}

TEST(BiasSweep, WaveDataAfterTheDataLines) {
  // With an "LSNA data:" line, the line after it is never the
  // "Gamma_dut" line; the fixture's decoy now stands there.
  FixtureLines lines("bias_sweep.txt");
  lines.Insert(kUnitsLine + 1, "LSNA data: pairs = 1 harmonics = 0 sidebands = 0 scale = 0.5");
  std::string text = lines.Text();
  for (int k = 0; k < 3; ++k) {
    text += "LSNA data a1\nh0: " + std::to_string(k) + ".5000 0.2500\n";
    text += "LSNA data b1\nh0: " + std::to_string(k) + ".7500 0.1250\n";
  }
  TempFile file(text);
  BiasRead read(file.path());
  ASSERT_EQ(read.result, 0) << read.message();
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE("point " + std::to_string(k));
    const LsnaData& l = read->points[k].lsna;
    EXPECT_DOUBLE_EQ(l.frequency, 0.9);
    EXPECT_DOUBLE_EQ(l.realParam, 0.5);
    ASSERT_NE(l.waves, nullptr);
    EXPECT_DOUBLE_EQ(l.waves[0][0][0].re, k + 0.5);
    EXPECT_DOUBLE_EQ(l.waves[1][0][0].im, 0.125);
    EXPECT_DOUBLE_EQ(read->points[k].sourceGamma[0].re, 0.11);
  }
  EXPECT_EQ(FreeBiasSweepData(read.record.get()), 0);
  EXPECT_EQ(FreeBiasSweepData(read.record.get()), 0);
  EXPECT_EQ(read->pointCount, 0);
  ExpectNoWaveData(*read);
}

// No bias value announced: no point is stored, but the first point keeps
// what the "Gamma_dut" line put there, counts included.
// Wave data that the file's budget allows for the first point only: the
// read fails with no points counted, yet the first point keeps its arrays
// until the release, which frees all 51 points whatever the count.
TEST(BiasSweep, WaveDataThatRunsOutAfterTheFirstPoint) {
  // Two waves of one entry of 2 s + 1 values take about 64 s bytes.
  const auto sidebands = AllocationBudget::kSlack * 6 / 10 / 64;
  TempFile file(FixtureLines("bias_sweep.txt")
                    .Insert(kUnitsLine + 1, "LSNA data: pairs = 1 harmonics = 0 sidebands = " +
                                                std::to_string(sidebands) + " scale = 1.0")
                    .Text());
  BiasRead read(file.path());
  EXPECT_EQ(read.result, 1);
  EXPECT_EQ(read.message(), "Not enough memory for the LSNA data");
  EXPECT_EQ(read->pointCount, 0);
  EXPECT_NE(read->points[0].lsna.waves, nullptr);
  EXPECT_EQ(read->points[1].lsna.waves, nullptr);
  EXPECT_EQ(read->points[2].lsna.pairCount, 0);
  EXPECT_EQ(FreeBiasSweepData(read.record.get()), 0);
  ExpectNoWaveData(*read);
}

TEST(BiasSweep, ACountOfZeroKeepsTheCoefficientsInTheFirstPoint) {
  TempFile file(FixtureLines("bias_sweep.txt")
                    .Set(kListLine, "Swept I_out, 0")
                    .Remove(11)
                    .Remove(10)
                    .Remove(9)
                    .Text());
  BiasRead read(file.path());
  ASSERT_EQ(read.result, 0) << read.message();
  EXPECT_EQ(read->pointCount, 0);
  EXPECT_EQ(read->catalog.userCount, 2);
  const MeasuredPoint& first = read->points[0];
  EXPECT_EQ(first.valid, 0);
  EXPECT_EQ(first.sourceGammaCount, 3);
  EXPECT_EQ(first.loadGammaCount, 1);
  EXPECT_DOUBLE_EQ(first.sourceGamma[0].re, 0.11);
  EXPECT_DOUBLE_EQ(first.sourceGamma[2].im, 0.42);
  EXPECT_DOUBLE_EQ(first.loadGamma[0].im, 0.22);
  EXPECT_EQ(first.pout, 0.0);  // no data line was parsed
  EXPECT_EQ(read->biasValues[0], 0.0);
  EXPECT_TRUE(IsCleared(read->points[1]));
}

TEST(BiasSweep, EndOfFileInsideTheDataLines) {
  for (std::size_t keep : {kDataLine - 1, kDataLine, kDataLine + 2}) {
    SCOPED_TRACE("lines kept: " + std::to_string(keep));
    TempFile file(FixtureLines("bias_sweep.txt").Keep(keep).Text());
    BiasRead read(file.path());
    ASSERT_EQ(read.result, 0) << read.message();
    EXPECT_EQ(read->pointCount, 3);
    const int supplied = keep == kDataLine - 1 ? 0 : 1 + (keep == kDataLine + 2);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(read->points[k].valid, k < supplied ? 1 : 0) << "point " << k;
      if (k >= supplied) {
        EXPECT_TRUE(IsCleared(read->points[k])) << "point " << k;
      }
    }
  }
}

}  // namespace
}  // namespace pullfile::test
