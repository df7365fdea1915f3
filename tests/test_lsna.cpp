// Wave spectra of a large-signal network analyser: allocation of the three
// levels of arrays, reading of the wave sections and release.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/lsna.h"
#include "support/fixture.h"

namespace pullfile {
namespace {

using test::TempFile;

LsnaData Announced(int16_t pairs, int16_t harmonics, int16_t sidebands) {
  LsnaData lsna{};
  lsna.frequency = 2.5;
  lsna.realParam = 1.5;
  lsna.pairCount = pairs;
  lsna.harmonicCount = harmonics;
  lsna.sidebandCount = sidebands;
  return lsna;
}

// Allocates, reads the file and hands back the status of the read; the
// caller releases.
int16_t AllocAndRead(const std::string& text, LsnaData* lsna, std::string* nextLine = nullptr) {
  AllocationBudget budget(1 << 20);
  EXPECT_TRUE(AllocLsnaData(lsna, budget));
  TempFile file(text);
  TextFile in;
  EXPECT_TRUE(in.Open(file.path()));
  const int16_t status = ReadLsnaData(in, lsna);
  if (nextLine != nullptr) {
    LineBuffer line;
    *nextLine = in.ReadLine(line, 4096) ? line.c_str() : "<end>";
  }
  return status;
}

void ExpectValue(const Complex& c, double re, double im, const char* where) {
  EXPECT_EQ(c.re, re) << where;
  EXPECT_EQ(c.im, im) << where;
}

TEST(Lsna, NoPairsAllocatesAndReadsNothing) {
  LsnaData lsna = Announced(0, 3, 1);
  std::string next;
  EXPECT_EQ(AllocAndRead("LSNA data a1\nc: 1.0 2.0 \n", &lsna, &next), 0);
  EXPECT_EQ(lsna.waves, nullptr);
  EXPECT_EQ(next, "LSNA data a1\n");  // no line was read
  FreeLsnaData(&lsna);
  EXPECT_EQ(lsna.harmonicCount, 0);
  EXPECT_EQ(lsna.sidebandCount, 0);
  EXPECT_EQ(lsna.frequency, 2.5);  // left as they were
  EXPECT_EQ(lsna.realParam, 1.5);
}

TEST(Lsna, SidebandsLandAroundTheCentre) {
  const std::string text =
      "! comment before the first heading\n"
      "LSNA data a1\n"
      "h0 centre: 1.0 2.0 \n"
      "h0 lower: 3.0 4.0 5.0 6.0 \n"
      "h0 upper: 7.0 8.0 9.0 10.0 \n"
      "h1 centre: 11.0 12.0 \n"
      "h1 lower: 13.0 14.0 15.0 16.0 \n"
      "h1 upper: 17.0 18.0 19.0 20.0 \n"
      "lsna DATA b1\n"
      "c: 21.0 22.0 \n"
      "l: 23.0 24.0 25.0 26.0 \n"
      "u: 27.0 28.0 29.0 30.0 \n"
      "c: 31.0 32.0 \n"
      "l: 33.0 34.0 35.0 36.0 \n"
      "u: 37.0 38.0 39.0 40.0 \n"
      "after\n";
  LsnaData lsna = Announced(1, 1, 2);
  std::string next;
  ASSERT_EQ(AllocAndRead(text, &lsna, &next), 0);
  EXPECT_EQ(next, "after\n");
  // Index 2 is the centre, 0 and 1 below it, 3 and 4 above it.
  const int order[5] = {1, 2, 0, 3, 4};  // file order of indexes 0..4 within an entry
  double value = 1.0;
  for (int w = 0; w < 2; ++w) {
    for (int h = 0; h < 2; ++h) {
      const double base = value;
      for (int i = 0; i < 5; ++i) {
        const double re = base + 2.0 * order[i];
        const std::string where =
            "w" + std::to_string(w) + " h" + std::to_string(h) + " i" + std::to_string(i);
        ExpectValue(lsna.waves[w][h][i], re, re + 1.0, where.c_str());
      }
      value += 10.0;
    }
  }
  FreeLsnaData(&lsna);
}

TEST(Lsna, WithoutSidebandsOneLinePerEntry) {
  const std::string text =
      "LSNA data a1\nx: 1.0 2.0 \ny: 3.0 4.0 \nz: 5.0 6.0 \n"
      "LSNA data b1\nx: 7.0 8.0 \ny: 9.0 10.0 \nz: 11.0 12.0 \n"
      "LSNA data a2\nx: 13.0 14.0 \ny: 15.0 16.0 \nz: 17.0 18.0 \n"
      "LSNA data b2\nx: 19.0 20.0 \ny: 21.0 22.0 \nz: 23.0 24.0\n";
  LsnaData lsna = Announced(2, 2, 0);
  ASSERT_EQ(AllocAndRead(text, &lsna), 0);
  for (int w = 0; w < 4; ++w) {
    for (int h = 0; h < 3; ++h) {
      const double re = 1.0 + 2.0 * (3 * w + h);
      ExpectValue(lsna.waves[w][h][0], re, re + 1.0, ("w" + std::to_string(w)).c_str());
    }
  }
  FreeLsnaData(&lsna);
}

TEST(Lsna, MissingHeadingStopsAndLeavesTheRestZero) {
  struct Case {
    const char* name;
    const char* between;  // what stands where the second heading is due
  };
  const Case cases[] = {
      {"blank line", "\n"},
      {"other text", "Pout data\n"},
      {"end of file", ""},
  };
  for (const Case& c : cases) {
    const std::string text = std::string("LSNA data a1\nc: 1.0 2.0 \n") + c.between +
                             (std::strlen(c.between) > 0 ? "LSNA data b1\nc: 3.0 4.0 \n" : "");
    LsnaData lsna = Announced(1, 0, 0);
    EXPECT_EQ(AllocAndRead(text, &lsna), 1) << c.name;
    ExpectValue(lsna.waves[0][0][0], 1.0, 2.0, c.name);
    ExpectValue(lsna.waves[1][0][0], 0.0, 0.0, c.name);  // zero-filled, never garbage
    FreeLsnaData(&lsna);
  }
}

TEST(Lsna, ValueLines) {
  struct Case {
    const char* name;
    const char* line;
    double re, im;
  };
  const Case cases[] = {
      {"free text before the first colon", "a1 h0 (x,y): 1.5 -2.5 \n", 1.5, -2.5},
      {"only the first colon counts", "a: 1.5 2.5: 3.5 \n", 1.5, 2.5},
      {"no colon gives no values", "1.5 2.5 \n", 0.0, 0.0},
      {"a comment line is a value line", "! 1.5: 2.5 3.5 \n", 2.5, 3.5},
      {"a blank line is a value line", "\n", 0.0, 0.0},
      {"exponent form", "c: 1.0e-3 -2.0E2 \n", 1.0e-3, -200.0},
      {"second value without a point", "c: 1.5 2 \n", 1.5, 2.0},
      {"text instead of a number", "c: x 2.5 \n", 0.0, 0.0},
  };
  for (const Case& c : cases) {
    LsnaData lsna = Announced(1, 0, 0);
    const std::string text = std::string("LSNA data\n") + c.line + "LSNA data\nc: 9.0 9.0 \n";
    EXPECT_EQ(AllocAndRead(text, &lsna), 0) << c.name;
    ExpectValue(lsna.waves[0][0][0], c.re, c.im, c.name);
    ExpectValue(lsna.waves[1][0][0], 9.0, 9.0, c.name);
    FreeLsnaData(&lsna);
  }
}

TEST(Lsna, CursorRuleWithinASidebandLine) {
  // The cursor moves twice per pair to the next "." and the next blank: a
  // tab with no blank after it loses it, so the second pair stays as
  // allocated.
  LsnaData lsna = Announced(1, 0, 2);
  const std::string text =
      "LSNA data\nc: 5.0 6.0 \nl: 1.0 2.0\t3.0\t4.0\nu: 1.0 2.0 3.0 4.0 \n"
      "LSNA data\nc: 5.0 6.0 \nl: 1.0 2.0 3.0 4.0\nu: 1.0 2.0 3.0 4.0 \n";
  ASSERT_EQ(AllocAndRead(text, &lsna), 0);
  ExpectValue(lsna.waves[0][0][0], 1.0, 2.0, "lower 0");
  ExpectValue(lsna.waves[0][0][1], 0.0, 0.0, "lower 1 after a tab");
  ExpectValue(lsna.waves[0][0][4], 3.0, 4.0, "upper 1");
  ExpectValue(lsna.waves[1][0][1], 3.0, 4.0, "last pair without a blank after it");
  FreeLsnaData(&lsna);
}

TEST(Lsna, LongValueLineArrivesInPiecesOf4046) {
  // The centre line is longer than the read limit: its rest is taken as the
  // lower sideband line (no colon, no values), and the real lower line as
  // the upper one.
  LsnaData lsna = Announced(1, 0, 1);
  const std::string centre = "c: 1.0 2.0 " + std::string(4100, ' ') + "\n";
  const std::string text = "LSNA data\n" + centre + "l: 3.0 4.0 \nu: 5.0 6.0 \n";
  EXPECT_EQ(AllocAndRead(text, &lsna), 1);  // the next heading is "u: 5.0 6.0"
  ExpectValue(lsna.waves[0][0][1], 1.0, 2.0, "centre");
  ExpectValue(lsna.waves[0][0][0], 0.0, 0.0, "lower: the rest of the centre line");
  ExpectValue(lsna.waves[0][0][2], 3.0, 4.0, "upper: the lower line");
  FreeLsnaData(&lsna);
}

TEST(Lsna, AllocationIsZeroFilledAndReleaseResets) {
  LsnaData lsna = Announced(2, 3, 4);
  AllocationBudget unlimited;
  ASSERT_TRUE(AllocLsnaData(&lsna, unlimited));
  for (int w = 0; w < 4; ++w) {
    for (int h = 0; h < 4; ++h) {
      for (int i = 0; i < 9; ++i) ExpectValue(lsna.waves[w][h][i], 0.0, 0.0, "fresh");
    }
  }
  FreeLsnaData(&lsna);
  EXPECT_EQ(lsna.waves, nullptr);
  EXPECT_EQ(lsna.frequency, 0.0);
  EXPECT_EQ(lsna.realParam, 1.0);
  EXPECT_EQ(lsna.pairCount, 0);
  EXPECT_EQ(lsna.harmonicCount, 0);
  EXPECT_EQ(lsna.sidebandCount, 0);
  FreeLsnaData(&lsna);  // twice: harmless
  EXPECT_EQ(lsna.realParam, 1.0);
}

TEST(Lsna, AllocationBeyondTheBudgetFailsAndHoldsNothing) {
  LsnaData lsna = Announced(32767, 32767, 32767);
  char error[PULLFILE_ERROR_TEXT_SIZE] = "";
  const std::string bytes(100, '!');
  InputSource source{"memory", bytes.data(), bytes.size()};
  LineInput in(source, {"test file", message::kCannotOpen, message::kUnexpectedEnd}, error, 4096);
  ASSERT_TRUE(in.Open());
  LsnaHeader header;
  header.pairCount = header.harmonicCount = header.sidebandCount = 32767;
  EXPECT_EQ(ReadPointWaves(in, header, 2.5, &lsna), WaveRead::kNoMemory);
  EXPECT_STREQ(error, "Not enough memory for the LSNA data");
  EXPECT_EQ(lsna.waves, nullptr);
  EXPECT_EQ(lsna.pairCount, 32767);  // the counts stay as announced
  FreeLsnaData(&lsna);
  EXPECT_EQ(lsna.pairCount, 0);
}

// harmonics = -1 announces an empty spectrum: no entries, nothing to read.
// Fewer harmonics, or negative sidebands, describe no arrays at all: the
// announcement is refused as memory that cannot be had, and nothing stays
// of it, neither arrays nor the negative counts.
TEST(Lsna, NegativeCountsStoreNothing) {
  LsnaData empty = Announced(1, -1, 0);
  AllocAndRead("LSNA data\nc: 1.0 2.0 \nLSNA data\nc: 1.0 2.0 \n", &empty);
  FreeLsnaData(&empty);  // AddressSanitizer checks that nothing was overrun
  EXPECT_EQ(empty.waves, nullptr);
  struct Case {
    int16_t harmonics, sidebands;
  };
  for (const Case c : {Case{0, -3}, Case{-5, -5}, Case{-2, 0}, Case{3, -1}}) {
    LsnaData lsna{};
    char error[PULLFILE_ERROR_TEXT_SIZE] = "";
    LineInput in(InputSource{"memory", "", 0},
                 {"test file", message::kCannotOpen, message::kUnexpectedEnd}, error, 4096);
    ASSERT_TRUE(in.Open());
    LsnaHeader header;
    header.pairCount = 1;
    header.harmonicCount = c.harmonics;
    header.sidebandCount = c.sidebands;
    EXPECT_EQ(ReadPointWaves(in, header, 2.5, &lsna), WaveRead::kNoMemory)
        << c.harmonics << " " << c.sidebands;
    EXPECT_STREQ(error, "Not enough memory for the LSNA data");
    EXPECT_EQ(lsna.waves, nullptr);
    EXPECT_EQ(lsna.pairCount, 0);
    EXPECT_EQ(lsna.harmonicCount, 0);
    EXPECT_EQ(lsna.sidebandCount, 0);
  }
}

TEST(Lsna, HeaderLine) {
  struct Case {
    const char* line;
    int16_t pairs, harmonics, sidebands;
    double real;
  };
  const Case cases[] = {
      {"LSNA data: pairs = 2 harmonics = 3 sidebands = 0 scale = 1.5\n", 2, 3, 0, 1.5},
      {"LSNA data: pairs = 0 harmonics = 3 sidebands = 1 scale = 2.0\n", 0, 3, 1, 2.0},
      {"LSNA data: pairs = 2 harmonics = 3\n", 2, 3, -7, -7.0},  // the rest keeps its value
      {"LSNA data: none\n", -7, -7, -7, -7.0},
      {"LSNA data: =1=2=3=4.25\n", 1, 2, 3, 4.25},
      {"LSNA data: = x = 3 = = 1e1\n", -7, 3, -7, 10.0},
  };
  for (const Case& c : cases) {
    LsnaHeader header;
    header.pairCount = header.harmonicCount = header.sidebandCount = -7;
    header.realParam = -7.0;
    LsnaRefusal refusal;
    EXPECT_TRUE(ParseLsnaHeader(c.line, &header, &refusal)) << c.line;
    EXPECT_EQ(header.pairCount, c.pairs) << c.line;
    EXPECT_EQ(header.harmonicCount, c.harmonics) << c.line;
    EXPECT_EQ(header.sidebandCount, c.sidebands) << c.line;
    EXPECT_EQ(header.realParam, c.real) << c.line;
  }
  LsnaData lsna{};
  LsnaHeader header;
  header.pairCount = 2;
  header.harmonicCount = 3;
  header.sidebandCount = 1;
  header.realParam = 1.5;
  PrepareLsna(&lsna, header, 2.4);
  EXPECT_EQ(lsna.frequency, 2.4);
  EXPECT_EQ(lsna.realParam, 1.5);
  EXPECT_EQ(lsna.pairCount, 2);
  EXPECT_EQ(lsna.harmonicCount, 3);
  EXPECT_EQ(lsna.sidebandCount, 1);
}

}  // namespace
}  // namespace pullfile
