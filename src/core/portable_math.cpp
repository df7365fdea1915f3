#include "core/portable_math.h"

#include <cmath>

namespace pullfile {
namespace {

// A double-double: the unevaluated sum hi + lo, |lo| <= ulp(hi) / 2.  The
// error-free transformations below rely on round-to-nearest IEEE doubles
// and on a compiler that fuses nothing (ISO C++ mode: no contraction).
struct Wide {
  double hi;
  double lo;
};

Wide QuickTwoSum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

Wide TwoSum(double a, double b) {
  const double s = a + b;
  const double v = s - a;
  return {s, (a - (s - v)) + (b - v)};
}

// Dekker's split of a into two halves of 26 bits, whose products are exact.
Wide Split(double a) {
  const double c = 134217729.0 * a;  // 2^27 + 1
  const double high = c - (c - a);
  return {high, a - high};
}

Wide TwoProduct(double a, double b) {
  const double p = a * b;
  const Wide x = Split(a), y = Split(b);
  return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

Wide Add(Wide a, Wide b) {
  Wide s = TwoSum(a.hi, b.hi);
  const Wide t = TwoSum(a.lo, b.lo);
  s.lo += t.hi;
  s = QuickTwoSum(s.hi, s.lo);
  s.lo += t.lo;
  return QuickTwoSum(s.hi, s.lo);
}

Wide Negate(Wide a) { return {-a.hi, -a.lo}; }

Wide Multiply(Wide a, Wide b) {
  Wide p = TwoProduct(a.hi, b.hi);
  p.lo += a.hi * b.lo + a.lo * b.hi;
  return QuickTwoSum(p.hi, p.lo);
}

Wide Multiply(Wide a, double b) { return Multiply(a, Wide{b, 0.0}); }

Wide Divide(Wide a, double b) {
  const double q1 = a.hi / b;
  const Wide r = Add(a, Negate(TwoProduct(q1, b)));
  return QuickTwoSum(q1, (r.hi + r.lo) / b);
}

constexpr Wide kLog2Of10 = {0x1.a934f0979a371p+1, 0x1.7f2495fb7fa6dp-53};
constexpr Wide kLn2 = {0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56};
// pi / 2 in three pieces of 53 bits: k times each piece is exact as a Wide.
constexpr double kHalfPi[3] = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54,
                               -0x1.f1976b7ed8fbcp-110};
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
constexpr double kNegligible = 0x1p-110;

// Sums the Taylor series whose term n + 1 is term n times factor divided by
// (n + 1)(n + 2), n stepping by two, until the terms no longer count.
Wide TaylorSum(Wide first, Wide factor, int firstIndex) {
  Wide sum = first, term = first;
  for (int n = firstIndex; n < 60; n += 2) {
    term = Divide(Multiply(term, factor), double(n + 1) * double(n + 2));
    sum = Add(sum, term);
    if (std::fabs(term.hi) <= kNegligible * std::fabs(sum.hi)) break;
  }
  return sum;
}

// e^g for |g| <= 0.35: the series of e^(g / 256), squared eight times.
Wide ExpSmall(Wide g) {
  const Wide x = Multiply(g, 0x1p-8);
  Wide sum = Add(Wide{1.0, 0.0}, x), term = x;
  for (int n = 2; n < 30; ++n) {
    term = Divide(Multiply(term, x), double(n));
    sum = Add(sum, term);
    if (std::fabs(term.hi) <= kNegligible * std::fabs(sum.hi)) break;
  }
  for (int i = 0; i < 8; ++i) sum = Multiply(sum, sum);
  return sum;
}

// The angle less the nearest multiple k of pi / 2, and k modulo 4.
Wide ReduceQuarterTurns(double radians, int* quadrant) {
  const double k = std::floor(radians * kTwoOverPi + 0.5);
  Wide y{radians, 0.0};
  for (double piece : kHalfPi) y = Add(y, Negate(TwoProduct(k, piece)));
  const double turns = std::fmod(k, 4.0);
  *quadrant = int(turns < 0 ? turns + 4 : turns);
  return y;
}

Wide SinReduced(Wide y) { return TaylorSum(y, Negate(Multiply(y, y)), 1); }
Wide CosReduced(Wide y) { return TaylorSum(Wide{1.0, 0.0}, Negate(Multiply(y, y)), 0); }

// Angles beyond 2^30 radians (far beyond any file's) are first taken modulo
// the double nearest 2 pi, exactly: platform-independent if not accurate.
double Tame(double radians) {
  constexpr double kLargeAngle = 0x1p+30;
  return std::fabs(radians) > kLargeAngle ? std::fmod(radians, 4.0 * kHalfPi[0]) : radians;
}

}  // namespace

double TenToThe(double x) {
  if (std::isnan(x)) return x;
  if (x > 309.0) return HUGE_VAL;
  if (x < -330.0) return 0.0;
  // 10^x = 2^n * e^(f ln 2) with n the integer nearest to x log2(10).
  const Wide t = Multiply(kLog2Of10, x);
  const double n = std::floor(t.hi + 0.5);
  const Wide f = Add(t, Wide{-n, 0.0});
  return std::ldexp(ExpSmall(Multiply(kLn2, f)).hi, int(n));
}

double PortableCos(double radians) {
  if (!std::isfinite(radians)) return radians - radians;
  int quadrant = 0;
  const Wide y = ReduceQuarterTurns(Tame(radians), &quadrant);
  switch (quadrant) {
    case 0:
      return CosReduced(y).hi;
    case 1:
      return -SinReduced(y).hi;
    case 2:
      return -CosReduced(y).hi;
    default:
      return SinReduced(y).hi;
  }
}

double PortableSin(double radians) {
  if (!std::isfinite(radians)) return radians - radians;
  if (radians == 0.0) return radians;  // keeps the sign of a zero
  int quadrant = 0;
  const Wide y = ReduceQuarterTurns(Tame(radians), &quadrant);
  switch (quadrant) {
    case 0:
      return SinReduced(y).hi;
    case 1:
      return CosReduced(y).hi;
    case 2:
      return -SinReduced(y).hi;
    default:
      return -CosReduced(y).hi;
  }
}

}  // namespace pullfile
