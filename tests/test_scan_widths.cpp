// "%hd" converts through a long and keeps its low 16 bits.  The long of the
// Linux C library has 64 bits, a Windows long only 32: the library takes 64
// bits everywhere so that a count beyond 2^31 in a file reads the same on
// both systems.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/scan.h"

namespace pullfile {
namespace {

TEST(ScanShortWidth, IntegersBeyond32BitsKeepTheLow16BitsOf64) {
  const struct {
    const char* text;
    int16_t value;
  } cases[] = {
      {"2147483648", 0},             // 2^31: a 32-bit long would saturate to -1
      {"3000000000", 24064},         // 3e9 mod 2^16
      {"-3000000000", -24064},       //
      {"4294967297", 1},             // 2^32 + 1
      {"9223372036854775807", -1},   // the largest 64-bit long
      {"99999999999999999999", -1},  // saturates at the largest 64-bit long
      {"-99999999999999999999", 0},  // saturates at the smallest
      {"-9223372036854775808", 0},   //
  };
  for (const auto& c : cases) {
    int16_t value = 7;
    EXPECT_NE(ScanShort(c.text, &value), nullptr) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

}  // namespace
}  // namespace pullfile
