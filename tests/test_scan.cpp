// Number conversion must give what the C library's formatted scanning gives
// in the "C" locale ("%lf", "%hd", "%lf %lf"): the same success, the same
// value to the bit and the same number of characters consumed, whatever
// locale the process has set.  The reference here is sscanf itself.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/scan.h"

namespace pullfile {
namespace {

// What one conversion gave: stored or not, the value, characters consumed.
struct DoubleResult {
  bool stored = false;
  double value = 0.0;
  // The -1 marks a failed conversion. A successful one takes at least one character, so the count
  // alone already tells the two apart.
  long consumed = -1;
};

struct ShortResult {
  bool stored = false;
  int16_t value = 0;
  long consumed = -1;
};

struct PairResult {
  // Number of values stored, from 0 to 2. sscanf's negative return for an exhausted input is
  // folded into 0 before it gets here.
  int stored = 0;
  double first = 0.0;
  double second = 0.0;
  long consumed = -1;  // both values stored: characters the two took
};

DoubleResult LibraryDouble(const std::string& text) {
  DoubleResult r;
  int consumed = -1;
  // %n is not counted in sscanf's return value, so success is 1 and not 2. It is reached only
  // after %lf has matched, and its count includes leading white space: " 7" gives 2.
  r.stored = std::sscanf(text.c_str(), "%lf%n", &r.value, &consumed) == 1;
  r.consumed = r.stored ? consumed : -1;
  return r;
}

DoubleResult OurDouble(const std::string& text) {
  DoubleResult r;
  const char* end = ScanDouble(text.c_str(), &r.value);
  r.stored = end != nullptr;
  // The end pointer is null after a failed scan, so the subtraction may run only once that is
  // ruled out.
  r.consumed = r.stored ? long(end - text.c_str()) : -1;
  return r;
}

ShortResult LibraryShort(const std::string& text) {
  ShortResult r;
  int consumed = -1;
  // %hd writes through a pointer to short, so the value goes into a real short first and is then
  // copied to the fixed-width field.
  short value = 0;
  r.stored = std::sscanf(text.c_str(), "%hd%n", &value, &consumed) == 1;
  r.value = value;
  r.consumed = r.stored ? consumed : -1;
  return r;
}

ShortResult OurShort(const std::string& text) {
  ShortResult r;
  const char* end = ScanShort(text.c_str(), &r.value);
  r.stored = end != nullptr;
  r.consumed = r.stored ? long(end - text.c_str()) : -1;
  return r;
}

PairResult LibraryPair(const std::string& text) {
  PairResult r;
  int consumed = -1;
  // When the second conversion fails, scanning stops before %n and consumed keeps its -1. "1.5 x"
  // therefore gives one stored value and no length.
  r.stored = std::sscanf(text.c_str(), "%lf %lf%n", &r.first, &r.second, &consumed);
  if (r.stored < 0) r.stored = 0;  // EOF before the first conversion
  if (r.stored == 2) r.consumed = consumed;
  return r;
}

PairResult OurPair(const std::string& text) {
  PairResult r;
  // ScanTwoDoubles returns a count but no end position, so the length has to be found separately
  // with two single scans.
  r.stored = ScanTwoDoubles(text.c_str(), &r.first, &r.second);
  // The readers step on from where the second value ended.
  double first = 0.0, second = 0.0;
  // If the inner scan fails, its null goes straight into the outer one. This relies on ScanDouble
  // returning null for null text, which NullTextAndFailedScanLeaveTheTargetAlone checks. For "1.5
  // 2.5" the outer call ends at offset 7.
  if (const char* end = ScanDouble(ScanDouble(text.c_str(), &first), &second)) {
    r.consumed = long(end - text.c_str());
  }
  return r;
}

// Bit for bit, except that any NaN equals any NaN.
bool SameDouble(double a, double b) {
  // NaNs can differ in sign and payload bits, so they are settled here, before the bit comparison.
  // One NaN against a number is still a difference.
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  std::uint64_t x = 0, y = 0;
  // Comparing the bits tells 0.0 from -0.0, which == would treat as equal. Inputs such as "-0" and
  // "-1e-400" depend on this to show a lost sign.
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  return x == y;
}

::testing::AssertionResult SameAsLibrary(const std::string& text) {
  const DoubleResult want = LibraryDouble(text), got = OurDouble(text);
  // The value counts only when the library stored one. Success and length must agree even when
  // nothing was converted.
  if (want.stored != got.stored || want.consumed != got.consumed ||
      (want.stored && !SameDouble(want.value, got.value))) {
    return ::testing::AssertionFailure()
           << "%lf of \"" << text << "\": sscanf " << want.stored << " " << want.value << " ("
           << want.consumed << " chars), ScanDouble " << got.stored << " " << got.value << " ("
           << got.consumed << " chars)";
  }
  const ShortResult wantShort = LibraryShort(text), gotShort = OurShort(text);
  // Unlike the double above, the value is compared after a failure too. Both results start at 0,
  // so a failed ScanShort that still wrote something else to its target shows up here.
  if (wantShort.stored != gotShort.stored || wantShort.consumed != gotShort.consumed ||
      wantShort.value != gotShort.value) {
    return ::testing::AssertionFailure()
           << "%hd of \"" << text << "\": sscanf " << wantShort.stored << " " << wantShort.value
           << " (" << wantShort.consumed << " chars), ScanShort " << gotShort.stored << " "
           << gotShort.value << " (" << gotShort.consumed << " chars)";
  }
  const PairResult wantPair = LibraryPair(text), gotPair = OurPair(text);
  // The first value is compared as soon as one was stored, the second only when both were. A pair
  // that breaks off halfway still has its first half checked.
  if (wantPair.stored != gotPair.stored || wantPair.consumed != gotPair.consumed ||
      (wantPair.stored >= 1 && !SameDouble(wantPair.first, gotPair.first)) ||
      (wantPair.stored == 2 && !SameDouble(wantPair.second, gotPair.second))) {
    return ::testing::AssertionFailure()
           << "%lf %lf of \"" << text << "\": sscanf " << wantPair.stored << " " << wantPair.first
           << " " << wantPair.second << " (" << wantPair.consumed << " chars), ScanTwoDoubles "
           << gotPair.stored << " " << gotPair.first << " " << gotPair.second << " ("
           << gotPair.consumed << " chars)";
  }
  return ::testing::AssertionSuccess();
}

// Inputs where scanners commonly differ.  Each is also tried with a second
// number after it, so that the consumed length shows in the two-value form.
const std::vector<std::string>& TrickyInputs() {
  // The list is built on the first call and shared from then on. A test that adds inputs of its
  // own must copy it first, as both callers do.
  static const std::vector<std::string> inputs = {
      "",
      " ",
      "0",
      "1",
      "-1",
      "+1",
      "--1",
      "+-1",
      "-",
      "+",
      "1.5",
      "-.5",
      "+.5",
      ".5",
      ".",
      "-.",
      "5.",
      "1.2.3",
      "1e",
      "1e+",
      "1e-",
      "1ex",
      "1e+x",
      "1E5",
      "1e5",
      "1.5e1",
      "1.5E-1",
      ".e1",
      "e1",
      "1e1e1",
      "0x1p3",
      "0X1P3",
      "0x",
      "0xg",
      "0x.",
      "0x.p1",
      "0x1.8p1",
      "0x1p",
      "0x1p+",
      "0x1p-2",
      "0xAbC",
      "0x1.fffffffffffffp1023",
      "-0x1p-1074",
      "0x1p-1080",
      "00x1",
      "0e",
      "0e5",
      "0.",
      "0",
      "-0",
      "-0.0",
      "inf",
      "INF",
      "-inf",
      "+Inf",
      "infinity",
      "INFINITY",
      "infinit",
      "infin",
      "infx",
      "in",
      "i",
      "nan",
      "NaN",
      "-nan",
      "nan(1)",
      "nan()",
      "nan(abc_1)",
      "nan(",
      "nan(1",
      "nan(-)",
      "na",
      "n",
      "1e308",
      "1e309",
      "-1e309",
      "1.7976931348623157e308",
      "1.7976931348623159e308",
      "1e-307",
      "2.2250738585072011e-308",
      "4.9406564584124654e-324",
      "2.4703282292062327e-324",
      "2.4703282292062328e-324",
      "1e-324",
      "1e-400",
      "1e-99999999999",
      "1e99999999999",
      "0.000000000000000000000000000001e-300",
      "123456789012345678901234567890e-400",
      "100000000000000000000e-20",
      "70000",
      "-40000",
      "32767",
      "32768",
      "-32768",
      "-32769",
      "65535",
      "65536",
      "99999999999999999999",
      "-99999999999999999999",
      "12345678901234567890",
      "9223372036854775807",
      "9223372036854775808",
      "-9223372036854775808",
      "-9223372036854775809",
      "18446744073709551616",
      "0.1",
      "0.3",
      "2.0dB",
      "20.50",
      " \t\v\f\r\n12.5",
      "\v-3",
      "\f+4.25",
      "\r7",
      "\n\n8",
      "1,5",
      "1 5",
      "  -  1",
      "0001",
      "000.000e000",
      "1_000",
      "3.14159265358979323846264338327950288",
      "0.1234567890123456789e-5",
  };
  return inputs;
}

TEST(ScanDifferential, TrickyInputsAloneAndFollowed) {
  std::vector<std::string> inputs = TrickyInputs();
  // Mantissas far longer than a double holds, and exponents that bring
  // them back into range.
  inputs.push_back(std::string(800, '9'));
  // This is (10^800 - 1) * 10^-800, which rounds to 1. The mantissa alone would overflow, so
  // digits and exponent have to be combined before the range is judged.
  inputs.push_back(std::string(800, '9') + "e-800");
  // The digits alone give 10^-401, below the smallest double. With the exponent the value is 0.1,
  // so an early underflow to 0 would show.
  inputs.push_back("0." + std::string(400, '0') + "1e400");
  // The final 1 is far below the precision of a double, so the value is 1 although the scan must
  // still consume all 503 characters.
  inputs.push_back("1." + std::string(500, '0') + "1");
  // This lies close to half the smallest subnormal double, about 4.94e-324. Digits far to the
  // right decide whether it rounds to that subnormal or to 0, so a scanner that drops them can go
  // wrong.
  inputs.push_back(
      "2.4703282292062327208828439643411068618252990130716238221279284125033775"
      "363510437593264991818081799618989828234772285886546332835517796989819938"
      "739800539093906315035659515570226392290858392449105184435931802849936536"
      "1526e-324");
  for (const std::string& text : inputs) {
    EXPECT_TRUE(SameAsLibrary(text));
    EXPECT_TRUE(SameAsLibrary(text + " 2.5"));
    // The extra digit joins an unfinished ending: "1e+" becomes the complete "1e+7", and "0x"
    // becomes "0x7".
    EXPECT_TRUE(SameAsLibrary(text + "7"));
    // A letter directly after the number tests where it stops. It also turns "0" into "0x 3", a
    // hexadecimal prefix with no digits behind it.
    EXPECT_TRUE(SameAsLibrary(text + "x 3"));
  }
}

// Random strings over the characters that numbers are made of, with a few
// that end them.
std::string RandomNumberText(std::mt19937& rng) {
  // 0 and 1 appear several times, which makes digits, leading zeros and "0x" prefixes more
  // frequent than an even choice would.
  static const char kAlphabet[] = "0123456789000111+-..eEeEpPxXaAfFiInNtTyY() \t";
  std::uniform_int_distribution<int> length(0, 14);
  // sizeof counts the terminating zero, so the last usable index is sizeof - 2. With - 1 a null
  // character could land in the text and cut it short for c_str().
  std::uniform_int_distribution<int> pick(0, int(sizeof kAlphabet) - 2);
  std::string text;
  for (int n = length(rng); n > 0; --n) text += kAlphabet[pick(rng)];
  return text;
}

// Random strings that look like numbers: a mantissa, maybe an exponent.
std::string RandomNumeral(std::mt19937& rng) {
  // A coin of 0 to 3 gives a one in four or three in four chance below. Up to 44 digits exceed the
  // 17 that identify a double, and exponents to 340 either way pass both ends of its range.
  std::uniform_int_distribution<int> coin(0, 3), digits(0, 22), exponent(-340, 340);
  std::uniform_int_distribution<int> digit(0, 9);
  std::string text = coin(rng) == 0 ? "-" : "";
  // Both digit runs may be empty, so texts such as "-.e12" come out as well and must be refused in
  // the same way.
  for (int n = digits(rng); n > 0; --n) text += char('0' + digit(rng));
  if (coin(rng) != 0) text += '.';
  for (int n = digits(rng); n > 0; --n) text += char('0' + digit(rng));
  if (coin(rng) != 0) text += "e" + std::to_string(exponent(rng));
  return text;
}

// Hexadecimal floating constants: "0x", digits, maybe a point and a "p"
// exponent, with magnitudes from underflow to overflow.
std::string RandomHexNumeral(std::mt19937& rng) {
  static const char kHexDigits[] = "0123456789abcdefABCDEF";
  // Up to 32 hexadecimal digits are 128 bits, more than the 53 of a double, so rounding is
  // exercised. Exponents to 1200 either way go past 2^1024 and below 2^-1074.
  std::uniform_int_distribution<int> coin(0, 3), digits(0, 16), exponent(-1200, 1200);
  std::uniform_int_distribution<int> digit(0, int(sizeof kHexDigits) - 2);
  std::string text = coin(rng) == 0 ? "-0x" : "0X";
  for (int n = digits(rng); n > 0; --n) text += kHexDigits[digit(rng)];
  if (coin(rng) != 0) text += '.';
  for (int n = digits(rng); n > 0; --n) text += kHexDigits[digit(rng)];
  if (coin(rng) != 0) text += "p" + std::to_string(exponent(rng));
  return text;
}

TEST(ScanDifferential, RandomStrings) {
  // The fixed seed repeats the same strings on every run with the same standard library, so a
  // failure can be reproduced.
  std::mt19937 rng(20110514);
  int failures = 0;
  // Twenty failures end the loop. A systematic difference would otherwise print a message for
  // nearly every one of the 200000 strings.
  for (int i = 0; i < 200000 && failures < 20; ++i) {
    const std::string text = i % 3 == 0   ? RandomNumberText(rng)
                             : i % 3 == 1 ? RandomNumeral(rng)
                                          : RandomHexNumeral(rng);
    const auto result = SameAsLibrary(text);
    if (!result) ++failures;
    EXPECT_TRUE(result);
  }
}

// The host may have set a locale whose decimal separator is a comma; the
// conversions still read bench files, which always use a point.
class DecimalCommaLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8"}) {
      // A name that is accepted need not have a comma, so the separator itself is checked. On
      // success the locale stays set for the test body.
      if (std::setlocale(LC_ALL, name) != nullptr && std::localeconv()->decimal_point[0] == ',') {
        return;
      }
    }
    // The loop may have left a locale active that was accepted but has no decimal comma, so "C" is
    // restored before skipping.
    std::setlocale(LC_ALL, "C");
    GTEST_SKIP() << "no decimal-comma locale installed (generate de_DE.UTF-8)";
  }
  // The locale belongs to the whole process, and tests that run later would otherwise inherit the
  // comma.
  void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(DecimalCommaLocale, ResultsAreThoseOfTheCLocale) {
  // The name is copied because setlocale may reuse its returned storage at the next call, and the
  // name is needed to switch back.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  std::vector<std::string> texts = TrickyInputs();
  // In the "C" locale the first number ends at the comma with the value 1, and the second
  // conversion fails on it. A scan that followed the locale would read 1.5.
  texts.push_back("1,5 2,5");
  texts.push_back("12.345,5");
  std::vector<DoubleResult> expected;
  std::vector<PairResult> expectedPairs;
  // sscanf follows the locale too, so the expected results must be collected under "C" before the
  // comma locale comes back for the functions under test.
  std::setlocale(LC_ALL, "C");
  for (const std::string& text : texts) {
    expected.push_back(LibraryDouble(text + " 0.25"));
    expectedPairs.push_back(LibraryPair(text + " 0.25"));
  }
  std::setlocale(LC_ALL, previous.c_str());
  // If the switch back had failed, the comparisons below would pass without ever meeting a decimal
  // comma.
  ASSERT_EQ(std::localeconv()->decimal_point[0], ',');
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::string text = texts[i] + " 0.25";
    const DoubleResult got = OurDouble(text);
    EXPECT_EQ(got.stored, expected[i].stored) << text;
    EXPECT_EQ(got.consumed, expected[i].consumed) << text;
    if (got.stored) {
      EXPECT_TRUE(SameDouble(got.value, expected[i].value)) << text;
    }
    const PairResult pair = OurPair(text);
    EXPECT_EQ(pair.stored, expectedPairs[i].stored) << text;
    if (pair.stored == 2) {
      EXPECT_TRUE(SameDouble(pair.second, expectedPairs[i].second)) << text;
    }
  }
  double value = 0.0;
  ASSERT_NE(ScanDouble("20.50", &value), nullptr);
  EXPECT_EQ(value, 20.5);
}

