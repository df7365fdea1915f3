#include "core/data_line.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/catalog.h"
#include "core/char_class.h"
#include "core/portable_arithmetic.h"
#include "core/portable_math.h"
#include "core/scan.h"
#include "core/text.h"

namespace pullfile {
namespace {

// The cursor rule of data lines: after each value the cursor moves to the
// next "." and then to the next blank, so every value carries a decimal
// point and values are separated by blanks.  Once either is missing the
// cursor is lost and further reads leave their targets unchanged.
class ValueCursor {
 public:
  explicit ValueCursor(const char* text) : cursor_(text) {}

  void Read(double* target) { cursor_ = ScanAndSkipNumber(cursor_, target); }

  void ReadPolar(Complex* target, Conversions& conversions) {
    if (cursor_ == nullptr) return;
    double magnitude = 0.0, degrees = 0.0;
    int stored = 0;
    cursor_ = ScanAndSkipTwoNumbers(cursor_, &magnitude, &degrees, &stored);
    if (stored == 2) conversions.PolarToRect(magnitude, degrees, target);
  }

 private:
  const char* cursor_;
};

class LineParser {
 public:
  LineParser(const ParameterCatalog& catalog, const ColumnMap& map, const char* cursor,
             MeasuredPoint& point, Conversions& conversions)
      : catalog_(catalog), map_(map), values_(cursor), p_(point), conversions_(conversions) {}

  void Run() {
    PowersAndGains();
    Supplies();
    Efficiency();
    TwoTone();
    HarmonicsAndModulation();
    PeakPowers();
    UserValues();
  }

 private:
  bool Has(int index) const { return IsPresent(catalog_.entries[index]); }
  void ReadIf(int index, double* target) {
    if (Has(index)) values_.Read(target);
  }
  double FromDb(double db) { return conversions_.FromDb(db); }
  void ReadPolar(Complex* target) { values_.ReadPolar(target, conversions_); }
  // A quantity with a default: the value when the column is there, else
  // the fallback.
  void ReadOr(int index, double* target, double fallback) {
    if (Has(index)) {
      values_.Read(target);
    } else {
      *target = fallback;
    }
  }

  void PowersAndGains() {
    ReadOr(entry::kFreq, &p_.freq, 0.0);
    ReadOr(entry::kPinAvail, &p_.pinAvail, kNoDb);
    ReadOr(entry::kPinDeliv, &p_.pinDeliv, p_.pinAvail);
    ReadOr(entry::kReflCoef, &p_.reflCoef, 0.0);
    ReadOr(entry::kReflLog, &p_.reflDb, kNoDb);
    ReadIf(entry::kPout, &p_.pout);
    // Gains without their own column are formed from the dB values.
    if (map_.gtColumn != 0) {
      values_.Read(&p_.gt);
    } else {
      p_.gt = Has(entry::kPout) && Has(entry::kPinAvail) ? Difference(p_.pout, p_.pinAvail) : kNoDb;
    }
    if (map_.gpColumn != 0) {
      values_.Read(&p_.gp);
    } else {
      p_.gp = Has(entry::kPout) && Has(entry::kPinDeliv) ? Difference(p_.pout, p_.pinDeliv) : kNoDb;
    }
    p_.pinAvail = FromDb(p_.pinAvail);
    p_.pout = FromDb(p_.pout);
    p_.gt = FromDb(p_.gt);
    // Without its column the delivered power is the available one: the
    // same value, converted once.
    p_.pinDeliv = Has(entry::kPinDeliv) ? FromDb(p_.pinDeliv) : p_.pinAvail;
    p_.gp = FromDb(p_.gp);
  }

  void Supplies() {
    for (int s = 0; s < kSupplies; ++s) {
      ReadIf(entry::kVqSupply + s, &p_.vqSupply[s]);
      ReadIf(entry::kIqSupply + s, &p_.iqSupply[s]);
    }
    for (int s = 0; s < kSupplies; ++s) {
      ReadIf(entry::kVSupply + s, &p_.vSupply[s]);
      ReadIf(entry::kISupply + s, &p_.iSupply[s]);
    }
  }

