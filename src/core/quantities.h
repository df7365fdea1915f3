// The one table of named quantities: index, name and unit as the catalog
// carries them, the column header tokens that mark each one present, and
// whether a record keeps it linear (the file gives it in dBm or dB).  The
// catalog and the column header mapping are built from it; the data line
// parser's conversions are held to it by a test.  docs/catalog.tsv is its
// plain-text copy (a test keeps the two equal), to which the tool and the
// Python package are held by their tests.
#pragma once

#include "pullfile/pullfile.h"

namespace pullfile {

struct Quantity {
  int index;
  const char* name;  // "\xE2" is capital Gamma in code page 437
  const char* unit;
  // Header tokens, any case, either one marking the entry present; ""
  // when no column of its own marks it (derived, or mapped elsewhere).  A
  // magnitude column marks its phase entry too.
  const char* token;
  const char* alternateToken;
  bool storedLinear;
};

// clang-format off
inline constexpr Quantity kQuantities[PULLFILE_NAMED_PARAMETERS] = {
    {0, "Freq", "GHz", "Freq", "", false},
    {1, "Pin_avail", "dBm", "Pin_avail_dBm", "", true},
    {2, "Pin_deliv", "dBm", "Pin_deliv_dBm", "", true},
    {3, "Refl_coef", "Mag", "Refl_coef", "", false},
    {4, "Refl_log", "dB", "Refl_dB", "", false},
    {5, "Pout", "dBm", "Pout_dBm", "", true},
    {6, "Gt", "dB", "Gt_dB", "", true},
    {7, "Gp", "dB", "Gp_dB", "", true},
    {8, "Eff", "%", "Eff_%", "", false},
    {9, "Gt(s)", "dB", "Gt(s)", "", false},
    {10, "Delta_Gt", "dB", "Delta_Gt", "", false},
    {11, "Spurious", "dB", "Spurious", "", false},
    {12, "Spur_freq", "GHz", "Spur_freq", "", false},
    {13, "Meas_freq", "GHz", "meas_freq", "", false},
    {14, "TMeas", "Deg", "", "", false},
    {15, "tone_sep", "MHz", "Tone_sep_MHz", "", false},
    {16, "Carrier", "dBm", "C_dBm", "", false},
    {17, "Carrier_up", "dBm", "C_up_dBm", "", false},
    {18, "Carrier_lo", "dBm", "C_lo_dBm", "", false},
    {19, "I3", "dBm", "I3_dBm", "", false},
    {20, "I3_up", "dBm", "I3_up_dBm", "", false},
    {21, "I3_lo", "dBm", "I3_lo_dBm", "", false},
    {22, "C/I3", "dB", "", "", false},
    {23, "Ip3", "dBm", "IP3_dBm", "", false},
    {24, "I5", "dBm", "I5_dBm", "", false},
    {25, "I5_up", "dBm", "I5_up_dBm", "", false},
    {26, "I5_lo", "dBm", "I5_lo_dBm", "", false},
    {27, "C/I5", "dB", "", "", false},
    {28, "Ip5", "dBm", "IP5_dBm", "", false},
    {29, "I7", "dBm", "I7_dBm", "", false},
    {30, "I7_up", "dBm", "I7_up_dBm", "", false},
    {31, "I7_lo", "dBm", "I7_lo_dBm", "", false},
    {32, "C/I7", "dB", "", "", false},
    {33, "Ip7", "dBm", "IP7_dBm", "", false},
    {34, "C_2nd", "dBm", "C_2nd", "", false},
    {35, "C_3rd", "dBm", "C_3rd", "", false},
    {36, "ACPR1_high", "dBc", "acp_adj_up", "ACPR1_high", false},
    {37, "ACPR1_low", "dBc", "acp_adj_lo", "ACPR1_low", false},
    {38, "ACPR2_high", "dBc", "acp_alt_up", "ACPR2_high", false},
    {39, "ACPR2_low", "dBc", "acp_alt_lo", "ACPR2_low", false},
    {40, "ACPR3_high", "dBc", "acp_alt2_u", "ACPR3_high", false},
    {41, "ACPR3_low", "dBc", "acp_alt2_l", "ACPR3_low", false},
    {42, "EVM_rms", "%", "acp_ve_rms", "EVM_rms", false},
    {43, "EVM_peak", "Deg", "acp_phase_err", "EVM_peak", false},
    {44, "\xE2in_mag", "Mag", "Gamma_in_mag", "", false},
    {45, "\xE2in_pha", "Deg", "Gamma_in_mag", "", false},
    {46, "Trans_pha", "Deg", "trans_phase", "", false},
    {47, "am/pm", "Deg", "", "", false},
    {48, "compression", "dB", "", "", false},
    {49, "expansion", "dB", "", "", false},
    {50, "Ppk", "dBm", "Ppk_dBm", "", true},
    {51, "Ppk_ave_rat", "dB", "Ppk_ave_ratio", "", true},
    {52, "Ppk_min_rat", "dB", "Ppk_min_ratio", "", true},
    {53, "Vantoril", "", "", "", false},
    {54, "Vq_out", "V", "Vq_out_v", "", false},
    {55, "Vq_in", "V", "Vq_in_v", "", false},
    {56, "Vq_aux1", "V", "Vq_aux1_v", "", false},
    {57, "Vq_aux2", "V", "Vq_aux2_v", "", false},
    {58, "Vq_aux3", "V", "Vq_aux3_v", "", false},
    {59, "Vq_aux4", "V", "Vq_aux4_v", "", false},
    {60, "Iq_out", "mA", "Iq_out_mA", "", false},
    {61, "Iq_in", "mA", "Iq_in_mA", "", false},
    {62, "Iq_aux1", "mA", "Iq_aux1_mA", "", false},
    {63, "Iq_aux2", "mA", "Iq_aux2_mA", "", false},
    {64, "Iq_aux3", "mA", "Iq_aux3_mA", "", false},
    {65, "Iq_aux4", "mA", "Iq_aux4_mA", "", false},
    {66, "V_out", "V", "Vout_v", "", false},
    {67, "V_in", "V", "Vin_v", "", false},
    {68, "V_aux1", "V", "Vaux1_v", "", false},
    {69, "V_aux2", "V", "Vaux2_v", "", false},
    {70, "V_aux3", "V", "Vaux3_v", "", false},
    {71, "V_aux4", "V", "Vaux4_v", "", false},
    {72, "I_out", "mA", "Iout_mA", "", false},
    {73, "I_in", "mA", "Iin_mA", "", false},
    {74, "I_aux1", "mA", "Iaux1_mA", "", false},
    {75, "I_aux2", "mA", "Iaux2_mA", "", false},
    {76, "I_aux3", "mA", "Iaux3_mA", "", false},
    {77, "I_aux4", "mA", "Iaux4_mA", "", false},
    {78, "\xE2Src", "Real Imag", "", "", false},
    {79, "\xE2Src_2nd", "Real Imag", "", "", false},
    {80, "\xE2Src_3rd", "Real Imag", "", "", false},
    {81, "\xE2Src_4th", "Real Imag", "", "", false},
    {82, "\xE2Src_5th", "Real Imag", "", "", false},
    {83, "\xE2Src_6th", "Real Imag", "", "", false},
    {84, "\xE2Src_7th", "Real Imag", "", "", false},
    {85, "\xE2Src_8th", "Real Imag", "", "", false},
    {86, "\xE2Src_9th", "Real Imag", "", "", false},
    {87, "\xE2Src_10th", "Real Imag", "", "", false},
    {88, "\xE2Ld", "Real Imag", "", "", false},
    {89, "\xE2Ld_2nd", "Real Imag", "", "", false},
    {90, "\xE2Ld_3rd", "Real Imag", "", "", false},
    {91, "\xE2Ld_4th", "Real Imag", "", "", false},
    {92, "\xE2Ld_5th", "Real Imag", "", "", false},
    {93, "\xE2Ld_6th", "Real Imag", "", "", false},
    {94, "\xE2Ld_7th", "Real Imag", "", "", false},
    {95, "\xE2Ld_8th", "Real Imag", "", "", false},
    {96, "\xE2Ld_9th", "Real Imag", "", "", false},
    {97, "\xE2Ld_10th", "Real Imag", "", "", false},
    {98, "\xE2Src_2nd_mag", "Mag", "Gamma_s_2nd_mag", "", false},
    {99, "\xE2Src_2nd_pha", "Deg", "Gamma_s_2nd_mag", "", false},
    {100, "\xE2Src_3rd_mag", "Mag", "Gamma_s_3rd_mag", "", false},
    {101, "\xE2Src_3rd_pha", "Deg", "Gamma_s_3rd_mag", "", false},
    {102, "\xE2Ld_2nd_mag", "Mag", "Gamma_ld_2nd_mag", "", false},
    {103, "\xE2Ld_2nd_pha", "Deg", "Gamma_ld_2nd_mag", "", false},
    {104, "\xE2Ld_3rd_mag", "Mag", "Gamma_ld_3rd_mag", "", false},
    {105, "\xE2Ld_3rd_pha", "Deg", "Gamma_ld_3rd_mag", "", false},
};
// clang-format on

constexpr bool IndexedInOrder() {
  for (int i = 0; i < PULLFILE_NAMED_PARAMETERS; ++i) {
    if (kQuantities[i].index != i) return false;
  }
  return true;
}
static_assert(IndexedInOrder(), "each quantity stands at its own index");

}  // namespace pullfile
