#include "core/header_map.h"

#include <cstring>
#include <string_view>

#include "core/catalog.h"
#include "core/char_class.h"
#include "core/quantities.h"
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
  // Whether the line names the entry's column, by either of its tokens.
  bool Named(int index) const {
    const Quantity& q = kQuantities[index];
    return HasToken(q.token) || (q.alternateToken[0] != '\0' && HasToken(q.alternateToken));
  }
  void ByToken(int index) { Set(index, Named(index)); }
  // A magnitude column marks its magnitude and its phase entry.
  void PairByToken(int magnitudeIndex) {
    const bool present = Named(magnitudeIndex);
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

// One intermodulation order: products, derived carrier-to-IM ratio and
// intercept point (entries first .. first + 4).
void MapIntermodulation(HeaderMapping& m, int first) {
  m.ByToken(first);
  m.ByToken(first + 1);
  m.ByToken(first + 2);
  m.Set(first + 3, m.Present(entry::kCarrier) && m.Present(first));
  m.ByToken(first + 4);
}

void MapPowersAndGains(HeaderMapping& m, ColumnMap* map) {
  m.ByToken(entry::kFreq);
  m.ByToken(entry::kPinAvail);
  m.ByToken(entry::kPinDeliv);
  m.ByToken(entry::kReflCoef);
  m.ByToken(entry::kReflLog);
  m.ByToken(entry::kPout);
  // Without its own column the transducer gain is derived when output and
  // available input power stand anywhere in the line (a substring test).
  map->gtColumn = m.Named(entry::kGt) ? 1 : 0;
  m.Set(entry::kGt,
        map->gtColumn != 0 || (Contains(m.line(), "Pout") && Contains(m.line(), "Pin_avail")));
  map->gpColumn = m.Named(entry::kGp) ? 1 : 0;
  m.Set(entry::kGp, map->gpColumn != 0 || (m.Present(entry::kPout) && m.Present(entry::kPinDeliv)));
}

void MapSupplies(HeaderMapping& m) {
  for (int s = 0; s < kSupplies; ++s) {
    m.ByToken(entry::kVqSupply + s);
    m.ByToken(entry::kIqSupply + s);
  }
  for (int s = 0; s < kSupplies; ++s) {
    m.ByToken(entry::kVSupply + s);
    m.ByToken(entry::kISupply + s);
  }
}

void MapEfficiency(HeaderMapping& m, ColumnMap* map) {
  map->effColumn = m.Named(entry::kEff) ? 1 : 0;
  m.Set(entry::kEff,
        map->effColumn != 0 ||
            (m.Present(entry::kPout) && m.Present(entry::kVSupply) && m.Present(entry::kISupply)));
}

void MapTwoToneAndHarmonics(HeaderMapping& m) {
  m.ByToken(entry::kToneSep);
  m.ByToken(entry::kCarrier);
  m.ByToken(entry::kCarrierUp);
  m.ByToken(entry::kCarrierLo);
  MapIntermodulation(m, entry::kI3);
  MapIntermodulation(m, entry::kI5);
  MapIntermodulation(m, entry::kI7);
  m.PairByToken(entry::kSrc2ndMag);
  m.PairByToken(entry::kSrc3rdMag);
  m.PairByToken(entry::kLd2ndMag);
  m.PairByToken(entry::kLd3rdMag);
  m.ByToken(entry::kC2nd);
  m.ByToken(entry::kC3rd);
}

void MapRemaining(HeaderMapping& m) {
  m.ByToken(entry::kGtS);
  m.ByToken(entry::kDeltaGt);
  m.ByToken(entry::kSpurious);
  m.ByToken(entry::kSpurFreq);
  for (int i = entry::kAcpr1High; i <= entry::kEvmPeak; ++i) m.ByToken(i);
  m.ByToken(entry::kMeasFreq);
  m.ByToken(entry::kTransPha);
  m.AmPm();
  m.PairByToken(entry::kGammaInMag);
  m.ByToken(entry::kPpk);
  m.ByToken(entry::kPpkAveRat);
  m.ByToken(entry::kPpkMinRat);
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