  // Drain efficiency from the DC power of the supplies whose voltage the
  // file gives (volts times milliamperes: milliwatts), capped at 100.
  void Efficiency() {
    if (map_.effColumn != 0) {
      values_.Read(&p_.eff);
      return;
    }
    p_.eff = 0.0;
    if (!Has(entry::kPout) || !Has(entry::kVSupply) || !Has(entry::kISupply)) return;
    double dcPower = 0.0;
    for (int s = 0; s < kSupplies; ++s) {
      if (Has(entry::kVSupply + s)) dcPower += std::fabs(p_.vSupply[s] * p_.iSupply[s]);
    }
    if (dcPower > 1e-10) p_.eff = Quotient(Difference(p_.pout, p_.pinDeliv) * 100.0, dcPower);
    if (p_.eff > 100.0) p_.eff = 100.0;
  }

  // One intermodulation order: total, upper, lower, derived C/I, intercept.
  void Intermodulation(int first, double* total, double* up, double* lo, double* cOverI,
                       double* intercept) {
    ReadIf(first, total);
    ReadIf(first + 1, up);
    ReadIf(first + 2, lo);
    *cOverI = Has(entry::kCarrier) && Has(first) ? Difference(p_.carrier, *total) : kNoDb;
    ReadIf(first + 4, intercept);
  }

  void TwoTone() {
    ReadIf(entry::kToneSep, &p_.toneSep);
    ReadIf(entry::kCarrier, &p_.carrier);
    ReadIf(entry::kCarrierUp, &p_.carrierUp);
    ReadIf(entry::kCarrierLo, &p_.carrierLo);
    Intermodulation(entry::kI3, &p_.i3, &p_.i3Up, &p_.i3Lo, &p_.cOverI3, &p_.ip3);
    Intermodulation(entry::kI5, &p_.i5, &p_.i5Up, &p_.i5Lo, &p_.cOverI5, &p_.ip5);
    Intermodulation(entry::kI7, &p_.i7, &p_.i7Up, &p_.i7Lo, &p_.cOverI7, &p_.ip7);
  }

  void HarmonicsAndModulation() {
    // The magnitude entry decides each pair; the phase flags are not read.
    if (Has(entry::kSrc2ndMag)) ReadPolar(&p_.sourceGamma[1]);
    if (Has(entry::kSrc3rdMag)) ReadPolar(&p_.sourceGamma[2]);
    if (Has(entry::kLd2ndMag)) ReadPolar(&p_.loadGamma[1]);
    if (Has(entry::kLd3rdMag)) ReadPolar(&p_.loadGamma[2]);
    ReadIf(entry::kC2nd, &p_.c2nd);
    ReadIf(entry::kC3rd, &p_.c3rd);
    ReadIf(entry::kGtS, &p_.gtS);
    ReadIf(entry::kDeltaGt, &p_.deltaGt);
    ReadIf(entry::kSpurious, &p_.spurious);
    ReadIf(entry::kSpurFreq, &p_.spurFreq);
    double* const modulation[8] = {&p_.acpr1High, &p_.acpr1Low, &p_.acpr2High, &p_.acpr2Low,
                                   &p_.acpr3High, &p_.acpr3Low, &p_.evmRms,    &p_.evmPeak};
    for (int i = 0; i < 8; ++i) ReadIf(entry::kAcpr1High + i, modulation[i]);
    // A "meas_freq" column stands between the EVM values and the
    // transmission phase; taking its value keeps the later ones in step.
    ReadIf(entry::kMeasFreq, &p_.measFreq);
    ReadIf(entry::kTransPha, &p_.transPhase);
    if (Has(entry::kGammaInMag)) {
      ReadPolar(&p_.gammaIn);
    } else {
      p_.gammaIn = Complex{0.0, 0.0};
    }
  }

  void PeakPowers() {
    ReadIf(entry::kPpk, &p_.ppk);
    ReadIf(entry::kPpkAveRat, &p_.ppkAveRatio);
    ReadIf(entry::kPpkMinRat, &p_.ppkMinRatio);
    p_.ppk = FromDb(p_.ppk);
    p_.ppkAveRatio = FromDb(p_.ppkAveRatio);
    p_.ppkMinRatio = FromDb(p_.ppkMinRatio);
  }

