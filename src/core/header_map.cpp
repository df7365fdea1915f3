#include "core/header_map.h"

#include <cstring>
#include <string_view>

#include "core/catalog.h"
#include "core/char_class.h"
#include "core/text.h"

namespace pullfile {
namespace {

// The tokens of a column header line, split once: the mapping asks for some
// seventy names, and the older sweep plans carry a header line in every
// block, so searching the whole line for each name would cost more than
// reading the block's data.  Tokens are delimited as FindToken delimits
// them (blank, comma, tab, line feed; a closing CR LF ends the line), and
// Has(name) is true exactly when FindToken would find the name.
class HeaderTokens {
 public:
  explicit HeaderTokens(const char* line) {
    std::size_t length = std::strlen(line);
    if (length >= 2 && line[length - 2] == '\r' && line[length - 1] == '\n') length -= 2;
    for (std::size_t i = 0; i < length;) {
      while (i < length && IsTokenDelimiter(line[i])) ++i;
      const std::size_t start = i;
      while (i < length && !IsTokenDelimiter(line[i])) ++i;
      if (i == start) continue;
      if (count_ == kMaxTokens) {
        fullLine_ = line;
        return;
      }
      tokens_[count_++] = std::string_view(line + start, i - start);
    }
  }

  bool Has(const char* name) const {
    if (fullLine_ != nullptr) return FindToken(fullLine_, name) != nullptr;
    const std::size_t length = std::strlen(name);
    for (std::size_t t = 0; t < count_; ++t) {
      if (tokens_[t].size() == length && EqualNoCase(tokens_[t], name)) return true;
    }
    return false;
  }

 private:
  static char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
  static bool EqualNoCase(std::string_view token, const char* name) {
    for (std::size_t i = 0; i < token.size(); ++i) {
      if (Upper(token[i]) != Upper(name[i])) return false;
    }
    return true;
  }

  // Header lines name a few dozen columns; a line with more tokens than
  // this is searched name by name instead.
  static constexpr std::size_t kMaxTokens = 256;
  std::string_view tokens_[kMaxTokens];
  std::size_t count_ = 0;
  const char* fullLine_ = nullptr;
};

class HeaderMapping {
 public:
  HeaderMapping(const ParameterCatalog& source, const char* line, ParameterCatalog* output)
      : source_(source), line_(line), tokens_(line), output_(*output) {}

  bool HasToken(const char* name) const { return tokens_.Has(name); }
  bool Present(int index) const { return IsPresent(output_.entries[index]); }

  // Copies the entry from the source and raises or lowers the copy.
  void Set(int index, bool present) {
    ParameterEntry& e = output_.entries[index];
    e = source_.entries[index];
    if (present) {
      Raise(e);
    } else {
      Lower(e);
    }
  }
  void ByToken(int index, const char* name) { Set(index, HasToken(name)); }
  void ByEitherToken(int index, const char* a, const char* b) {
    Set(index, HasToken(a) || HasToken(b));
  }
  // A magnitude column marks its magnitude and its phase entry.
  void PairByToken(int magnitudeIndex, const char* name) {
    const bool present = HasToken(name);
    Set(magnitudeIndex, present);
    Set(magnitudeIndex + 1, present);
  }
  // am/pm: never raised; lowered when there is no transmission phase.
  void AmPm() {
    ParameterEntry& e = output_.entries[entry::kAmPm];
    e = source_.entries[entry::kAmPm];
    if (!Present(entry::kTransPha)) Lower(e);
  }
  const char* line() const { return line_; }

