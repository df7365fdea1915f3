// The three transcendental functions the readers need (10^x for dB values,
// sine and cosine for polar gammas), computed by the library itself from
// IEEE additions, multiplications and divisions only.  The C libraries of
// Linux and Windows round the last bit of pow, sin and cos differently for
// a few inputs in a thousand, and a Windows DLL would even take them from
// whichever msvcrt.dll the host's system has: a file must give the same
// record bits on every system.  The results are the correctly rounded
// values (the working precision is about 106 bits, so only an exact value
// within 2^-50 ulp of a rounding boundary could come out otherwise).
#pragma once

#include <cfloat>

// Every operation rounds to double: no wider intermediates (x87), no
// value-changing optimisations.
#if FLT_EVAL_METHOD != 0 || defined(__FAST_MATH__)
#error "pullfile needs IEEE double arithmetic: SSE2 on x86, no -ffast-math"
#endif

namespace pullfile {

// 10 to the power x.
double TenToThe(double x);

// Cosine and sine of an angle in radians, of any size: the reduction by
// multiples of pi/2 is exact.
double PortableCos(double radians);
double PortableSin(double radians);

// Both of one angle, as the two above give them, sharing the work.
void PortableCosSin(double radians, double* cosine, double* sine);

// The same by the long paths alone (what the functions above fall back to
// near a rounding boundary), for the tests that hold both to one result.
double TenToTheLongPath(double x);
double PortableCosLongPath(double radians);
double PortableSinLongPath(double radians);

// The two builds behind the functions above, with the same results: plain
// forms exact products by Dekker's splitting, fused by fused multiply-add,
// which only a processor that has the instruction can run (the functions
// above take it where FusedProductsAvailable()).
bool FusedProductsAvailable();

namespace plain {
double TenToThe(double x);
double PortableCos(double radians);
double PortableSin(double radians);
void PortableCosSin(double radians, double* cosine, double* sine);
double TenToTheLongPath(double x);
double PortableCosLongPath(double radians);
double PortableSinLongPath(double radians);
}  // namespace plain

namespace fused {
double TenToThe(double x);
double PortableCos(double radians);
double PortableSin(double radians);
void PortableCosSin(double radians, double* cosine, double* sine);
double TenToTheLongPath(double x);
double PortableCosLongPath(double radians);
double PortableSinLongPath(double radians);
}  // namespace fused

}  // namespace pullfile