  void UserValues() {
    for (int k = 0; k < catalog_.userCount && k < PULLFILE_USER_PARAMETERS; ++k) {
      if (IsPresent(catalog_.userEntries[k])) values_.Read(&p_.user[k]);
    }
  }

  const ParameterCatalog& catalog_;
  const ColumnMap& map_;
  ValueCursor values_;
  MeasuredPoint& p_;
  Conversions& conversions_;
};

}  // namespace

// The library's own 10^x, sine and cosine: a file gives the same bits on
// every system, whatever its C library rounds (see portable_math.h).
double FromDb(double db) { return TenToThe(db / 10.0); }

void PolarToRect(double magnitude, double degrees, Complex* out) {
  const double radians = degrees / 57.29578;
  double cosine = 0.0, sine = 0.0;
  PortableCosSin(radians, &cosine, &sine);
  // An infinite angle has no cosine or sine: the invalid operation's NaN.
  out->re = Product(magnitude, Settled(cosine, radians, radians));
  out->im = Product(magnitude, Settled(sine, radians, radians));
}

// Every slot starts as the conversion of +0, which is a true entry.
Conversions::Conversions() {
  const std::uint64_t zero = std::bit_cast<std::uint64_t>(0.0);
  Complex unit{};
  ::pullfile::PolarToRect(1.0, 0.0, &unit);
  const double one = ::pullfile::FromDb(0.0);
  for (Slot& slot : decibels_) slot = {zero, one, 0.0};
  for (Slot& slot : angles_) slot = {zero, unit.re, unit.im};
}

// Fibonacci hashing: the top bits of the product spread nearby values.
template <int kBits>
unsigned Conversions::SlotOf(std::uint64_t key) {
  return unsigned((key * 0x9E3779B97F4A7C15u) >> (64 - kBits));
}

double Conversions::FromDb(double db) {
  const std::uint64_t key = std::bit_cast<std::uint64_t>(db);
  Slot& slot = decibels_[SlotOf<kDecibelBits>(key)];
  if (slot.key != key) slot = {key, ::pullfile::FromDb(db), 0.0};
  return slot.first;
}

// The angle is remembered by its degrees; the magnitude multiplies the
// remembered cosine and sine as PolarToRect multiplies its own.
void Conversions::PolarToRect(double magnitude, double degrees, Complex* out) {
  const std::uint64_t key = std::bit_cast<std::uint64_t>(degrees);
  Slot& slot = angles_[SlotOf<kAngleBits>(key)];
  if (slot.key != key) {
    Complex unit{};
    ::pullfile::PolarToRect(1.0, degrees, &unit);
    slot = {key, unit.re, unit.im};
  }
  out->re = Product(magnitude, slot.first);
  out->im = Product(magnitude, slot.second);
}

void Conversions::ReadLeadingNumbers(const char** cursor, double* values, int count) {
  const char* const line = *cursor;
  // The same text up to a blank holds the same tokens, so the same values
  // and the same cursor after them.  strncmp stops at the end of a shorter
  // line.
  if (count == leadingCount_ && leadingLength_ > 0 &&
      std::strncmp(line, leadingText_, leadingLength_) == 0 && IsSpace(line[leadingLength_])) {
    std::copy(leadingValues_, leadingValues_ + count, values);
    *cursor = line + leadingLength_;
    return;
  }
  for (int k = 0; k < count; ++k) (void)ReadNextNumber(cursor, &values[k]);
  // Remembered only when the last token ended at a blank: a line that ends
  // sooner may be missing tokens.
  const std::size_t length = std::size_t(*cursor - line);
  leadingLength_ = 0;
  if (count > 0 && count <= kMostLeadingNumbers && length < kLongestLeadingText &&
      IsSpace(**cursor)) {
    std::memcpy(leadingText_, line, length);
    std::copy(values, values + count, leadingValues_);
    leadingLength_ = length;
    leadingCount_ = count;
  }
}

int16_t ParseDataLine(const ParameterCatalog& catalog, const ColumnMap& map, const char* cursor,
                      MeasuredPoint* point, Conversions& conversions) {
  LineParser(catalog, map, cursor, *point, conversions).Run();
  return 0;
}

}  // namespace pullfile
