// dB values and polar gammas convert to the same bits on every system: the
// expected values are the correctly rounded ones (computed to 300 bits).
// The rows were picked where the Linux or the Windows C library, or both,
// round pow, sin or cos the other way, so a reader that fell back on the C
// library would fail here on at least one system.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/data_line.h"
#include "core/portable_math.h"

namespace pullfile {
namespace {

TEST(PortableMath, DecibelsToLinearAreCorrectlyRounded) {
  const struct {
    double db;
    double linear;
  } cases[] = {
      {0.0, 0x1.0000000000000p+0},      {10.0, 0x1.4000000000000p+3},
      {20.0, 0x1.9000000000000p+6},     {-10.0, 0x1.999999999999ap-4},
      {30.0, 0x1.f400000000000p+9},     {-196.0, 0x1.da7b5fe085486p-66},
      {-191.27, 0x1.60801e21fd02fp-64}, {-136.48, 0x1.95275638cb924p-46},
      {-13.72, 0x1.5bd92d4140775p-5},   {36.85, 0x1.2e9b942d1e5fap+12},
      {47.31, 0x1.a485f4dd65c21p+15},   {67.95, 0x1.7cb2916b57087p+22},
      {79.13, 0x1.383833b41009bp+26},
  };
  for (const auto& c : cases) EXPECT_EQ(FromDb(c.db), c.linear) << c.db << " dB";
}

TEST(PortableMath, PolarGammasAreCorrectlyRounded) {
  const struct {
    double degrees;
    double cosine;
    double sine;
  } cases[] = {
      {0.0, 0x1.0000000000000p+0, 0x0.0p+0},
      {45.0, 0x1.6a09e6907e4f4p-1, 0x1.6a09e63f692a4p-1},
      {90.0, 0x1.caac24234c4c6p-27, 0x1.fffffffffffffp-1},
      {180.0, -0x1.ffffffffffffdp-1, 0x1.caac24234c4c5p-26},
      {270.0, -0x1.58011b1a79393p-25, -0x1.ffffffffffff9p-1},
      {-90.0, 0x1.caac24234c4c6p-27, -0x1.fffffffffffffp-1},
      {-354.28, 0x1.fd735ef2109afp-1, 0x1.983c911231d75p-4},
      {-339.04, 0x1.de1f039dc9d7cp-1, 0x1.6e4d2444c9edfp-2},
      {-151.71, -0x1.c2d8c51b23a05p-1, -0x1.e54f1937ac0e2p-2},
      {-120.06, -0x1.0076d4c82792ep-1, -0x1.bb22fdd4c8e45p-1},
      {-61.4, 0x1.ea2e33543bb4bp-2, -0x1.c186fbe65e458p-1},
      {1234.56, -0x1.ce5aaca66136ap-1, 0x1.b7e01b9d7e995p-2},
  };
  for (const auto& c : cases) {
    Complex gamma{};
    PolarToRect(1.0, c.degrees, &gamma);
    EXPECT_EQ(gamma.re, c.cosine) << c.degrees << " degrees";
    EXPECT_EQ(gamma.im, c.sine) << c.degrees << " degrees";
  }
}

// Values a file can hold although no bench writes them.
TEST(PortableMath, EdgesFollowTheCLibrary) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(TenToThe(400.0), inf);
  EXPECT_EQ(TenToThe(inf), inf);
  EXPECT_EQ(TenToThe(-400.0), 0.0);
  EXPECT_EQ(TenToThe(-inf), 0.0);
  EXPECT_TRUE(std::isnan(TenToThe(nan)));
  EXPECT_EQ(TenToThe(308.0), 1e308);
  EXPECT_EQ(TenToThe(-300.0), 1e-300);
  EXPECT_TRUE(std::isnan(PortableCos(inf)));
  EXPECT_TRUE(std::isnan(PortableSin(-inf)));
  EXPECT_TRUE(std::isnan(PortableSin(nan)));
  EXPECT_TRUE(std::signbit(PortableSin(-0.0)));
  EXPECT_EQ(PortableCos(-0.0), 1.0);
  EXPECT_EQ(PortableSin(1e-300), 1e-300);
}

}  // namespace
}  // namespace pullfile
