// The vocabulary of measurable quantities.  Entry indexes are part of the
// host interface: a host finds a quantity of a point by its index.
#pragma once

#include "pullfile/pullfile.h"

namespace pullfile {

// Indexes of the named entries that the readers and the parser refer to.
namespace entry {
constexpr int kFreq = 0, kPinAvail = 1, kPinDeliv = 2, kReflCoef = 3, kReflLog = 4, kPout = 5,
              kGt = 6, kGp = 7, kEff = 8, kGtS = 9, kDeltaGt = 10, kSpurious = 11, kSpurFreq = 12,
              kMeasFreq = 13, kTMeas = 14, kToneSep = 15, kCarrier = 16, kCarrierUp = 17,
              kCarrierLo = 18, kI3 = 19, kI3Up = 20, kI3Lo = 21, kCOverI3 = 22, kIp3 = 23, kI5 = 24,
              kI5Up = 25, kI5Lo = 26, kCOverI5 = 27, kIp5 = 28, kI7 = 29, kI7Up = 30, kI7Lo = 31,
              kCOverI7 = 32, kIp7 = 33, kC2nd = 34, kC3rd = 35, kAcpr1High = 36, kEvmRms = 42,
              kEvmPeak = 43, kGammaInMag = 44, kGammaInPha = 45, kTransPha = 46, kAmPm = 47,
              kCompression = 48, kExpansion = 49, kPpk = 50, kPpkAveRat = 51, kPpkMinRat = 52,
              kVantoril = 53, kVqSupply = 54, kIqSupply = 60, kVSupply = 66, kISupply = 72,
              kSourceGamma = 78, kLoadGamma = 88, kSrc2ndMag = 98, kSrc2ndPha = 99,
              kSrc3rdMag = 100, kSrc3rdPha = 101, kLd2ndMag = 102, kLd2ndPha = 103, kLd3rdMag = 104,
              kLd3rdPha = 105;
}  // namespace entry

constexpr int kSupplies = 6;  // out, in, aux1 .. aux4

// Clears the catalog and writes every name, unit and complex marker.
void BuildParameterCatalog(ParameterCatalog* catalog);

inline bool IsPresent(const ParameterEntry& e) { return e.present > 0; }

// The two ways the header mapping and the readers set a flag while keeping
// a value that already says the right thing.
inline void Raise(ParameterEntry& e) {
  if (e.present < 1) e.present = 1;
}
inline void Lower(ParameterEntry& e) {
  if (e.present > 0) e.present = 0;
}

}  // namespace pullfile
