// Keyword search and the small text operations.  Whether a keyword is found
// decides which branch of a file format a reader takes, so the matching
// rules are pinned down case by case.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "core/char_class.h"
#include "core/scan.h"
#include "core/text.h"
#include "support/fixture.h"

namespace pullfile {
namespace {

struct FindCase {
  const char* text;
  const char* pattern;
  long expected;  // offset of the match, -1 when not found
};

long Offset(const char* text, const char* found) {
  return found == nullptr ? -1 : long(found - text);
}

TEST(FindNoCase, TableOfCases) {
  const FindCase cases[] = {
      {"Date/time: 12", "DATE/TIME", 0},
      {"Date/time: 12", "", 0},
      {"", "", 0},
      {"", "a", -1},
      {"2nd Harmonic Load Pull", "Load Pull", 13},
      {"2nd Harmonic Load Pull", "load pull", 13},
      {"Load Pul", "Load Pull", -1},
      {"xxLSNA DATA", "lsna data", 2},
      {"aab", "ab", 1},
      {"abcabd", "abd", 3},
      {"[]^_`{", "{", 5},  // no folding outside the letters
      {"@", "`", -1},      // 0x40 and 0x60 differ by the case bit only
      {"\xE2Src_2nd", "\xE2src", 0},
      {"\xC2src", "\xE2SRC", -1},  // 0xE2 is not the upper case of 0xC2
      {"positions: 3", "Positions:", 0},
      {"User params = 3", "User", 0},
      {"Swept", "swept", 0},
  };
  for (const FindCase& c : cases) {
    EXPECT_EQ(Offset(c.text, FindNoCase(c.text, c.pattern)), c.expected)
        << "'" << c.text << "' / '" << c.pattern << "'";
  }
}

TEST(FindNoCase, ResultPointsIntoTheCallersText) {
  char line[] = "Bias: mode 2";
  char* found = FindNoCase(line, "MODE");
  ASSERT_EQ(found, line + 6);
  EXPECT_TRUE(Contains(line, "bias"));
  EXPECT_FALSE(Contains(line, "biass"));
}

TEST(FindToken, TableOfCases) {
  const FindCase cases[] = {
      {"Freq Pout_dBm,Gt_dB\r\n", "gt_db", 14},
      {"Freq Pout_dBm,Gt_dB\r\n", "Freq", 0},
      {"Freq_GHz Frequency", "Freq", -1},
      {"a\rb", "a", -1},  // a lone CR, second to last or not, is a token character
      {"a\rb", "a\rb", 0},
      {"x a\r", "a\r", 2},  // a final CR without LF stays in the token
      {"x a\r\n", "a", 2},  // the CR LF line end is dropped
      {"x a\r\n", "a\r", -1},
      {"\r\n", "", -1},  // no tokens at all
      {"", "a", -1},
      {"  ,\t\n", "a", -1},
      {",,Gt_dB,,", "GT_DB", 2},
      {"Gt_dBm Gt_dB", "Gt_dB", 7},
      {"Gt_d Gt_dB", "Gt_dB", 5},  // a shorter token is no match either
      {"Eff_%\tPout_dBm\n", "pout_dbm", 6},
      {"a;b a", "a", 4},  // only blank, comma, tab and newline separate
      {"x\vb", "b", -1},  // vertical tab is no delimiter
  };
  for (const FindCase& c : cases) {
    EXPECT_EQ(Offset(c.text, FindToken(c.text, c.pattern)), c.expected)
        << "'" << c.text << "' / '" << c.pattern << "'";
  }
}

// The token search as the format defines it: split the line into maximal
// runs of non-delimiters and compare each with the name, ignoring case.
const char* TokenByTokens(const char* text, const char* name) {
  const char* end = text + std::strlen(text);
  if (end - text >= 2 && end[-2] == '\r' && end[-1] == '\n') end -= 2;
  const std::size_t nameLength = std::strlen(name);
  for (const char* p = text; p < end;) {
    while (p < end && IsTokenDelimiter(*p)) ++p;
    const char* tokenEnd = p;
    while (tokenEnd < end && !IsTokenDelimiter(*tokenEnd)) ++tokenEnd;
    bool same = tokenEnd > p && std::size_t(tokenEnd - p) == nameLength;
    for (std::size_t i = 0; same && i < nameLength; ++i) same = ToUpper(p[i]) == ToUpper(name[i]);
    if (same) return p;
    p = tokenEnd;
  }
  return nullptr;
}

// Random lines over the characters that matter (delimiters, CR, both cases,
// overlapping repeats) against the split-and-compare search.
TEST(FindToken, SameAsSplittingTheLineIntoTokens) {
  const char alphabet[] = {'a', 'A', 'b', 'B', ' ', ',', '\t', '\n', '\r', ';', '_'};
  const char* names[] = {"a", "ab", "AB", "aba", "b\r", "a_b", "\r", "a b", "", "aa"};
  std::mt19937 random(20261226);
  for (int round = 0; round < 20000; ++round) {
    std::string line(random() % 12, ' ');
    for (char& c : line) c = alphabet[random() % sizeof alphabet];
    if (random() % 4 == 0) line += "\r\n";
    for (const char* name : names) {
      ASSERT_EQ(FindToken(line.c_str(), name), TokenByTokens(line.c_str(), name))
          << "'" << line << "' / '" << name << "'";
    }
  }
}

TEST(CountWords, TableOfCases) {
  struct Case {
    const char* text;
    int words;
  };
  const Case cases[] = {
      {"  a  b\tc\n", 3}, {"", 0},    {"     ", 0}, {"a", 1},       {" \t\v\f\r\n", 0},
      {"Vd Id Pdc", 3},   {"a,b", 1}, {"x\r\n", 1}, {"a\vb\fc", 3},
  };
  for (const Case& c : cases) EXPECT_EQ(CountWords(c.text), c.words) << "'" << c.text << "'";
  EXPECT_EQ(CountWords(nullptr), 0);
}

TEST(ReadNextNumber, WalksTokenByToken) {
  const char* const text = "  12.5  x";
  const char* cursor = text;
  double value = -1.0;
  EXPECT_EQ(ReadNextNumber(&cursor, &value), 0);
  EXPECT_EQ(value, 12.5);
  EXPECT_EQ(cursor, text + 6);
  value = -1.0;
  EXPECT_EQ(ReadNextNumber(&cursor, &value), 1);
  EXPECT_EQ(value, 0.0);
  EXPECT_EQ(cursor, text + 9);
  EXPECT_EQ(ReadNextNumber(&cursor, &value), 1);
  EXPECT_EQ(cursor, text + 9);
}

TEST(ReadNextNumber, TableOfTokens) {
  struct Case {
    const char* text;
    int16_t result;
    double value;
    long cursorAfter;
  };
  const Case cases[] = {
      {"2.0dB rest", 0, 2.0, 5}, {"-3", 0, -3.0, 2},      {"\t\n7e2\n", 0, 700.0, 5},
      {"", 1, 0.0, 0},           {"   ", 1, 0.0, 3},      {"x1 2", 1, 0.0, 2},
      {"1,5 2", 0, 1.0, 3},      {"inf", 0, HUGE_VAL, 3}, {". 4", 1, 0.0, 1},
  };
  for (const Case& c : cases) {
    const char* cursor = c.text;
    double value = -1.0;
    EXPECT_EQ(ReadNextNumber(&cursor, &value), c.result) << "'" << c.text << "'";
    EXPECT_EQ(value, c.value) << "'" << c.text << "'";
    EXPECT_EQ(cursor - c.text, c.cursorAfter) << "'" << c.text << "'";
  }
}

TEST(ReadNextNumber, LongTokenConvertsItsFirst127Characters) {
  // 200 digits: the working copy holds 127 of them, so the value is the
  // number those 127 digits form and nothing overruns.
  const std::string digits(200, '1');
  const char* cursor = digits.c_str();
  double value = 0.0;
  EXPECT_EQ(ReadNextNumber(&cursor, &value), 0);
  EXPECT_EQ(cursor, digits.c_str() + 200);
  EXPECT_DOUBLE_EQ(value, std::stod(std::string(127, '1')));
}

TEST(ReadNextNumber, TheCutFallsAfterThe127thCharacter) {
  // "1", zeros, "e5": whole at 127 characters, its exponent cut off at 128.
  const std::string whole = "1" + std::string(124, '0') + "e5 next";
  const std::string cut = "1" + std::string(125, '0') + "e5 next";
  for (const auto& [text, expected] : {std::pair{whole, 1e129}, std::pair{cut, 1e125}}) {
    const char* cursor = text.c_str();
    double value = 0.0;
    EXPECT_EQ(ReadNextNumber(&cursor, &value), 0);
    EXPECT_EQ(value, expected) << text.size();
    EXPECT_EQ(*cursor, ' ');
  }
}

// The token read in one pass must match the token cut out and converted on
// its own, on any text: garbage after a number, exponents, hexadecimal,
// blanks of every kind, and now and then a token past the 127 characters.
TEST(ReadNextNumber, MatchesTheTokenConvertedOnItsOwn) {
  const char alphabet[] = "0123456789..  \t\n-+eExXnaif,";
  test::XorShift next(0x51ED2701);
  for (int i = 0; i < 100000; ++i) {
    std::string text = test::RandomText(next, alphabet, 14);
    if (next() % 64 == 0)
      text.insert(std::size_t(next() % (text.size() + 1)), 120 + next() % 16, '7');
    const char* start = text.c_str();
    while (IsSpace(*start)) ++start;
    const char* tokenEnd = start;
    while (*tokenEnd != '\0' && !IsSpace(*tokenEnd)) ++tokenEnd;
    const std::string token(start, std::min<std::size_t>(std::size_t(tokenEnd - start), 127));
    double expected = 0.0;
    const int16_t expectedResult = ScanDouble(token.c_str(), &expected) != nullptr ? 0 : 1;
    const char* cursor = text.c_str();
    double value = -1.0;
    ASSERT_EQ(ReadNextNumber(&cursor, &value), expectedResult) << "<" << text << ">";
    ASSERT_EQ(test::Bits(value), test::Bits(expected)) << "<" << text << ">";
    ASSERT_EQ(cursor, tokenEnd) << "<" << text << ">";
  }
}

TEST(CopyBounded, TableOfCases) {
  struct Case {
    const char* source;
    std::uint64_t capacity;
    int16_t result;
    const char* copied;
  };
  const Case cases[] = {
      {"abc", 4, 0, "abc"}, {"abcd", 4, 1, "abc"},  {"", 1, 0, ""},
      {"a", 1, 1, ""},      {"abc", 100, 0, "abc"},
  };
  for (const Case& c : cases) {
    char destination[8];
    std::memset(destination, '#', sizeof destination);
    EXPECT_EQ(CopyBounded(destination, c.source, c.capacity), c.result) << c.source;
    EXPECT_STREQ(destination, c.copied) << c.source;
    // Nothing beyond the capacity is written.
    if (c.capacity < sizeof destination) {
      EXPECT_EQ(destination[c.capacity], '#') << c.source;
    }
  }
  char untouched[4] = {'#', '#', '#', '#'};
  EXPECT_EQ(CopyBounded(untouched, "abc", 0), 1);
  EXPECT_EQ(untouched[0], '#');
}

TEST(BuildHarmonicName, TableOfCases) {
  struct Case {
    int16_t side;
    int16_t harmonic;
    int16_t result;
    const char* name;
  };
  const Case cases[] = {
      {1, 0, 0, "Load"},     {0, 0, 0, "Source"},     {0, 9, 0, "Source_10th"},
      {1, 10, 1, "Load"},    {2, 1, 0, "_2nd"},       {0, 1, 0, "Source_2nd"},
      {1, 2, 0, "Load_3rd"}, {0, 3, 0, "Source_4th"}, {1, 8, 0, "Load_9th"},
      {0, -1, 1, "Source"},  {-1, 0, 0, ""},          {-1, 10, 1, ""},
  };
  for (const Case& c : cases) {
    char name[24];
    std::memset(name, '#', sizeof name);
    EXPECT_EQ(BuildHarmonicName(c.side, c.harmonic, name), c.result) << c.side << "/" << c.harmonic;
    EXPECT_STREQ(name, c.name) << c.side << "/" << c.harmonic;
  }
  // The longest name and its terminator fit the 12 bytes a caller gives.
  char exact[12];
  EXPECT_EQ(BuildHarmonicName(0, 9, exact), 0);
  EXPECT_EQ(std::strlen(exact), 11u);
}

TEST(CopyLineText, StopsAtLineFeedCarriageReturnOrCapacity) {
  struct Case {
    const char* source;
    std::size_t capacity;
    const char* copied;
  };
  const Case cases[] = {
      {"label\r\n", 73, "label"},
      {"a\rb\n", 73, "a"},
      {"abc\n", 3, "ab"},
      {"abc", 1, ""},
      {"", 10, ""},
      {"x y\n", 73, "x y"},
  };
  for (const Case& c : cases) {
    char destination[80];
    CopyLineText(destination, c.source, c.capacity);
    EXPECT_STREQ(destination, c.copied) << c.source;
  }
}

TEST(TakeToken, CutsToCapacityAndMovesPastTheWholeToken) {
  const char* const text = " Vd  AVeryLongUserName\tPdc\r\n";
  const char* cursor = text;
  char token[13];
  ASSERT_TRUE(TakeToken(&cursor, token, sizeof token));
  EXPECT_STREQ(token, "Vd");
  ASSERT_TRUE(TakeToken(&cursor, token, sizeof token));
  EXPECT_STREQ(token, "AVeryLongUse");  // 12 characters
  ASSERT_TRUE(TakeToken(&cursor, token, sizeof token));
  EXPECT_STREQ(token, "Pdc");  // no CR kept
  std::strcpy(token, "kept");
  const char* before = cursor;
  EXPECT_FALSE(TakeToken(&cursor, token, sizeof token));
  EXPECT_STREQ(token, "kept");
  EXPECT_EQ(cursor, before);
}

}  // namespace
}  // namespace pullfile
