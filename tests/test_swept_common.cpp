// The header blocks that the three swept readers share, each fed from a
// small file of its own.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/catalog.h"
#include "core/data_line.h"
#include "core/header_map.h"
#include "support/fixture.h"
#include "support/swept_read.h"
#include "swept/common.h"

namespace pullfile::swept {
namespace {

using test::TempFile;

// An open file whose first line is current, and the catalogs of a call.
struct Block {
  // Members are built in the order they are declared, so file exists and error is zeroed before in
  // is built from them; keep them above it. Open and Next leave the first line current, which is
  // where the block readers start. A constructor cannot use gtest's ASSERT macros, hence EXPECT.
  explicit Block(const std::string& text)
      : file(text), in(InputSource{file.path()}, SweptWording("test file"), error, kLineLimit) {
    BuildParameterCatalog(&fresh);
    std::memset(static_cast<void*>(&catalog), 0, sizeof catalog);
    EXPECT_TRUE(in.Open());
    EXPECT_TRUE(in.Next());
  }
  TempFile file;
  char error[PULLFILE_ERROR_TEXT_SIZE] = {};
  LineInput in;
  // fresh supplies the default entries; catalog is the one the readers fill, and it starts as zero
  // bytes so that untouched text reads as "".
  ParameterCatalog fresh;
  ParameterCatalog catalog;
};

struct UserCase {
  const char* text;
  CountRule rule;
  DefaultNames defaults;
  int count;
  std::vector<std::string> names;  // of entries 0, 1, 2, ...
  std::vector<std::string> units;
  const char* nextLine;  // current line after the block
};

TEST(SweptUserBlock, CountRulesNamesAndUnits) {
  // kWord takes the number right after "User", so "User params = 2" gives 0 yet is still consumed.
  // kParamsOrWord reads 2 from that line and from "User 2"; kEquals reads it from "User = 2" too.
  // A negative or non-numeric count becomes 0.
  const auto word = CountRule::kWord, either = CountRule::kParamsOrWord,
             equals = CountRule::kEquals;
  // kCounted stops at the count, while kAll goes on past it: "User = 2" still gives "User_3". A
  // names line overrides the counted defaults even when it is too short, so "User 3" with names a
  // and b leaves entry 2 blank.
  const auto counted = DefaultNames::kCounted, all = DefaultNames::kAll;
  // Surplus names are dropped: with a count of 2, c of "a b c" is not stored. Units are cut to 12
  // characters. When a names line is taken as the count line, a units line after it is consumed as
  // well.
  const std::vector<UserCase> cases = {
      {"User 3\nUser names: a b\nUser units: V\nnext\n",
       word,
       counted,
       3,
       {"a", "b", "", ""},
       {"V", "", "", ""},
       "next"},
      {"User params = 2\nnext\n", word, counted, 0, {"", ""}, {""}, "next"},
      {"User params = 2\nnext\n", either, counted, 2, {"User_1", "User_2", ""}, {""}, "next"},
      {"User 2\nnext\n", either, counted, 2, {"User_1", "User_2", ""}, {""}, "next"},
      {"User = 2\nnext\n", equals, all, 2, {"User_1", "User_2", "User_3"}, {""}, "next"},
      {"User params = 2\nnext\n", equals, all, 2, {"User_1", "User_2"}, {""}, "next"},
      {"User -2\nnext\n", word, counted, 0, {""}, {""}, "next"},
      {"User none\nnext\n", word, counted, 0, {""}, {""}, "next"},
      // A names line without a count line is taken as the count line.
      {"User names: a b\nnext\n", word, counted, 0, {"", ""}, {""}, "next"},
      {"User names: a b\nUser units: V\nnext\n",
       either,
       all,
       0,
       {"User_1", "User_2"},
       {""},
       "next"},
      {"Frequency 1.9\n", word, counted, 0, {""}, {""}, "Frequency 1.9"},
      {"User 2\nUser names: a b c\nUser units: Volt_per_metre_x mA\nnext\n",
       word,
       counted,
       2,
       {"a", "b", ""},
       {"Volt_per_met", "mA", ""},
       "next"},
      {"User 2\nUser names:\nnext\n", word, counted, 2, {"", ""}, {""}, "next"},
  };
  for (const UserCase& c : cases) {
    SCOPED_TRACE(c.text);
    Block b(c.text);
    ASSERT_TRUE(ReadUserParameters(b.in, b.fresh, b.catalog, c.rule, c.defaults));
    EXPECT_EQ(b.catalog.userCount, c.count);
    for (std::size_t i = 0; i < c.names.size(); ++i) {
      EXPECT_EQ(b.catalog.userEntries[i].name, c.names[i]) << "entry " << i;
    }
    for (std::size_t i = 0; i < c.units.size(); ++i) {
      EXPECT_EQ(b.catalog.userEntries[i].unit, c.units[i]) << "entry " << i;
    }
    for (int i = 0; i < PULLFILE_USER_PARAMETERS; ++i) {
      EXPECT_EQ(b.catalog.userEntries[i].present, i < c.count ? 1 : 0) << "entry " << i;
    }
    // text() keeps the line feed. The reader must stop on the first line after the block, and for
    // "Frequency 1.9", which is no user line, it must not have moved.
    EXPECT_EQ(std::string(b.in.text()), std::string(c.nextLine) + "\n");
  }
}

// Names are numbered from 1, so index 24 holds "User_25". Having a default name does not make an
// entry present: the count here is 2.
TEST(SweptUserBlock, AllDefaultNamesReachTheLastEntry) {
  Block b("User = 2\nnext\n");
  ASSERT_TRUE(ReadUserParameters(b.in, b.fresh, b.catalog, CountRule::kEquals, DefaultNames::kAll));
  EXPECT_STREQ(b.catalog.userEntries[24].name, "User_25");
  EXPECT_EQ(b.catalog.userEntries[24].present, 0);
  EXPECT_EQ(b.catalog.userEntries[0].isComplex, b.fresh.userEntries[0].isComplex);
}

// 26 fails on the count itself, and the message quotes it. 25 passes that check but still fails,
// because a line has to follow the block to become current.
TEST(SweptUserBlock, MoreThan25AreRefusedAndTheEndOfFileStops) {
  {
    Block b("User 26\nnext\n");
    EXPECT_FALSE(
        ReadUserParameters(b.in, b.fresh, b.catalog, CountRule::kWord, DefaultNames::kCounted));
    EXPECT_EQ(std::string(b.error), "Too many user parameters in test file <" +
                                        std::string(b.file.path()) + ">: 26, at most 25");
  }
  {
    Block b("User 25\n");
    EXPECT_FALSE(
        ReadUserParameters(b.in, b.fresh, b.catalog, CountRule::kWord, DefaultNames::kCounted));
    EXPECT_EQ(std::string(b.error),
              "Unexpected end of test file <" + std::string(b.file.path()) + ">");
  }
}

// A count is the highest harmonic named, not the number of pairs: Source with Source_3rd gives 3,
// and element 1 stays 0.
struct GammaCase {
  const char* line;
  int sourceCount, loadCount;
  std::vector<Complex> source, load;  // leading elements; the rest are 0
};

// "Source(" with the bracket attached is not recognised, while "Source," is. A comma inside a pair
// cuts it short, so (0.1, 0.2) gives 0.1 and 0. A name without a pair still raises the count: the
// trailing Source gives 1 with a zero value.
TEST(SweptDutGamma, NamedCoefficientsAndTheirCounts) {
  const std::vector<GammaCase> cases = {
      {"Gamma_dut: Source (0.11 0.12) Load (0.21 0.22) Load_2nd (0.31 0.32) Source_3rd "
       "(0.41 0.42)",
       3,
       2,
       {{0.11, 0.12}, {0, 0}, {0.41, 0.42}},
       {{0.21, 0.22}, {0.31, 0.32}}},
      {"Gamma_dut: Load_2nd (0.1 0.2)", 0, 2, {}, {{0, 0}, {0.1, 0.2}}},
      {"Gamma_dut: Source(0.1 0.2)", 0, 0, {}, {}},
      {"Gamma_dut: Source, (0.1 0.2)", 1, 0, {{0.1, 0.2}}, {}},
      {"Gamma_dut: Source (0.1, 0.2)", 1, 0, {{0.1, 0}}, {}},
      {"Gamma_dut: Load_10th (0.5 0.6) Source",
       1,
       10,
       {},
       {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0.5, 0.6}}},
      {"GAMMA_DUT LOAD (0.7 0.8)", 0, 1, {}, {{0.7, 0.8}}},
  };
  for (const GammaCase& c : cases) {
    SCOPED_TRACE(c.line);
    // The current line is not looked at, the first one after it is.
    Block b(std::string(c.line) + "\n! note\n" + c.line + "\n");
    MeasuredPoint first{};
    first.sourceGamma[5] = Complex{9.0, 9.0};  // every element is set anew
    ASSERT_TRUE(ReadDutGamma(b.in, first));
    EXPECT_EQ(first.sourceGammaCount, c.sourceCount);
    EXPECT_EQ(first.loadGammaCount, c.loadCount);
    for (int h = 0; h < PULLFILE_GAMMA_HARMONICS; ++h) {
      const Complex s = h < int(c.source.size()) ? c.source[h] : Complex{0, 0};
      const Complex l = h < int(c.load.size()) ? c.load[h] : Complex{0, 0};
      EXPECT_DOUBLE_EQ(first.sourceGamma[h].re, s.re) << "harmonic " << h;
      EXPECT_DOUBLE_EQ(first.sourceGamma[h].im, s.im) << "harmonic " << h;
      EXPECT_DOUBLE_EQ(first.loadGamma[h].re, l.re) << "harmonic " << h;
      EXPECT_DOUBLE_EQ(first.loadGamma[h].im, l.im) << "harmonic " << h;
    }
  }
}

// The coefficients stand on the line that is already current, so the search starts below them,
// meets a comment and runs out of lines.
TEST(SweptDutGamma, TheSearchEndsAtTheEndOfTheFile) {
  Block b("Gamma_dut: Source (0.1 0.2)\n! no coefficients below\n");
  MeasuredPoint first{};
  EXPECT_FALSE(ReadDutGamma(b.in, first));
  EXPECT_EQ(first.sourceGammaCount, 0);
  EXPECT_EQ(std::string(b.error),
            "Unexpected end of test file <" + std::string(b.file.path()) + ">");
}

// Later points take the first point's coefficients as its own data line
// left them: a 2nd harmonic load coefficient parsed there travels on to a
// later point whose line lacks it, except under the rule that copies the
// fundamentals only, after parsing.
TEST(SweptPoints, WhatLaterPointsTakeFromTheFirst) {
  struct Case {
    GammaRule rule;
    Complex load2nd, source4th, load;  // of the second point
    int sourceCount;
  };
  // The rules agree on the fundamental load value and differ in the rest: kFundamentalsAfter
  // leaves the higher harmonics at 0, kAllValues copies them without the source count, and
  // kAllWithCounts copies the count of 4 too.
  const std::vector<Case> cases = {
      {GammaRule::kFundamentalsAfter, {0, 0}, {0, 0}, {0.3, 0.4}, 0},
      {GammaRule::kAllWithCounts, {0.5, 0}, {0.7, 0.8}, {0.3, 0.4}, 4},
      {GammaRule::kAllValues, {0.5, 0}, {0.7, 0.8}, {0.3, 0.4}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.rule));
    // The second data line stops before the magnitude and phase values.
    Block b("header\n2.1400 0.0000 10.0000 0.5000 0.0000\n! note\n2.1400 1.0000 11.0000\n");
    // The header must be mapped first, since ReadSweepPoints places values by this map and
    // catalog. The Gamma_ld_2nd_mag column takes two values, magnitude 0.5000 and phase 0.0000,
    // which become 0.5 and 0.
    ColumnMap map{};
    MapColumnHeader(b.fresh, "Freq Pin_avail_dBm Pout_dBm Gamma_ld_2nd_mag", &b.catalog, &map);
    // One element more than the two points asked for, so a write past the limit shows in
    // points[2].
    MeasuredPoint points[3] = {};
    points[0].loadGamma[0] = Complex{0.3, 0.4};
    points[0].loadGamma[1] = Complex{0.9, 0.9};  // replaced by the first line
    points[0].sourceGamma[3] = Complex{0.7, 0.8};
    points[0].sourceGammaCount = 4;
    ASSERT_EQ(ReadSweepPoints(b.in, b.catalog, map, points, 2, c.rule), 2);
    EXPECT_DOUBLE_EQ(points[0].loadGamma[1].re, 0.5);
    const MeasuredPoint& second = points[1];
    EXPECT_EQ(second.valid, 1);
    EXPECT_DOUBLE_EQ(second.pout, FromDb(11.0));
    EXPECT_DOUBLE_EQ(second.loadGamma[1].re, c.load2nd.re);
    EXPECT_DOUBLE_EQ(second.loadGamma[1].im, c.load2nd.im);
    EXPECT_DOUBLE_EQ(second.sourceGamma[3].re, c.source4th.re);
    EXPECT_DOUBLE_EQ(second.sourceGamma[3].im, c.source4th.im);
    EXPECT_DOUBLE_EQ(second.loadGamma[0].re, c.load.re);
    EXPECT_DOUBLE_EQ(second.loadGamma[0].im, c.load.im);
    EXPECT_EQ(second.sourceGammaCount, c.sourceCount);
    EXPECT_EQ(second.loadGammaCount, 0);
    EXPECT_TRUE(test::IsCleared(points[2]));
  }
}

