// One data line of blank-separated numbers becomes the measured quantities
// of a point.  Values of the present quantities are taken in one fixed
// order; gains, efficiency and carrier-to-intermodulation ratios that the
// file leaves out are derived; dB and dBm values are stored linear.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/header_map.h"
#include "pullfile/pullfile.h"

namespace pullfile {

// Magnitude and angle in degrees to real and imaginary part.  The bench
// divides by 57.29578, not by 180/pi at full precision.
void PolarToRect(double magnitude, double degrees, Complex* out);

// 10^(dB/10): milliwatts from dBm, a plain ratio from dB.
double FromDb(double db);

// The conversions of one read remembered by the bits of their argument.
// Values repeat down a file: the input powers of a sweep at every state
// and frequency, a state's angle on each of its lines, the stand-in for a
// gain that cannot be formed.  A remembered result is the conversion's own,
// so records come out bit for bit as without it.  One per thread of a read.
class Conversions {
 public:
  Conversions();
  double FromDb(double db);
  void PolarToRect(double magnitude, double degrees, Complex* out);

  // Up to kMostLeadingNumbers numbers read from *cursor one after another
  // as ReadNextNumber reads them, remembered by the text they stand in: a
  // plan repeats a line's leading numbers (the measured flag and the gamma
  // pairs) on every step of the sweep within, and a line that begins with
  // the same tokens takes the same values without converting them again.
  void ReadLeadingNumbers(const char** cursor, double* values, int count);
  static constexpr int kMostLeadingNumbers = 1 + 4 * PULLFILE_GAMMA_HARMONICS;

 private:
  struct Slot {
    std::uint64_t key;  // bits of the argument
    double first;       // 10^(dB/10), or the cosine
    double second;      // the sine
  };
  // A sweep's input powers return at every state and frequency, with
  // a line's unique output power and gain in between: the decibel table
  // is large enough to keep them.
  static constexpr int kDecibelBits = 9;
  static constexpr int kAngleBits = 6;
  template <int kBits>
  static unsigned SlotOf(std::uint64_t key);

  Slot decibels_[1 << kDecibelBits];
  Slot angles_[1 << kAngleBits];

  // The last leading numbers read and their text, up to the blank after
  // the last one (0 characters: none remembered).
  static constexpr std::size_t kLongestLeadingText = 160;
  char leadingText_[kLongestLeadingText];
  std::size_t leadingLength_ = 0;
  int leadingCount_ = 0;
  double leadingValues_[kMostLeadingNumbers];
};

// Reads the quantities at cursor into point; only the fields the parser
// owns are written.  Always 0.
int16_t ParseDataLine(const ParameterCatalog& catalog, const ColumnMap& map, const char* cursor,
                      MeasuredPoint* point, Conversions& conversions);

// The value that stands for a dB or dBm quantity that cannot be formed.
constexpr double kNoDb = -199.0;

}  // namespace pullfile
