// 10^x, sine and cosine exist in two builds: exact products by Dekker's
// splitting, and by fused multiply-add where the processor has it.  Every
// function of both must give the same bits for every argument: the values
// data lines give, random arguments over each path's range, huge and tiny
// ones, and random bit patterns (subnormals, infinities, NaNs).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/portable_math.h"
#include "support/fixture.h"

namespace pullfile {
namespace {

using test::Bits;
using test::OfBits;

// NaNs compare by being NaN: the payload is the processor's business.
::testing::AssertionResult SameBits(double plain, double fused) {
  if (Bits(plain) == Bits(fused) || (std::isnan(plain) && std::isnan(fused))) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << std::hexfloat << plain << " and " << fused;
}

void ExpectSameBuilds(double x, bool longPaths) {
  ASSERT_TRUE(SameBits(plain::TenToThe(x), fused::TenToThe(x))) << "10^" << x;
  ASSERT_TRUE(SameBits(plain::PortableCos(x), fused::PortableCos(x))) << "cos " << x;
  ASSERT_TRUE(SameBits(plain::PortableSin(x), fused::PortableSin(x))) << "sin " << x;
  double plainCos = 0.0, plainSin = 0.0, fusedCos = 0.0, fusedSin = 0.0;
  plain::PortableCosSin(x, &plainCos, &plainSin);
  fused::PortableCosSin(x, &fusedCos, &fusedSin);
  ASSERT_TRUE(SameBits(plainCos, fusedCos)) << "cos of both " << x;
  ASSERT_TRUE(SameBits(plainSin, fusedSin)) << "sin of both " << x;
  if (!longPaths) return;
  ASSERT_TRUE(SameBits(plain::TenToTheLongPath(x), fused::TenToTheLongPath(x))) << "10^" << x;
  ASSERT_TRUE(SameBits(plain::PortableCosLongPath(x), fused::PortableCosLongPath(x))) << x;
  ASSERT_TRUE(SameBits(plain::PortableSinLongPath(x), fused::PortableSinLongPath(x))) << x;
}

class MathBuilds : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!FusedProductsAvailable()) GTEST_SKIP() << "this processor has no fused multiply-add";
  }
};

TEST_F(MathBuilds, DataLineValues) {
  for (int k = -2000000; k <= 1000000; k += 7) ExpectSameBuilds(k / 100000.0, k % 140 == 0);
  for (int k = -3600000; k <= 3600000; k += 11) {
    ExpectSameBuilds((k / 10000.0) / 57.29578, k % 220 == 0);
  }
}

TEST_F(MathBuilds, RandomArgumentsOfEveryScale) {
  test::XorShift next(0xFEEDFACE);
  for (int i = 0; i < 200000; ++i) {
    const double unit = double(next() >> 11) * 0x1p-53 - 0.5;
    // Scales from 2^-60 to 2^60 cover both paths of each function and the
    // exact reduction of large angles.
    ExpectSameBuilds(std::ldexp(unit, int(next() % 121) - 60), i % 10 == 0);
  }
}

TEST_F(MathBuilds, ExtremeAndRandomBitPatterns) {
  const double limits = std::numeric_limits<double>::max();
  const double cases[] = {0.0,
                          -0.0,
                          1e-300,
                          -1e-300,
                          0x1p-1074,
                          -0x1p-1074,
                          0x1p-1022,
                          0x1.8p-1000,
                          1e-160,
                          0x1p+995,
                          0x1p+996,
                          -0x1p+1000,
                          limits,
                          -limits,
                          1e300,
                          330.0,
                          -330.0,
                          309.0,
                          HUGE_VAL,
                          -HUGE_VAL,
                          std::nan(""),
                          0x1p+30,
                          0x1.0000000000001p+30,
                          6381956970095103.0 * 0x1p+797};
  for (double x : cases) ExpectSameBuilds(x, true);
  test::XorShift next(0xBADC0DE);
  for (int i = 0; i < 50000; ++i) ExpectSameBuilds(OfBits(next()), i % 5 == 0);
}

}  // namespace
}  // namespace pullfile
