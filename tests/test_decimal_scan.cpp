// The short path of the double conversion must give exactly what the
// general conversion ("%lf", as strtod in the "C" locale) gives: the same
// bits and the same end of the number.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/scan.h"
#include "support/fixture.h"

namespace pullfile {
namespace {

using test::Bits;

void ExpectAsStrtod(const std::string& text) {
  std::setlocale(LC_NUMERIC, "C");
  char* expectedEnd = nullptr;
  const double expected = std::strtod(text.c_str(), &expectedEnd);
  double value = -12345.0;
  const char* end = ScanDouble(text.c_str(), &value);
  ASSERT_NE(end, nullptr) << text;
  EXPECT_EQ(Bits(value), Bits(expected)) << text;
  EXPECT_EQ(end, expectedEnd) << text;
}

TEST(DecimalScan, ConvertsAsTheGeneralConversion) {
  const char* const cases[] = {
      "-17.614",
      "0.0",
      "-0.000",
      "123",
      "1.",
      ".5",
      "-.5",
      "+4.25",
      "00012.5000",
      " \t 2.1400 rest",
      "1.2.3",
      "1.5e3",
      "-2.5E-2 x",
      "0x1.8p1",
      "9007199254740992.0",
      "9007199254740993.0",
      "0.1234567890123456789012",
      "0.0000000000000000000001",
      "0.00000000000000000000001",
      "123456789012345678901234567890.5",
      "4.35,",
      "28.000\r\n",
      "1e400",
      "-inf",
      "nan",
  };
  for (const char* text : cases) ExpectAsStrtod(text);
}

// Random plain decimals of up to 19 digits, the point anywhere: rounding
// faults of the short path show up here.
TEST(DecimalScan, RandomDecimalsConvertAsTheGeneralConversion) {
  test::XorShift next(0x1234567);
  for (int i = 0; i < 200000; ++i) {
    const int digits = 1 + int(next() % 19);
    std::string text = next() % 2 ? "-" : "";
    const int point = int(next() % (digits + 1));
    for (int d = 0; d < digits; ++d) {
      if (d == point) text += '.';
      text += char('0' + next() % 10);
    }
    ExpectAsStrtod(text);
    if (HasFailure()) return;
  }
}

// The one-pass read of a data line value must leave the value and the
// cursor exactly where a scan followed by the skip rule leaves them, on
// any text: numbers without a point, tabs, commas, exponents, garbage.
TEST(DecimalScan, ScanAndSkipMatchesScanThenSkip) {
  const char alphabet[] = "0123456789..  \t,-+eExXnaif";
  test::XorShift next(0x9E3779B9);
  for (int i = 0; i < 200000; ++i) {
    const std::string text = test::RandomText(next, alphabet, 12);
    double expected = -1.0, value = -1.0;
    ScanDouble(text.c_str(), &expected);
    const char* expectedCursor = SkipNumber(text.c_str());
    const char* cursor = ScanAndSkipNumber(text.c_str(), &value);
    ASSERT_EQ(Bits(value), Bits(expected)) << "<" << text << ">";
    ASSERT_EQ(cursor, expectedCursor) << "<" << text << ">";
  }
  double untouched = 7.0;
  EXPECT_EQ(ScanAndSkipNumber(nullptr, &untouched), nullptr);
  EXPECT_EQ(untouched, 7.0);
}

// The same for a magnitude and its angle: the values "%lf %lf" stores, how
// many, and the cursor after two skips.
TEST(DecimalScan, ScanAndSkipTwoMatchesScanThenSkipTwice) {
  const char alphabet[] = "0123456789..   \t\r\n,-+eExXnaif";
  test::XorShift next(0x2545F491);
  for (int i = 0; i < 200000; ++i) {
    const std::string text = test::RandomText(next, alphabet, 18);
    double expected[2] = {-1.0, -1.0}, value[2] = {-1.0, -1.0};
    const int expectedStored = ScanTwoDoubles(text.c_str(), &expected[0], &expected[1]);
    const char* expectedCursor = SkipNumber(SkipNumber(text.c_str()));
    int stored = -1;
    const char* cursor = ScanAndSkipTwoNumbers(text.c_str(), &value[0], &value[1], &stored);
    ASSERT_EQ(stored, expectedStored) << "<" << text << ">";
    ASSERT_EQ(Bits(value[0]), Bits(expected[0])) << "<" << text << ">";
    ASSERT_EQ(Bits(value[1]), Bits(expected[1])) << "<" << text << ">";
    ASSERT_EQ(cursor, expectedCursor) << "<" << text << ">";
  }
  double untouched[2] = {7.0, 8.0};
  int stored = -1;
  EXPECT_EQ(ScanAndSkipTwoNumbers(nullptr, &untouched[0], &untouched[1], &stored), nullptr);
  EXPECT_EQ(stored, 0);
  EXPECT_EQ(untouched[0], 7.0);
  EXPECT_EQ(untouched[1], 8.0);
}

}  // namespace
}  // namespace pullfile
