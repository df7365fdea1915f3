#include "core/catalog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace pullfile {
namespace {

struct NamedQuantity {
  const char* name;
  const char* unit;
};

// Entries 0 to 77 as the bench names them.  "\xE2" is capital Gamma in
// code page 437, stored as that single byte.
constexpr NamedQuantity kScalarEntries[78] = {
    {"Freq", "GHz"},       {"Pin_avail", "dBm"},  {"Pin_deliv", "dBm"},  {"Refl_coef", "Mag"},
    {"Refl_log", "dB"},    {"Pout", "dBm"},       {"Gt", "dB"},          {"Gp", "dB"},
    {"Eff", "%"},          {"Gt(s)", "dB"},       {"Delta_Gt", "dB"},    {"Spurious", "dB"},
    {"Spur_freq", "GHz"},  {"Meas_freq", "GHz"},  {"TMeas", "Deg"},      {"tone_sep", "MHz"},
    {"Carrier", "dBm"},    {"Carrier_up", "dBm"}, {"Carrier_lo", "dBm"}, {"I3", "dBm"},
    {"I3_up", "dBm"},      {"I3_lo", "dBm"},      {"C/I3", "dB"},        {"Ip3", "dBm"},
    {"I5", "dBm"},         {"I5_up", "dBm"},      {"I5_lo", "dBm"},      {"C/I5", "dB"},
    {"Ip5", "dBm"},        {"I7", "dBm"},         {"I7_up", "dBm"},      {"I7_lo", "dBm"},
    {"C/I7", "dB"},        {"Ip7", "dBm"},        {"C_2nd", "dBm"},      {"C_3rd", "dBm"},
    {"ACPR1_high", "dBc"}, {"ACPR1_low", "dBc"},  {"ACPR2_high", "dBc"}, {"ACPR2_low", "dBc"},
    {"ACPR3_high", "dBc"}, {"ACPR3_low", "dBc"},  {"EVM_rms", "%"},      {"EVM_peak", "Deg"},
    {"\xE2in_mag", "Mag"}, {"\xE2in_pha", "Deg"}, {"Trans_pha", "Deg"},  {"am/pm", "Deg"},
    {"compression", "dB"}, {"expansion", "dB"},   {"Ppk", "dBm"},        {"Ppk_ave_rat", "dB"},
    {"Ppk_min_rat", "dB"}, {"Vantoril", ""},      {"Vq_out", "V"},       {"Vq_in", "V"},
    {"Vq_aux1", "V"},      {"Vq_aux2", "V"},      {"Vq_aux3", "V"},      {"Vq_aux4", "V"},
    {"Iq_out", "mA"},      {"Iq_in", "mA"},       {"Iq_aux1", "mA"},     {"Iq_aux2", "mA"},
    {"Iq_aux3", "mA"},     {"Iq_aux4", "mA"},     {"V_out", "V"},        {"V_in", "V"},
    {"V_aux1", "V"},       {"V_aux2", "V"},       {"V_aux3", "V"},       {"V_aux4", "V"},
    {"I_out", "mA"},       {"I_in", "mA"},        {"I_aux1", "mA"},      {"I_aux2", "mA"},
    {"I_aux3", "mA"},      {"I_aux4", "mA"},
};

// Entries 98 to 105: magnitude and phase of the 2nd and 3rd harmonic
// gammas.
constexpr NamedQuantity kHarmonicPolarEntries[8] = {
    {"\xE2Src_2nd_mag", "Mag"}, {"\xE2Src_2nd_pha", "Deg"}, {"\xE2Src_3rd_mag", "Mag"},
    {"\xE2Src_3rd_pha", "Deg"}, {"\xE2Ld_2nd_mag", "Mag"},  {"\xE2Ld_2nd_pha", "Deg"},
    {"\xE2Ld_3rd_mag", "Mag"},  {"\xE2Ld_3rd_pha", "Deg"},
};

// Every catalog name and unit fits its 13-byte field.
void SetEntry(ParameterEntry& e, const char* name, const char* unit) {
  std::memcpy(e.name, name, std::min(std::strlen(name), sizeof e.name - 1));
  std::memcpy(e.unit, unit, std::min(std::strlen(unit), sizeof e.unit - 1));
}

// Complex gamma entries 78 + h (source) and 88 + h (load) of harmonic h + 1:
// no suffix for the fundamental, "_2nd", "_3rd", then "_%dth".
void SetGammaEntry(ParameterEntry& e, const char* side, int h) {
  char name[16];
  if (h == 0) {
    std::snprintf(name, sizeof name, "\xE2%s", side);
  } else if (h == 1) {
    std::snprintf(name, sizeof name, "\xE2%s_2nd", side);
  } else if (h == 2) {
    std::snprintf(name, sizeof name, "\xE2%s_3rd", side);
  } else {
    std::snprintf(name, sizeof name, "\xE2%s_%dth", side, h + 1);
  }
  SetEntry(e, name, "Real Imag");
  e.isComplex = 1;
}

}  // namespace

void BuildParameterCatalog(ParameterCatalog* catalog) {
  std::memset(catalog, 0, sizeof *catalog);
  for (int i = 0; i < 78; ++i) {
    SetEntry(catalog->entries[i], kScalarEntries[i].name, kScalarEntries[i].unit);
  }
  for (int h = 0; h < PULLFILE_GAMMA_HARMONICS; ++h) {
    SetGammaEntry(catalog->entries[entry::kSourceGamma + h], "Src", h);
    SetGammaEntry(catalog->entries[entry::kLoadGamma + h], "Ld", h);
  }
  for (int i = 0; i < 8; ++i) {
    SetEntry(catalog->entries[entry::kSrc2ndMag + i], kHarmonicPolarEntries[i].name,
             kHarmonicPolarEntries[i].unit);
  }
  for (int k = 0; k < PULLFILE_USER_PARAMETERS; ++k) {
    std::snprintf(catalog->userEntries[k].name, sizeof catalog->userEntries[k].name, "Puser_%d", k);
  }
}

}  // namespace pullfile