// A comment line is known by its first byte alone: "!" or NUL.  A line
// that begins with a blank is a data line, even an empty-looking one.
TEST(SweptPoints, CommentLinesAreKnownByTheirFirstByte) {
  using namespace std::string_literals;
  // The s suffix keeps the length of each literal; as a plain C string the text would end at the
  // NUL. After the current header, two lines are skipped and two become points.
  Block b("header\n!one\n"s + "\0 nul\n"s + " ! note\n2.5000 1.0000 3.0000\n");
  ColumnMap map{};
  MapColumnHeader(b.fresh, "Freq Pin_avail_dBm Pout_dBm", &b.catalog, &map);
  MeasuredPoint points[2] = {};
  ASSERT_EQ(ReadSweepPoints(b.in, b.catalog, map, points, 2, GammaRule::kAllValues), 2);
  EXPECT_EQ(points[0].valid, 1);
  EXPECT_EQ(points[0].freq, 0.0);  // ' ! note' holds no number
  EXPECT_DOUBLE_EQ(points[1].freq, 2.5);
  EXPECT_DOUBLE_EQ(points[1].pout, FromDb(3.0));
}

TEST(SweptHeadLines, LabelDateAndFrequency) {
  // skip counts from the start of the keyword: 10 passes "Date/time:" and 5 passes "time:". The
  // blank after the colon stays in the date.
  struct DateCase {
    const char* line;
    const char* keyword;
    std::size_t skip;
    const char* date;
  };
  const std::vector<DateCase> dates = {
      {"Date/time: 05/14/2011 10:00\n", "Date/time", 10, " 05/14/2011 10:00"},
      {"Date/time: 05/14/2011 10:00\n", "time", 5, " 05/14/2011 10:00"},
      {"Date and time: 05/14/2011 10:00\n", "time", 5, " 05/14/2011 10:00"},
      {"DATE/TIME:\n", "Date/time", 10, ""},
      {"Date/time\n", "Date/time", 10, ""},
      {"Measured 05/14/2011\n", "Date/time", 10, ""},
      {"time: 0123456789012345678901234567890123456789\n", "time", 5,
       " 0123456789012345678901234567890123"},
  };
  for (const DateCase& c : dates) {
    SCOPED_TRACE(c.line);
    char date[36];
    // The filler holds no NUL, so a line without the keyword passes only if ReadDateLine writes an
    // empty string itself.
    std::memset(date, 'x', sizeof date);
    ReadDateLine(c.line, c.keyword, c.skip, date);
    EXPECT_STREQ(date, c.date);
  }

  struct FrequencyCase {
    const char* line;
    double frequency;
  };
  // A value of -1.0 means the variable was left alone, as for "Frequency:" and "Freq". Case is
  // ignored, the word may stand later in the line, and "2,1" is read up to the comma as 2.0.
  const std::vector<FrequencyCase> frequencies = {
      {"Frequency 0.9 GHz\n", 0.9}, {"Frequency: 0.9\n", -1.0},      {"frequency   1.95\n", 1.95},
      {"Freq 0.9\n", -1.0},         {"Center Frequency 2,1\n", 2.0},
  };
  for (const FrequencyCase& c : frequencies) {
    SCOPED_TRACE(c.line);
    double frequency = -1.0;
    ReadFrequencyWord(c.line, &frequency);
    EXPECT_DOUBLE_EQ(frequency, c.frequency);
  }

  const std::string longLabel = "! " + std::string(80, 'L');
  struct LabelCase {
    std::string line;
    std::string label;
  };
  // The label starts at the third character, whatever the first two are, so "ab" gives an empty
  // one. Of the 80 letters 72 fit beside the final NUL. The length 9 keeps the text behind the NUL
  // in the line.
  const std::vector<LabelCase> labels = {
      {"! Device 7", "Device 7"},
      {"!", ""},
      {"ab", ""},
      {longLabel, std::string(72, 'L')},
      // A NUL byte ends the line's text: this line is one character long.
      {std::string("!\0 hidden", 9), ""}};
  for (const LabelCase& c : labels) {
    SCOPED_TRACE(c.line);
    // "title" is there to be the current line; ReadLabelLine moves to the next one before it
    // reads.
    Block b("title\n" + c.line + "\n");
    char label[73] = {};
    ASSERT_TRUE(ReadLabelLine(b.in, label));
    EXPECT_EQ(std::string(label), c.label);
  }
}

}  // namespace
}  // namespace pullfile::swept
