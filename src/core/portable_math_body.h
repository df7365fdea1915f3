// The body of the library's 10^x, sine and cosine, built twice: once with
// PULLFILE_FUSED_PRODUCTS 0, forming exact products by Dekker's splitting
// (any IEEE double arithmetic), and once with 1, by fused multiply-add
// (compiled for processors that have the instruction).  Both give the same
// bits: an exact product is exact either way.  Included by
// portable_math.cpp and portable_math_fused.cpp only, each of which names
// its variant's namespace in PULLFILE_MATH_VARIANT.
#include <bit>
#include <cmath>
#include <cstdint>

#include "core/portable_math.h"

namespace pullfile {
namespace PULLFILE_MATH_VARIANT {
namespace {

// A double-double: the unevaluated sum hi + lo, |lo| <= ulp(hi) / 2.  The
// error-free transformations below rely on round-to-nearest IEEE doubles
// and on a compiler that fuses nothing (the build sets -ffp-contract=off).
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

#if !PULLFILE_FUSED_PRODUCTS
// Dekker's split of a into two halves of 26 bits, whose products are exact.
Wide Split(double a) {
  const double c = 134217729.0 * a;  // 2^27 + 1
  const double high = c - (c - a);
  return {high, a - high};
}
#endif

// The product and its rounding error, exactly.  Dekker's way and a fused
// multiply-add agree wherever neither overflows nor loses bits below the
// smallest normal (operands below 2^995, exponents adding up to more than
// -960): every product these functions form.
Wide TwoProduct(double a, double b) {
  const double p = a * b;
#if PULLFILE_FUSED_PRODUCTS
  return {p, std::fma(a, b, -p)};
#else
  const Wide x = Split(a), y = Split(b);
  return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
#endif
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

// floor(a), exactly, without a call into the C library, for |a| < 2^62
// (every caller's range; a NaN never gets here).
double FloorOf(double a) {
  const double truncated = double(static_cast<long long>(a));
  return truncated > a ? truncated - 1.0 : truncated;
}

// The bits of an IEEE double and the double of given bits.
std::uint64_t BitsOf(double value) { return std::bit_cast<std::uint64_t>(value); }
double OfBits(std::uint64_t bits) { return std::bit_cast<double>(bits); }

// 2^n for a normal power, -1022 <= n <= 1023.
double TwoToThe(int n) { return OfBits(std::uint64_t(n + 1023) << 52); }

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
  const double k = FloorOf(radians * kTwoOverPi + 0.5);
  Wide y{radians, 0.0};
  for (double piece : kHalfPi) y = Add(y, Negate(TwoProduct(k, piece)));
  // |k| stays below 2^30 (larger angles go to ReduceLargeAngle): exact.
  *quadrant = int(((static_cast<long long>(k) % 4) + 4) % 4);
  return y;
}

Wide SinReduced(Wide y) { return TaylorSum(y, Negate(Multiply(y, y)), 1); }
Wide CosReduced(Wide y) { return TaylorSum(Wide{1.0, 0.0}, Negate(Multiply(y, y)), 0); }

// 2/pi in words of 32 bits: the sum of kTwoOverPiWords[i] 2^(-32 (i + 1)).
// The largest double needs the first 38 words.
constexpr std::uint32_t kTwoOverPiWords[40] = {
    0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0, 0xDB629599, 0x3C439041, 0xFE5163AB, 0xDEBBC561,
    0xB7246E3A, 0x424DD2E0, 0x06492EEA, 0x09D1921C, 0xFE1DEB1C, 0xB129A73E, 0xE88235F5, 0x2EBB4484,
    0xE99C7026, 0xB45F7E41, 0x3991D639, 0x835339F4, 0x9C845F8B, 0xBDF9283B, 0x1FF897FF, 0xDE05980F,
    0xEF2F118B, 0x5A0A6D1F, 0x6D367ECF, 0x27CB09B7, 0x4F463F66, 0x9E5FEA2D, 0x7527BAC7, 0xEBE5F17B,
    0x3D0739F7, 0x8A5292EA, 0x6BFB5FB1, 0x1F8D5D08, 0x56033046, 0xFC7B6BAB, 0xF0CFBC20, 0x9AF4361D};

// Words of 2/pi that the reduction of a large angle multiplies with.
constexpr int kWindow = 8;

// An unsigned integer of 32-bit limbs, least significant first, wide
// enough for a mantissa of 53 bits times kWindow words.
struct Limbs {
  std::uint32_t limb[kWindow + 2] = {};
  int Bit(int i) const { return int((limb[i / 32] >> (i % 32)) & 1u); }
};

// The magnitude m 2^e of an angle beyond 2^30 radians (m an integer of 53
// bits) times the words of 2/pi from `first` on, as the integer P of
// m 2^e 2/pi = P 2^-s plus multiples of 4 (the words before `first`) and
// less than 2^-170 (the words after the window).
Limbs ScaledQuarterTurns(double magnitude, int* fractionBits) {
  const std::uint64_t bits = BitsOf(magnitude);
  const std::uint64_t mantissa = (bits & 0xFFFFFFFFFFFFFull) | (1ull << 52);
  const int exponent = int(bits >> 52) - 1075;
  // Word j (weight 2^(-32 j)) gives multiples of 4 while e - 32 j >= 2.
  const int first = exponent < 2 ? 1 : (exponent - 2) / 32 + 1;
  *fractionBits = 32 * (first + kWindow - 1) - exponent;
  const std::uint64_t halves[2] = {mantissa & 0xFFFFFFFFu, mantissa >> 32};
  Limbs product;
  for (int i = 0; i < kWindow; ++i) {
    const std::uint64_t word = kTwoOverPiWords[first + kWindow - 2 - i];
    std::uint64_t carry = 0;
    for (int h = 0; h < 2; ++h) {
      const std::uint64_t t = halves[h] * word + product.limb[i + h] + carry;
      product.limb[i + h] = std::uint32_t(t);
      carry = t >> 32;
    }
    product.limb[i + 2] = std::uint32_t(carry);
  }
  return product;
}

// The limbs below bit `count` as a Wide times 2^-count (limbs above and
// at `count` must be clear).
Wide FractionOf(const Limbs& fraction, int count) {
  Wide sum{0.0, 0.0};
  int taken = 0;
  for (int i = (count - 1) / 32; i >= 0 && taken < 5; --i) {
    if (fraction.limb[i] == 0 && taken == 0) continue;
    sum = Add(sum, Wide{std::ldexp(double(fraction.limb[i]), 32 * i - count), 0.0});
    ++taken;
  }
  return sum;
}

// Keeps the bits of x below bit `count`.
void KeepBelow(Limbs* x, int count) {
  for (int i = 0; i < kWindow + 2; ++i) {
    if (i > count / 32) {
      x->limb[i] = 0;
    } else if (i == count / 32) {
      x->limb[i] &= (1u << (count % 32)) - 1u;
    }
  }
}

// 2^count - x for 0 < x < 2^count.
void NegateBelow(Limbs* x, int count) {
  std::uint64_t carry = 1;
  for (std::uint32_t& limb : x->limb) {
    const std::uint64_t t = std::uint64_t(~limb) + carry;
    limb = std::uint32_t(t);
    carry = t >> 32;
  }
  KeepBelow(x, count);
}

// ReduceQuarterTurns for angles beyond 2^30 radians, where pi/2 in three
// doubles no longer carries enough bits: the angle is multiplied exactly by
// the bits of 2/pi that matter to it (Payne and Hanek's reduction).
Wide ReduceLargeAngle(double radians, int* quadrant) {
  int s = 0;
  Limbs turns = ScaledQuarterTurns(std::fabs(radians), &s);
  int k = turns.Bit(s) + 2 * turns.Bit(s + 1);
  const bool roundsUp = turns.Bit(s - 1) != 0;
  KeepBelow(&turns, s);
  if (roundsUp) {
    NegateBelow(&turns, s);
    k += 1;
  }
  Wide y = Multiply(FractionOf(turns, s), Wide{kHalfPi[0], kHalfPi[1]});
  if (roundsUp) y = Negate(y);
  if (radians < 0.0) {
    y = Negate(y);
    k = -k;
  }
  *quadrant = ((k % 4) + 4) % 4;
  return y;
}

// Angles up to 2^30 radians by pi/2 in three doubles, larger ones exactly.
Wide ReduceAnyAngle(double radians, int* quadrant) {
  constexpr double kLargeAngle = 0x1p+30;
  return std::fabs(radians) > kLargeAngle ? ReduceLargeAngle(radians, quadrant)
                                          : ReduceQuarterTurns(radians, quadrant);
}

// ---------------------------------------------------------------------------
// Short paths.  The long paths above sum their series to 2^-110 and are
// slow (a data line needs eight powers and four sines or cosines).  Most
// arguments are settled by a table-driven evaluation good to about 2^-70:
// when that value lies far enough from a rounding boundary, its rounding is
// the correctly rounded result, which the long path gives as well, so the
// bits do not depend on the path taken.  The rest (about one argument in
// five hundred) goes the long way.

// Relative error the short paths allow themselves: a wide margin over
// their own, which stays below 2^-68.
constexpr double kShortPathError = 0x1p-62;

// The double nearest to w.hi + w.lo when no error of up to
// kShortPathError relative can carry the value across a rounding boundary.
bool RoundedSafely(Wide w, double* result) {
  const Wide v = QuickTwoSum(w.hi, w.lo);  // v.hi is the double nearest to the sum
  // Exponent field e and fraction of v.hi: ulp(v.hi) = 2^(e - 1075).
  const std::uint64_t bits = BitsOf(v.hi);
  const int field = int((bits >> 52) & 0x7FF);
  // At a power of two the boundary below lies closer, and subnormals and
  // the largest binades have no normal half ulp here: leave those alone.
  if ((bits & 0xFFFFFFFFFFFFFull) == 0 || field < 60 || field > 2000) return false;
  const double halfUlp = TwoToThe(field - 1076);
  if (std::fabs(v.lo) + kShortPathError * std::fabs(v.hi) >= halfUlp * (1.0 - 0x1p-20)) {
    return false;
  }
  *result = v.hi;
  return true;
}

// 2^(j/64) for j from -32 to 32, and sine and cosine of j/128 for j from 0
// to 101 (just beyond pi/4), each from the long paths, computed once.
struct Tables {
  Wide twoToThe[65];
  Wide sine[102];
  Wide cosine[102];
};

const Tables& ShortPathTables() {
  static const Tables tables = [] {
    Tables t{};
    for (int j = -32; j <= 32; ++j) {
      t.twoToThe[j + 32] = ExpSmall(Multiply(kLn2, Wide{j / 64.0, 0.0}));
    }
    for (int j = 0; j < 102; ++j) {
      t.sine[j] = SinReduced(Wide{j / 128.0, 0.0});
      t.cosine[j] = CosReduced(Wide{j / 128.0, 0.0});
    }
    return t;
  }();
  return tables;
}

// 10^x = 2^t with t = x log2(10) = N/64 + d, |d| <= 1/128, so
// 10^x = 2^(N/64) e^r with r = d ln 2, |r| < 0.0055, whose series is summed
// to r^7 (the next term is below 2^-75).  t is carried as p.hi + tLo; p.hi
// less N/64 is exact, the two lying within a factor two of each other.
bool TenToTheShort(double x, double* result) {
  if (x == 0.0) {  // quantities a file leaves out read as 0 dB: exactly 1
    *result = 1.0;
    return true;
  }
  if (!(std::fabs(x) <= 300.0)) return false;
  const Wide p = TwoProduct(x, kLog2Of10.hi);
  const double tLo = p.lo + x * kLog2Of10.lo;
  const double sixtyFourths = FloorOf(p.hi * 64.0 + 0.5);
  const double dHi = p.hi - sixtyFourths / 64.0;
  const Wide r = TwoProduct(dHi, kLn2.hi);
  const double h = r.hi;
  const double rLo = r.lo + (dHi * kLn2.lo + tLo * kLn2.hi);
  const Wide square = TwoProduct(h, h);
  // r^3/3! + ... + r^7/7! in pairs of terms (the products by r^2 run side
  // by side): the chain of dependent operations, which bounds this
  // function's time, is shorter than one term at a time.
  const double h2 = square.hi;
  const double tail =
      h * h2 *
      ((1.0 / 6 + h * (1.0 / 24)) + h2 * ((1.0 / 120 + h * (1.0 / 720)) + h2 * (1.0 / 5040)));
  const Wide series =
      Add(QuickTwoSum(1.0, h), Wide{0.5 * square.hi, rLo + (h * rLo + 0.5 * square.lo + tail)});
  // N = 64 n + j with j from -32 to 31.
  const double n = FloorOf(sixtyFourths / 64.0 + 0.5);
  const int j = int(sixtyFourths - 64.0 * n);
  const Wide power = Multiply(ShortPathTables().twoToThe[j + 32], series);
  double rounded = 0.0;
  if (!RoundedSafely(power, &rounded)) return false;
  *result = rounded * TwoToThe(int(n));  // exact: 10^x is normal for |x| <= 300
  return true;
}

// Sine and cosine of the reduced angle y (|y| <= pi/4) as
// sin(a + b) and cos(a + b) with a = j/128 from the tables and
// |b| <= 1/256, whose series end at b^7 and b^8.
struct SineCosine {
  Wide sine;
  Wide cosine;
};

bool SineCosineShort(Wide y, SineCosine* out) {
  const bool negative = y.hi < 0.0;
  const Wide a = negative ? Negate(y) : y;
  if (a.hi < 0x1p-20 || a.hi > 0.79) return false;
  const double j = FloorOf(a.hi * 128.0 + 0.5);
  const Wide b = Add(a, Wide{-j / 128.0, 0.0});
  const double h = b.hi, h2 = h * h;
  const Wide sinB = Add(b, Wide{-h * h2 * (1.0 / 6 - h2 * (1.0 / 120 - h2 * (1.0 / 5040))), 0.0});
  Wide square = TwoProduct(h, h);
  square.lo += 2.0 * h * b.lo;
  const Wide cosB = Add(Add(Wide{1.0, 0.0}, Wide{-0.5 * square.hi, -0.5 * square.lo}),
                        Wide{h2 * h2 * (1.0 / 24 - h2 * (1.0 / 720 - h2 * (1.0 / 40320))), 0.0});
  const Tables& tables = ShortPathTables();
  const Wide sinA = tables.sine[int(j)], cosA = tables.cosine[int(j)];
  const Wide sine = Add(Multiply(sinA, cosB), Multiply(cosA, sinB));
  out->sine = negative ? Negate(sine) : sine;
  out->cosine = Add(Multiply(cosA, cosB), Negate(Multiply(sinA, sinB)));
  return true;
}

// cos(y + q pi/2) from the sine and cosine of y, by quarter turns.
Wide CosineInQuadrant(const SineCosine& v, int quadrant) {
  switch (quadrant) {
    case 0:
      return v.cosine;
    case 1:
      return Negate(v.sine);
    case 2:
      return Negate(v.cosine);
    default:
      return v.sine;
  }
}

// Cosine and sine of an angle of at most 2^20 radians by the short path,
// each with a flag that says whether it settled that value.
struct ShortCosSin {
  bool cosineSettled = false;
  bool sineSettled = false;
  double cosine = 0.0;
  double sine = 0.0;
};

ShortCosSin CosSinShort(double radians) {
  ShortCosSin out;
  if (!(std::fabs(radians) <= 0x1p+20)) return out;
  int quadrant = 0;
  const Wide y = ReduceQuarterTurns(radians, &quadrant);
  SineCosine v;
  if (!SineCosineShort(y, &v)) return out;
  out.cosineSettled = RoundedSafely(CosineInQuadrant(v, quadrant), &out.cosine);
  // sin(x) = cos(x - pi/2)
  out.sineSettled = RoundedSafely(CosineInQuadrant(v, (quadrant + 3) % 4), &out.sine);
  return out;
}

}  // namespace

double TenToThe(double x) {
  double result = 0.0;
  return TenToTheShort(x, &result) ? result : TenToTheLongPath(x);
}

double PortableCos(double radians) {
  const ShortCosSin v = CosSinShort(radians);
  return v.cosineSettled ? v.cosine : PortableCosLongPath(radians);
}

double PortableSin(double radians) {
  if (radians == 0.0) return radians;  // keeps the sign of a zero
  const ShortCosSin v = CosSinShort(radians);
  return v.sineSettled ? v.sine : PortableSinLongPath(radians);
}

void PortableCosSin(double radians, double* cosine, double* sine) {
  const ShortCosSin v = CosSinShort(radians);
  *cosine = v.cosineSettled ? v.cosine : PortableCosLongPath(radians);
  if (radians == 0.0) {
    *sine = radians;
  } else {
    *sine = v.sineSettled ? v.sine : PortableSinLongPath(radians);
  }
}

double TenToTheLongPath(double x) {
  if (std::isnan(x)) return x;
  if (x > 309.0) return HUGE_VAL;
  if (x < -330.0) return 0.0;
  // 10^x = 2^n * e^(f ln 2) with n the integer nearest to x log2(10).
  const Wide t = Multiply(kLog2Of10, x);
  const double n = std::floor(t.hi + 0.5);
  const Wide f = Add(t, Wide{-n, 0.0});
  return std::ldexp(ExpSmall(Multiply(kLn2, f)).hi, int(n));
}

double PortableCosLongPath(double radians) {
  if (!std::isfinite(radians)) return radians - radians;
  int quadrant = 0;
  const Wide y = ReduceAnyAngle(radians, &quadrant);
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

double PortableSinLongPath(double radians) {
  if (!std::isfinite(radians)) return radians - radians;
  if (radians == 0.0) return radians;  // keeps the sign of a zero
  int quadrant = 0;
  const Wide y = ReduceAnyAngle(radians, &quadrant);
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

}  // namespace PULLFILE_MATH_VARIANT
}  // namespace pullfile
