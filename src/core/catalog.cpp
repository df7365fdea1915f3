#include "core/catalog.h"

#include <cstddef>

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

// Copies text into a field, cut to its size less the terminator (every
// catalog name and unit fits).
template <std::size_t N>
constexpr void SetText(char (&field)[N], const char* text) {
  for (std::size_t k = 0; k + 1 < N && text[k] != '\0'; ++k) field[k] = text[k];
}

constexpr void SetEntry(ParameterEntry& e, const char* name, const char* unit) {
  SetText(e.name, name);
  SetText(e.unit, unit);
}

// Complex gamma entries 78 + h (source) and 88 + h (load) of harmonic h + 1:
// no suffix for the fundamental, "_2nd", "_3rd", then "_%dth".
constexpr void SetGammaEntry(ParameterEntry& e, const char* side, int h) {
  char name[16] = "\xE2";
  std::size_t n = 1;
  for (const char* c = side; *c != '\0'; ++c) name[n++] = *c;
  const char* suffix = h == 1 ? "_2nd" : h == 2 ? "_3rd" : h == 9 ? "_10th" : "_4th";
  if (h >= 3 && h <= 8) {
    name[n++] = '_';
    name[n++] = char('0' + h + 1);
    suffix = "th";
  }
  if (h != 0) {
    for (const char* c = suffix; *c != '\0'; ++c) name[n++] = *c;
  }
  SetEntry(e, name, "Real Imag");
  e.isComplex = 1;
}

// "Puser_0" .. "Puser_24".
constexpr void SetUserEntry(ParameterEntry& e, int k) {
  char name[9] = "Puser_";
  std::size_t n = 6;
  if (k >= 10) name[n++] = char('0' + k / 10);
  name[n] = char('0' + k % 10);
  SetText(e.name, name);
}

constexpr ParameterCatalog MakeCatalog() {
  ParameterCatalog catalog{};
  for (int i = 0; i < 78; ++i) {
    SetEntry(catalog.entries[i], kScalarEntries[i].name, kScalarEntries[i].unit);
  }
  for (int h = 0; h < PULLFILE_GAMMA_HARMONICS; ++h) {
    SetGammaEntry(catalog.entries[entry::kSourceGamma + h], "Src", h);
    SetGammaEntry(catalog.entries[entry::kLoadGamma + h], "Ld", h);
  }
  for (int i = 0; i < 8; ++i) {
    SetEntry(catalog.entries[entry::kSrc2ndMag + i], kHarmonicPolarEntries[i].name,
             kHarmonicPolarEntries[i].unit);
  }
  for (int k = 0; k < PULLFILE_USER_PARAMETERS; ++k) SetUserEntry(catalog.userEntries[k], k);
  return catalog;
}

// Built once, by the compiler: a read call copies it.
constexpr ParameterCatalog kCatalog = MakeCatalog();

}  // namespace

const ParameterCatalog& FreshCatalog() { return kCatalog; }

void BuildParameterCatalog(ParameterCatalog* catalog) { *catalog = kCatalog; }

}  // namespace pullfile
