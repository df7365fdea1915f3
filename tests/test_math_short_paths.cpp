// 10^x, sine and cosine take a short path for most arguments and the long
// path near rounding boundaries.  Both must give the same bits for every
// argument: the values the readers meet (dB and dBm values, phases in
// degrees), the ends of the short paths' ranges, and random ones.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "core/portable_math.h"
#include "support/fixture.h"

namespace pullfile {
namespace {

using test::Bits;

void ExpectSamePaths(double x) {
  ASSERT_EQ(Bits(TenToThe(x)), Bits(TenToTheLongPath(x))) << "10^" << x;
  ASSERT_EQ(Bits(PortableCos(x)), Bits(PortableCosLongPath(x))) << "cos " << x;
  ASSERT_EQ(Bits(PortableSin(x)), Bits(PortableSinLongPath(x))) << "sin " << x;
  double cosine = 0.0, sine = 0.0;
  PortableCosSin(x, &cosine, &sine);
  ASSERT_EQ(Bits(cosine), Bits(PortableCosLongPath(x))) << "cos of both " << x;
  ASSERT_EQ(Bits(sine), Bits(PortableSinLongPath(x))) << "sin of both " << x;
}

TEST(MathShortPaths, RangeEndsAndSpecialValues) {
  const double cases[] = {0.0,
                          -0.0,
                          1.0,
                          -1.0,
                          0.5,
                          -19.9,
                          300.0,
                          -300.0,
                          300.0000001,
                          0x1p-20,
                          -0x1p-20,
                          0x1p-21,
                          0x1p+20,
                          -0x1p+20,
                          0x1p+21,
                          0.7853981633974483,
                          1.5707963267948966,
                          3.141592653589793,
                          -3.141592653589793,
                          1e-300,
                          HUGE_VAL,
                          -HUGE_VAL,
                          std::nan(""),
                          308.5,
                          -330.5};
  for (double x : cases) ExpectSamePaths(x);
}

// Values as data lines give them: dB values with up to four decimals over
// -200 to 100 divided by ten, and phases in degrees over -360 to 360
// turned into radians the way the parser does.
TEST(MathShortPaths, DataLineValues) {
  for (int k = -2000000; k <= 1000000; k += 31) {
    const double db = k / 10000.0;
    ASSERT_EQ(Bits(TenToThe(db / 10.0)), Bits(TenToTheLongPath(db / 10.0))) << db;
  }
  for (int k = -3600000; k <= 3600000; k += 47) {
    const double radians = (k / 10000.0) / 57.29578;
    ASSERT_EQ(Bits(PortableCos(radians)), Bits(PortableCosLongPath(radians))) << radians;
    ASSERT_EQ(Bits(PortableSin(radians)), Bits(PortableSinLongPath(radians))) << radians;
    double cosine = 0.0, sine = 0.0;
    PortableCosSin(radians, &cosine, &sine);
    ASSERT_EQ(Bits(cosine), Bits(PortableCosLongPath(radians))) << radians;
    ASSERT_EQ(Bits(sine), Bits(PortableSinLongPath(radians))) << radians;
  }
}

TEST(MathShortPaths, RandomArguments) {
  test::XorShift next(0xC0FFEE);
  for (int i = 0; i < 60000; ++i) {
    const double unit = double(next() >> 11) * 0x1p-53;
    const double scale = std::ldexp(1.0, int(next() % 40) - 20);
    ExpectSamePaths((unit - 0.5) * 2.0 * scale * 300.0);
  }
}

}  // namespace
}  // namespace pullfile
