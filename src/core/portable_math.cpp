// The library's 10^x, sine and cosine with exact products by Dekker's
// splitting, and the choice, once per process, of the fused build where
// the processor can run it: the fused build is faster and gives the same
// bits.
#define PULLFILE_FUSED_PRODUCTS 0
#define PULLFILE_MATH_VARIANT plain
#include "core/portable_math_body.h"

namespace pullfile {
namespace {

bool ProcessorFusesProducts() {
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
  __builtin_cpu_init();
  return __builtin_cpu_supports("fma");
#else
  return false;
#endif
}

bool UseFused() {
  static const bool fused = ProcessorFusesProducts();
  return fused;
}

}  // namespace

bool FusedProductsAvailable() { return UseFused(); }

double TenToThe(double x) { return UseFused() ? fused::TenToThe(x) : plain::TenToThe(x); }

double PortableCos(double radians) {
  return UseFused() ? fused::PortableCos(radians) : plain::PortableCos(radians);
}

double PortableSin(double radians) {
  return UseFused() ? fused::PortableSin(radians) : plain::PortableSin(radians);
}

void PortableCosSin(double radians, double* cosine, double* sine) {
  if (UseFused()) {
    fused::PortableCosSin(radians, cosine, sine);
  } else {
    plain::PortableCosSin(radians, cosine, sine);
  }
}

double TenToTheLongPath(double x) {
  return UseFused() ? fused::TenToTheLongPath(x) : plain::TenToTheLongPath(x);
}

double PortableCosLongPath(double radians) {
  return UseFused() ? fused::PortableCosLongPath(radians) : plain::PortableCosLongPath(radians);
}

double PortableSinLongPath(double radians) {
  return UseFused() ? fused::PortableSinLongPath(radians) : plain::PortableSinLongPath(radians);
}

}  // namespace pullfile