 private:
  const ParameterCatalog& source_;
  const char* line_;
  const HeaderTokens tokens_;
  ParameterCatalog& output_;
};

// Supply columns: quiescent ("Vq_out_v", "Iq_out_mA", ...) and under drive
// ("Vout_v", "Iout_mA", ...), voltage then current for each supply.
constexpr const char* kQuiescentColumns[kSupplies][2] = {
    {"Vq_out_v", "Iq_out_mA"},   {"Vq_in_v", "Iq_in_mA"},     {"Vq_aux1_v", "Iq_aux1_mA"},
    {"Vq_aux2_v", "Iq_aux2_mA"}, {"Vq_aux3_v", "Iq_aux3_mA"}, {"Vq_aux4_v", "Iq_aux4_mA"}};
constexpr const char* kDriveColumns[kSupplies][2] = {
    {"Vout_v", "Iout_mA"},   {"Vin_v", "Iin_mA"},     {"Vaux1_v", "Iaux1_mA"},
    {"Vaux2_v", "Iaux2_mA"}, {"Vaux3_v", "Iaux3_mA"}, {"Vaux4_v", "Iaux4_mA"}};

// Entries 36 to 43 with their two interchangeable header names.
constexpr const char* kModulationColumns[8][2] = {
    {"acp_adj_up", "ACPR1_high"}, {"acp_adj_lo", "ACPR1_low"},  {"acp_alt_up", "ACPR2_high"},
    {"acp_alt_lo", "ACPR2_low"},  {"acp_alt2_u", "ACPR3_high"}, {"acp_alt2_l", "ACPR3_low"},
    {"acp_ve_rms", "EVM_rms"},    {"acp_phase_err", "EVM_peak"}};

// One intermodulation order: products, derived carrier-to-IM ratio and
// intercept point (entries first .. first + 4).
void MapIntermodulation(HeaderMapping& m, int first, const char* total, const char* up,
                        const char* lo, const char* intercept) {
  m.ByToken(first, total);
  m.ByToken(first + 1, up);
  m.ByToken(first + 2, lo);
  m.Set(first + 3, m.Present(entry::kCarrier) && m.Present(first));
  m.ByToken(first + 4, intercept);
}

void MapPowersAndGains(HeaderMapping& m, ColumnMap* map) {
  m.ByToken(entry::kFreq, "Freq");
  m.ByToken(entry::kPinAvail, "Pin_avail_dBm");
  m.ByToken(entry::kPinDeliv, "Pin_deliv_dBm");
  m.ByToken(entry::kReflCoef, "Refl_coef");
  m.ByToken(entry::kReflLog, "Refl_dB");
  m.ByToken(entry::kPout, "Pout_dBm");
  // Without its own column the transducer gain is derived when output and
  // available input power stand anywhere in the line (a substring test).
  map->gtColumn = m.HasToken("Gt_dB") ? 1 : 0;
  m.Set(entry::kGt,
        map->gtColumn != 0 || (Contains(m.line(), "Pout") && Contains(m.line(), "Pin_avail")));
  map->gpColumn = m.HasToken("Gp_dB") ? 1 : 0;
  m.Set(entry::kGp, map->gpColumn != 0 || (m.Present(entry::kPout) && m.Present(entry::kPinDeliv)));
}

void MapSupplies(HeaderMapping& m) {
  for (int s = 0; s < kSupplies; ++s) {
    m.ByToken(entry::kVqSupply + s, kQuiescentColumns[s][0]);
    m.ByToken(entry::kIqSupply + s, kQuiescentColumns[s][1]);
  }
  for (int s = 0; s < kSupplies; ++s) {
    m.ByToken(entry::kVSupply + s, kDriveColumns[s][0]);
    m.ByToken(entry::kISupply + s, kDriveColumns[s][1]);
  }
}

void MapEfficiency(HeaderMapping& m, ColumnMap* map) {
  map->effColumn = m.HasToken("Eff_%") ? 1 : 0;
  m.Set(entry::kEff,
        map->effColumn != 0 ||
            (m.Present(entry::kPout) && m.Present(entry::kVSupply) && m.Present(entry::kISupply)));
}

void MapTwoToneAndHarmonics(HeaderMapping& m) {
  m.ByToken(entry::kToneSep, "Tone_sep_MHz");
  m.ByToken(entry::kCarrier, "C_dBm");
  m.ByToken(entry::kCarrierUp, "C_up_dBm");
  m.ByToken(entry::kCarrierLo, "C_lo_dBm");
  MapIntermodulation(m, entry::kI3, "I3_dBm", "I3_up_dBm", "I3_lo_dBm", "IP3_dBm");
  MapIntermodulation(m, entry::kI5, "I5_dBm", "I5_up_dBm", "I5_lo_dBm", "IP5_dBm");
  MapIntermodulation(m, entry::kI7, "I7_dBm", "I7_up_dBm", "I7_lo_dBm", "IP7_dBm");
  m.PairByToken(entry::kSrc2ndMag, "Gamma_s_2nd_mag");
  m.PairByToken(entry::kSrc3rdMag, "Gamma_s_3rd_mag");
  m.PairByToken(entry::kLd2ndMag, "Gamma_ld_2nd_mag");
  m.PairByToken(entry::kLd3rdMag, "Gamma_ld_3rd_mag");
  m.ByToken(entry::kC2nd, "C_2nd");
  m.ByToken(entry::kC3rd, "C_3rd");
}

void MapRemaining(HeaderMapping& m) {
  m.ByToken(entry::kGtS, "Gt(s)");
  m.ByToken(entry::kDeltaGt, "Delta_Gt");
  m.ByToken(entry::kSpurious, "Spurious");
  m.ByToken(entry::kSpurFreq, "Spur_freq");
  for (int i = 0; i < 8; ++i) {
    m.ByEitherToken(entry::kAcpr1High + i, kModulationColumns[i][0], kModulationColumns[i][1]);
  }
  m.ByToken(entry::kMeasFreq, "meas_freq");
  m.ByToken(entry::kTransPha, "trans_phase");
  m.AmPm();
  m.PairByToken(entry::kGammaInMag, "Gamma_in_mag");
  m.ByToken(entry::kPpk, "Ppk_dBm");
  m.ByToken(entry::kPpkAveRat, "Ppk_ave_ratio");
  m.ByToken(entry::kPpkMinRat, "Ppk_min_ratio");
}

}  // namespace

void MapColumnHeader(const ParameterCatalog& source, const char* line, ParameterCatalog* output,
                     ColumnMap* map) {
  HeaderMapping m(source, line, output);
  MapPowersAndGains(m, map);
  MapSupplies(m);
  MapEfficiency(m, map);
  MapTwoToneAndHarmonics(m);
  MapRemaining(m);
}

}  // namespace pullfile
