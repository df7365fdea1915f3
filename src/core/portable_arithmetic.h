// Arithmetic on values from a file whose NaNs have the same bits on every
// target.  An invalid operation on numbers (inf - inf, 0 * inf, inf / inf)
// gives the processor's default NaN, which is negative on x86-64 but
// positive on aarch64; and when both operands are NaNs, which one comes
// through depends on the order the compiler gave them.  These take x86-64's
// default NaN everywhere and let the first NaN operand through.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace pullfile {

// The NaN of an invalid operation, as x86-64 makes it.
inline constexpr double kInvalidNaN = std::bit_cast<double>(std::uint64_t{0xFFF8000000000000});

// The result of an operation on a and b, its NaN settled as above.
inline double Settled(double result, double a, double b) {
  if (!std::isnan(result)) return result;
  if (std::isnan(a)) return a;
  return std::isnan(b) ? b : kInvalidNaN;
}

inline double Sum(double a, double b) { return Settled(a + b, a, b); }
inline double Difference(double a, double b) { return Settled(a - b, a, b); }
inline double Product(double a, double b) { return Settled(a * b, a, b); }
inline double Quotient(double a, double b) { return Settled(a / b, a, b); }

}  // namespace pullfile