TEST(Scan, NullTextAndFailedScanLeaveTheTargetAlone) {
  double value = 42.0;
  int16_t number = 42;
  EXPECT_EQ(ScanDouble(nullptr, &value), nullptr);
  EXPECT_EQ(ScanDouble("  x1", &value), nullptr);
  EXPECT_EQ(ScanShort(nullptr, &number), nullptr);
  EXPECT_EQ(ScanShort("=2", &number), nullptr);
  EXPECT_EQ(value, 42.0);
  EXPECT_EQ(number, 42);
  double second = 42.0;
  EXPECT_EQ(ScanTwoDoubles(nullptr, &value, &second), 0);
  // The first target is overwritten although the pair is incomplete, while the second keeps its
  // 42. Callers must go by the returned count.
  EXPECT_EQ(ScanTwoDoubles("1.5 x", &value, &second), 1);
  EXPECT_EQ(value, 1.5);
  EXPECT_EQ(second, 42.0);
}

// A count within 16 bits converts as "%hd" does; one outside is refused
// with the field left alone and its text kept as written (cut after 40
// characters) for the message.
TEST(Scan, CountsBeyondSixteenBitsAreRefusedAsWritten) {
  const struct {
    const char* text;
    bool fits;
    const char* shown;
  } cases[] = {
      {" 32767", true, "32767"},
      {"-32768x", true, "-32768"},
      {"+007", true, "7"},
      {"none", true, "-5"},  // no number: the field keeps -5
      {"32768", false, "32768"},
      {" -32769 ", false, "-32769"},
      {"0065536", false, "0065536"},
      {"99999999999999999999999999999999999999999999", false,
       "9999999999999999999999999999999999999999..."},
  };
  for (const auto& c : cases) {
    int16_t viaShort = -5, viaCount = -5;
    // ScanShort supplies the expected value for counts that fit. For "32768" it wraps to -32768,
    // which is what ScanCount must not store.
    ScanShort(c.text, &viaShort);
    const ScannedCount count = ScanCount(c.text, &viaCount);
    EXPECT_EQ(count.fits, c.fits) << c.text;
    // A count that fits is shown as the number it gave, so "+007" becomes "7". A refused one keeps
    // its spelling, as the leading zeros of "0065536" show.
    EXPECT_STREQ(count.text, c.shown) << c.text;
    EXPECT_EQ(viaCount, c.fits ? viaShort : -5) << c.text;
  }
  int16_t value = 3;
  // Null text has nothing to refuse, so it counts as fitting and the field keeps its value.
  EXPECT_TRUE(ScanCount(nullptr, &value).fits);
  EXPECT_EQ(value, 3);
}

