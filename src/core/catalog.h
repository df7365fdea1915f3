// The vocabulary of measurable quantities.  Entry indexes are part of the
// host interface: a host finds a quantity of a point by its index.
#pragma once

#include "pullfile/pullfile.h"

namespace pullfile {

// Indexes of the named entries that the readers and the parser refer to,
// by the names of the public header.
namespace entry {
constexpr int kFreq = PULLFILE_ENTRY_FREQ;
constexpr int kPinAvail = PULLFILE_ENTRY_PIN_AVAIL;
constexpr int kPinDeliv = PULLFILE_ENTRY_PIN_DELIV;
constexpr int kReflCoef = PULLFILE_ENTRY_REFL_COEF;
constexpr int kReflLog = PULLFILE_ENTRY_REFL_LOG;
constexpr int kPout = PULLFILE_ENTRY_POUT;
constexpr int kGt = PULLFILE_ENTRY_GT;
constexpr int kGp = PULLFILE_ENTRY_GP;
constexpr int kEff = PULLFILE_ENTRY_EFF;
constexpr int kGtS = PULLFILE_ENTRY_GT_S;
constexpr int kDeltaGt = PULLFILE_ENTRY_DELTA_GT;
constexpr int kSpurious = PULLFILE_ENTRY_SPURIOUS;
constexpr int kSpurFreq = PULLFILE_ENTRY_SPUR_FREQ;
constexpr int kMeasFreq = PULLFILE_ENTRY_MEAS_FREQ;
constexpr int kTMeas = PULLFILE_ENTRY_TMEAS;
constexpr int kToneSep = PULLFILE_ENTRY_TONE_SEP;
constexpr int kCarrier = PULLFILE_ENTRY_CARRIER;
constexpr int kCarrierUp = PULLFILE_ENTRY_CARRIER_UP;
constexpr int kCarrierLo = PULLFILE_ENTRY_CARRIER_LO;
constexpr int kI3 = PULLFILE_ENTRY_I3;
constexpr int kI3Up = PULLFILE_ENTRY_I3_UP;
constexpr int kI3Lo = PULLFILE_ENTRY_I3_LO;
constexpr int kCOverI3 = PULLFILE_ENTRY_C_OVER_I3;
constexpr int kIp3 = PULLFILE_ENTRY_IP3;
constexpr int kI5 = PULLFILE_ENTRY_I5;
constexpr int kI5Up = PULLFILE_ENTRY_I5_UP;
constexpr int kI5Lo = PULLFILE_ENTRY_I5_LO;
constexpr int kCOverI5 = PULLFILE_ENTRY_C_OVER_I5;
constexpr int kIp5 = PULLFILE_ENTRY_IP5;
constexpr int kI7 = PULLFILE_ENTRY_I7;
constexpr int kI7Up = PULLFILE_ENTRY_I7_UP;
constexpr int kI7Lo = PULLFILE_ENTRY_I7_LO;
constexpr int kCOverI7 = PULLFILE_ENTRY_C_OVER_I7;
constexpr int kIp7 = PULLFILE_ENTRY_IP7;
constexpr int kC2nd = PULLFILE_ENTRY_C_2ND;
constexpr int kC3rd = PULLFILE_ENTRY_C_3RD;
constexpr int kAcpr1High = PULLFILE_ENTRY_ACPR1_HIGH;
constexpr int kEvmRms = PULLFILE_ENTRY_EVM_RMS;
constexpr int kEvmPeak = PULLFILE_ENTRY_EVM_PEAK;
constexpr int kGammaInMag = PULLFILE_ENTRY_GAMMA_IN_MAG;
constexpr int kGammaInPha = PULLFILE_ENTRY_GAMMA_IN_PHA;
constexpr int kTransPha = PULLFILE_ENTRY_TRANS_PHA;
constexpr int kAmPm = PULLFILE_ENTRY_AM_PM;
constexpr int kCompression = PULLFILE_ENTRY_COMPRESSION;
constexpr int kExpansion = PULLFILE_ENTRY_EXPANSION;
constexpr int kPpk = PULLFILE_ENTRY_PPK;
constexpr int kPpkAveRat = PULLFILE_ENTRY_PPK_AVE_RAT;
constexpr int kPpkMinRat = PULLFILE_ENTRY_PPK_MIN_RAT;
constexpr int kVantoril = PULLFILE_ENTRY_VANTORIL;
constexpr int kVqSupply = PULLFILE_ENTRY_VQ_OUT;
constexpr int kIqSupply = PULLFILE_ENTRY_IQ_OUT;
constexpr int kVSupply = PULLFILE_ENTRY_V_OUT;
constexpr int kISupply = PULLFILE_ENTRY_I_OUT;
constexpr int kSourceGamma = PULLFILE_ENTRY_SOURCE_GAMMA;
constexpr int kLoadGamma = PULLFILE_ENTRY_LOAD_GAMMA;
constexpr int kSrc2ndMag = PULLFILE_ENTRY_GAMMA_SRC_2ND_MAG;
constexpr int kSrc2ndPha = PULLFILE_ENTRY_GAMMA_SRC_2ND_PHA;
constexpr int kSrc3rdMag = PULLFILE_ENTRY_GAMMA_SRC_3RD_MAG;
constexpr int kSrc3rdPha = PULLFILE_ENTRY_GAMMA_SRC_3RD_PHA;
constexpr int kLd2ndMag = PULLFILE_ENTRY_GAMMA_LD_2ND_MAG;
constexpr int kLd2ndPha = PULLFILE_ENTRY_GAMMA_LD_2ND_PHA;
constexpr int kLd3rdMag = PULLFILE_ENTRY_GAMMA_LD_3RD_MAG;
constexpr int kLd3rdPha = PULLFILE_ENTRY_GAMMA_LD_3RD_PHA;
}  // namespace entry

constexpr int kSupplies = 6;  // out, in, aux1 .. aux4

// The fresh catalog: every name, unit and complex marker, nothing
// present.  Built by the compiler; read calls read it in place.
const ParameterCatalog& FreshCatalog();
// Copies the fresh catalog into *catalog.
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
