// One data line of blank-separated numbers becomes the measured quantities
// of a point.  Values of the present quantities are taken in one fixed
// order; gains, efficiency and carrier-to-intermodulation ratios that the
// file leaves out are derived; dB and dBm values are stored linear.
#pragma once

#include <cstdint>

#include "core/header_map.h"
#include "pullfile/pullfile.h"

namespace pullfile {

// Reads the quantities at cursor into point; only the fields the parser
// owns are written.  Always 0.
int16_t ParseDataLine(const ParameterCatalog& catalog, const ColumnMap& map, const char* cursor,
                      MeasuredPoint* point);

// Magnitude and angle in degrees to real and imaginary part.  The bench
// divides by 57.29578, not by 180/pi at full precision.
void PolarToRect(double magnitude, double degrees, Complex* out);

// 10^(dB/10): milliwatts from dBm, a plain ratio from dB.
double FromDb(double db);

// The value that stands for a dB or dBm quantity that cannot be formed.
constexpr double kNoDb = -199.0;

}  // namespace pullfile