TEST(Scan, ConversionTimeDoesNotDependOnTheRestOfTheLine) {
  // A data line of many thousand values: each conversion looks at its own
  // characters only.  Quadratic rescanning would take minutes here.
  std::string line;
  // The line has 800000 characters. A conversion that first measured the rest of the line would
  // pass over about 200000 * 400000, or 8 * 10^10, characters in total.
  for (int i = 0; i < 200000; ++i) line += "1.5 ";
  const char* cursor = line.c_str();
  double sum = 0.0, value = 0.0;
  while (cursor != nullptr && *cursor != '\0') {
    // This is the normal way out. After the last number the cursor rests on the final blank, which
    // is not the terminator, and ScanDouble finds nothing there.
    if (ScanDouble(cursor, &value) == nullptr) break;
    sum += value;
    cursor = SkipNumber(cursor);
  }
  // Exact comparison is valid because every partial sum is a multiple of 0.5 far below 2^53, so no
  // addition rounds.
  EXPECT_EQ(sum, 1.5 * 200000);
}

struct SkipCase {
  const char* text;
  long expected;  // offset of the result, -1 for a lost cursor
};

TEST(Scan, SkipNumberGoesToTheNextPointThenTheNextBlank) {
  // An integer without a point is skipped together with the number after it: in "15 2.5 3.5" the
  // first point is at 4 and the next blank at 6. With no point, or no blank after it, the cursor
  // is lost.
  const SkipCase cases[] = {
      {"1.5 2.5", 3}, {"  1.5 2.5", 5}, {"15 2.5 3.5", 6}, {"1.5\t2.5 3.5", 7}, {"1.5", -1},
      {"15 25", -1},  {"", -1},         {".", -1},         {". ", 1},           {"1.5e1 2.0", 5},
  };
  for (const SkipCase& c : cases) {
    const char* result = SkipNumber(c.text);
    EXPECT_EQ(result == nullptr ? -1 : long(result - c.text), c.expected) << c.text;
  }
  EXPECT_EQ(SkipNumber(nullptr), nullptr);
}

TEST(Scan, TextAtAndAfterNeverLeaveTheLine) {
  const char line[] = "Freq=1.5";
  // The line has eight characters, so offsets 0 to 8 are valid and 9 is the first one past the
  // terminator.
  EXPECT_EQ(TextAt(line, 0), line);
  EXPECT_EQ(TextAt(line, 8), line + 8);  // the terminator itself
  EXPECT_EQ(TextAt(line, 9), nullptr);
  EXPECT_EQ(TextAt("", 10), nullptr);
  EXPECT_EQ(After(line, '='), line + 5);
  EXPECT_EQ(After(line, ':'), nullptr);
  EXPECT_EQ(After(nullptr, '='), nullptr);
}

}  // namespace
}  // namespace pullfile
