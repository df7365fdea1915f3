// dB values and polar gammas convert to the same bits on every system: the
// expected values are the correctly rounded ones (computed to 300 bits).
// The rows were picked where the Linux or the Windows C library, or both,
// round pow, sin or cos the other way, so a reader that fell back on the C
// library would fail here on at least one system.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>

#include "core/data_line.h"
#include "core/portable_math.h"

namespace pullfile {
namespace {

// A phase in degrees and the cosine and sine a gamma of magnitude 1 at
// that phase must have, to the bit.
struct UnitGamma {
  double degrees;
  double cosine;
  double sine;
};

template <std::size_t count>
void ExpectUnitGammas(const UnitGamma (&cases)[count]) {
  for (const UnitGamma& c : cases) {
    Complex gamma{};
    PolarToRect(1.0, c.degrees, &gamma);
    EXPECT_EQ(gamma.re, c.cosine) << c.degrees << " degrees";
    EXPECT_EQ(gamma.im, c.sine) << c.degrees << " degrees";
  }
}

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
  const UnitGamma cases[] = {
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
  ExpectUnitGammas(cases);
}

// Phases of any size: the angle (degrees / 57.29578, a double) is reduced
// exactly, so huge phases convert as exactly as small ones.  The expected
// values are the doubles nearest to cosine and sine computed to 60 digits
// (multiple-precision arithmetic with 4000 bits, pi included).
TEST(PortableMath, PhasesOfAnySizeAreCorrectlyRounded) {
  const UnitGamma cases[] = {
      {0.0, 0x1.0000000000000p+0, 0x0.0p+0},
      {1.0, 0x1.ffec097f60a9ep-1, 0x1.1df0b28fda104p-6},
      {-1.0, 0x1.ffec097f60a9ep-1, -0x1.1df0b28fda104p-6},
      {45.5, 0x1.66dd94689c47ep-1, 0x1.6d2f2989510a3p-1},
      {3600.25, 0x1.fffec0aa06f72p-1, 0x1.1deb392e4590ap-8},
      {1e9, 0x1.ad5d44dbb947cp-6, -0x1.ffd2fbe9b7ce3p-1},
      {6.15e10, 0x1.7899b9b356910p-1, -0x1.5addb6d0d956fp-1},
      {6.16e10, -0x1.1a9071c9dbb29p-1, -0x1.aaf7bdea14593p-1},
      {1e11, -0x1.bc27bcafcc58cp-1, 0x1.fd64702169d9fp-2},
      {-1e11, -0x1.bc27bcafcc58cp-1, -0x1.fd64702169d9fp-2},
      {123456789012.345, 0x1.756a25540bae6p-1, 0x1.5e4b209bce11dp-1},
      {1e12, 0x1.e5ba4f9c1179fp-2, 0x1.c2bbe6e76a284p-1},
      {1e15, -0x1.19846b00662ecp-1, 0x1.aba8a5ebbd54bp-1},
      {9007199254740993.0, 0x1.5be6f1a27a943p-3, 0x1.f88ef85dc29abp-1},
      {1e17, -0x1.36b3d0b0b4ce7p-3, 0x1.fa12d841156e9p-1},
      {1e20, -0x1.8b6bb76e971f2p-2, -0x1.d8495ca549cd8p-1},
      {-1e20, -0x1.8b6bb76e971f2p-2, 0x1.d8495ca549cd8p-1},
      {3.3e25, -0x1.397b592a12ea0p-2, -0x1.e76b00a20cc62p-1},
      {1e30, -0x1.e417d9815eecbp-2, 0x1.c32c651378618p-1},
      {1e40, -0x1.3097a6d38bff1p-2, -0x1.e8d3326d4a8c6p-1},
      {1e50, 0x1.51bdb62c6429ap-2, -0x1.e3597927ef598p-1},
      {7.77e77, -0x1.ea8d3f9a71747p-1, -0x1.25472332b2417p-2},
      {1e100, -0x1.e0602e426aebbp-1, 0x1.624e54770cafep-2},
      {-3.7e123, -0x1.15c443ed5dbc2p-4, 0x1.fed244c614754p-1},
      {1e150, -0x1.47de5de25ffd1p-1, 0x1.89403273c5578p-1},
      {1e200, 0x1.4fb477560a791p-2, 0x1.e3b43882d46a7p-1},
      {2.5e250, 0x1.668547fb2dee7p-2, -0x1.df97e2ed89ce8p-1},
      {1e280, 0x1.556778d1acd66p-1, -0x1.7d8f12ee21b84p-1},
      {1e300, -0x1.0c2cfdfc5a2dcp-2, 0x1.ee2146ac303fcp-1},
      {-1e300, -0x1.0c2cfdfc5a2dcp-2, -0x1.ee2146ac303fcp-1},
      {1.7e308, 0x1.c38f3def7664fp-2, -0x1.cb8796e488f47p-1},
  };
  ExpectUnitGammas(cases);
}

// Radians beyond the range of the short paths, among them the double
// closest to a multiple of pi/2 (6381956970095103 2^797) and the largest.
TEST(PortableMath, LargeRadiansAreCorrectlyRounded) {
  const struct {
    double radians;
    double cosine;
    double sine;
  } cases[] = {
      {0x1.0000002p+30, 0x1.fc33b9b15b11ap-2, 0x1.bc7ef7fa441b0p-1},
      {0x1.6ac5b262ca1ffp+849, -0x1.14ae72e6ba22fp-61, 0x1.0000000000000p+0},
      {0x1.6ac5b262ca200p+849, -0x1.9511a46ce5cddp-1, -0x1.392680b64726cp-1},
      {1e22, 0x1.0be2cef01c8f4p-1, -0x1.b453ab76bf397p-1},
      {-1e22, 0x1.0be2cef01c8f4p-1, 0x1.b453ab76bf397p-1},
      {0x1.fffffffffffffp+1023, -0x1.fffe62ecfab75p-1, 0x1.452fc98b34e97p-8},
      {5.3e10, 0x1.5f8c6d51e83ddp-1, -0x1.743bb8dd378acp-1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PortableCos(c.radians), c.cosine) << c.radians;
    EXPECT_EQ(PortableSin(c.radians), c.sine) << c.radians;
    double cosine = 0.0, sine = 0.0;
    PortableCosSin(c.radians, &cosine, &sine);
    EXPECT_EQ(cosine, c.cosine) << c.radians;
    EXPECT_EQ(sine, c.sine) << c.radians;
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
