/*
 * Turns what a catalog and the points of a record hold into the tool's columns, each with an
 * accessor that reads its value from a point. AddGammaColumns and AddCatalogColumns append to
 * data.columns; the first also sets the harmonic counts that GammasShown reads, so the rows and
 * the pulled coefficient must be in place before it. MarkDerivedColumns rereads the file's header
 * lines and flags columns already in the list, so it has to run after both. ShownValue and
 * ShownUnit then choose between file units and stored linear values.
 */
#include "columns.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "format.h"

namespace pullfile::tool {

// A 20 dBm value is stored as 100; without linear, ToDb brings it back to 20 and the rounding
// drops stray digits of the round trip. Other columns pass through unchanged whatever linear says.
double ShownValue(const Column& column, const MeasuredPoint& point, bool linear) {
  const double value = column.stored(point);
  return column.storedLinear && !linear ? RoundSignificant(ToDb(value)) : value;
}

// The peak entries are taken as one run with both ends included, so the order of those constants
// matters. Efficiency is not in the list and is shown as stored.
bool StoredLinear(int index) {
  return index == PULLFILE_ENTRY_PIN_AVAIL || index == PULLFILE_ENTRY_PIN_DELIV ||
         index == PULLFILE_ENTRY_POUT || index == PULLFILE_ENTRY_GT || index == PULLFILE_ENTRY_GP ||
         (index >= PULLFILE_ENTRY_PPK && index <= PULLFILE_ENTRY_PPK_MIN_RAT);
}

// A column that is not stored linear keeps its file unit even with linear. The comparison is
// exact, so a stored-linear unit other than "dBm" reads as "ratio".
std::string ShownUnit(const Column& column, bool linear) {
  if (!column.storedLinear || !linear) return column.unit;
  return column.unit == "dBm" ? "mW" : "ratio";
}

namespace {

using Accessor = std::function<double(const MeasuredPoint&)>;

// Captures the member pointer by value and no point, so one accessor serves any row.
Accessor Field(double MeasuredPoint::*member) {
  return [member](const MeasuredPoint& p) { return p.*member; };
}

Accessor Supply(double (MeasuredPoint::*array)[6], int supply) {
  return [array, supply](const MeasuredPoint& p) { return (p.*array)[supply]; };
}

// Catalog entries 0..77 and the fields that hold their values; entries
// without a field (47 "am/pm", 48, 49, 53) have none.
Accessor NamedField(int index) {
  // The position in this table is the catalog index: freq is 0, gt is 6 and evmPeak is 43.
  // Inserting or moving a line would make later columns read the wrong field.
  static constexpr double MeasuredPoint::*kFields[] = {
      &MeasuredPoint::freq,      &MeasuredPoint::pinAvail,  &MeasuredPoint::pinDeliv,
      &MeasuredPoint::reflCoef,  &MeasuredPoint::reflDb,    &MeasuredPoint::pout,
      &MeasuredPoint::gt,        &MeasuredPoint::gp,        &MeasuredPoint::eff,
      &MeasuredPoint::gtS,       &MeasuredPoint::deltaGt,   &MeasuredPoint::spurious,
      &MeasuredPoint::spurFreq,  &MeasuredPoint::measFreq,  &MeasuredPoint::tMeas,
      &MeasuredPoint::toneSep,   &MeasuredPoint::carrier,   &MeasuredPoint::carrierUp,
      &MeasuredPoint::carrierLo, &MeasuredPoint::i3,        &MeasuredPoint::i3Up,
      &MeasuredPoint::i3Lo,      &MeasuredPoint::cOverI3,   &MeasuredPoint::ip3,
      &MeasuredPoint::i5,        &MeasuredPoint::i5Up,      &MeasuredPoint::i5Lo,
      &MeasuredPoint::cOverI5,   &MeasuredPoint::ip5,       &MeasuredPoint::i7,
      &MeasuredPoint::i7Up,      &MeasuredPoint::i7Lo,      &MeasuredPoint::cOverI7,
      &MeasuredPoint::ip7,       &MeasuredPoint::c2nd,      &MeasuredPoint::c3rd,
      &MeasuredPoint::acpr1High, &MeasuredPoint::acpr1Low,  &MeasuredPoint::acpr2High,
      &MeasuredPoint::acpr2Low,  &MeasuredPoint::acpr3High, &MeasuredPoint::acpr3Low,
      &MeasuredPoint::evmRms,    &MeasuredPoint::evmPeak};
  constexpr int kScalars = int(std::size(kFields));
  if (index < kScalars) return Field(kFields[index]);
  switch (index) {
    case PULLFILE_ENTRY_GAMMA_IN_MAG:
      return [](const MeasuredPoint& p) { return Magnitude(p.gammaIn); };
    case PULLFILE_ENTRY_GAMMA_IN_PHA:
      return [](const MeasuredPoint& p) { return AngleDegrees(p.gammaIn); };
    case PULLFILE_ENTRY_TRANS_PHA:
      return Field(&MeasuredPoint::transPhase);
    case PULLFILE_ENTRY_PPK:
      return Field(&MeasuredPoint::ppk);
    case PULLFILE_ENTRY_PPK_AVE_RAT:
      return Field(&MeasuredPoint::ppkAveRatio);
    case PULLFILE_ENTRY_PPK_MIN_RAT:
      return Field(&MeasuredPoint::ppkMinRatio);
    default:
      break;
  }
  // The distance between two groups gives the number of supplies. It must equal the six elements
  // that Supply takes, or the member pointers do not compile.
  constexpr int kSupplies = PULLFILE_ENTRY_IQ_OUT - PULLFILE_ENTRY_VQ_OUT;
  const struct {
    int first;
    double (MeasuredPoint::*values)[kSupplies];
  } groups[] = {{PULLFILE_ENTRY_VQ_OUT, &MeasuredPoint::vqSupply},
                {PULLFILE_ENTRY_IQ_OUT, &MeasuredPoint::iqSupply},
                {PULLFILE_ENTRY_V_OUT, &MeasuredPoint::vSupply},
                {PULLFILE_ENTRY_I_OUT, &MeasuredPoint::iSupply}};
  for (const auto& group : groups) {
    // PULLFILE_ENTRY_VQ_OUT + 2 falls in the first group and reads vqSupply[2].
    if (index >= group.first && index < group.first + kSupplies) {
      return Supply(group.values, index - group.first);
    }
  }
  // Becomes an empty function, which AddCatalogColumns tests for to skip the entry.
  return nullptr;
}

// Catalog entries of the 2nd and 3rd harmonic magnitude columns.
constexpr int kHarmonicMagnitude[2][2] = {
    {PULLFILE_ENTRY_GAMMA_SRC_2ND_MAG, PULLFILE_ENTRY_GAMMA_SRC_3RD_MAG},
    {PULLFILE_ENTRY_GAMMA_LD_2ND_MAG, PULLFILE_ENTRY_GAMMA_LD_3RD_MAG}};

// Either column is enough; the phase entry is the one right after its magnitude. Other harmonics
// return false before the table, which has two per side, is indexed.
bool HarmonicColumnsPresent(const ParameterCatalog& catalog, int side, int h) {
  if (h < 1 || h > 2) return false;
  const int magnitude = kHarmonicMagnitude[side][h - 1];
  return catalog.entries[magnitude].present > 0 || catalog.entries[magnitude + 1].present > 0;
}

}  // namespace

// The harmonic must lie in 0 to 9, the range of the suffix table.
std::string GammaName(int side, int h) {
  static constexpr const char* kSuffix[10] = {"",     "_2nd", "_3rd", "_4th", "_5th",
                                              "_6th", "_7th", "_8th", "_9th", "_10th"};
  return std::string(side == 0 ? "\u0393Src" : "\u0393Ld") + kSuffix[h];
}

namespace {

// The 2nd and 3rd harmonics (h 1 and 2) have separate catalog entries for magnitude and phase.
// Other harmonics have one for both, so the two columns of h = 4 carry base + 4.
void AddGamma(Dataset& data, int side, int h) {
  const int base = side == 0 ? PULLFILE_ENTRY_SOURCE_GAMMA : PULLFILE_ENTRY_LOAD_GAMMA;
  const bool harmonic = h == 1 || h == 2;
  const int magnitude = harmonic ? kHarmonicMagnitude[side][h - 1] : base + h;
  const auto gamma = [side, h](const MeasuredPoint& p) -> const Complex& {
    return side == 0 ? p.sourceGamma[h] : p.loadGamma[h];
  };
  Column mag{
      GammaName(side, h) + "_mag", "Mag", magnitude, -1, false, [gamma](const MeasuredPoint& p) {
        // Rounded here because the column is not marked stored linear, and ShownValue returns such
        // values as they come.
        return RoundSignificant(Magnitude(gamma(p)));
      }};
  Column pha{GammaName(side, h) + "_pha",
             "Deg",
             harmonic ? magnitude + 1 : magnitude,
             -1,
             false,
             [gamma](const MeasuredPoint& p) { return RoundSignificant(AngleDegrees(gamma(p))); }};
  data.columns.push_back(std::move(mag));
  data.columns.push_back(std::move(pha));
}

// Returns one past the highest harmonic, as the largest of three sources: the fundamental flag,
// the points' counts and the catalog. When the points count none, a catalog with 3rd harmonic
// columns still gives 3, so harmonics 0, 1 and 2 are all shown.
int Harmonics(const Dataset& data, const ParameterCatalog& catalog, int side, bool fundamental) {
  int count = fundamental ? 1 : 0;
  for (const Row& row : data.rows) {
    const int16_t n = side == 0 ? row.point->sourceGammaCount : row.point->loadGammaCount;
    // A negative count becomes 0, and one above PULLFILE_GAMMA_HARMONICS is cut to it.
    count = std::max<int>(count, std::clamp<int>(n, 0, PULLFILE_GAMMA_HARMONICS));
  }
  for (int h = 1; h <= 2; ++h) {
    if (HarmonicColumnsPresent(catalog, side, h)) count = std::max(count, h + 1);
  }
  return count;
}

}  // namespace

void AddGammaColumns(Dataset& data, const ParameterCatalog& catalog, bool fundamentals) {
  // Both counts are stored before the loop because GammasShown builds its list from them.
  data.sourceGammas = Harmonics(data, catalog, 0, fundamentals);
  data.loadGammas = Harmonics(data, catalog, 1, fundamentals);
  for (const int side : {0, 1}) {
    for (const int h : data.GammasShown(side)) AddGamma(data, side, h);
  }
}

void AddCatalogColumns(Dataset& data, const ParameterCatalog& catalog) {
  // Stops before the source coefficient entries; the reflection coefficients come from
  // AddGammaColumns.
  for (int i = 0; i < PULLFILE_ENTRY_SOURCE_GAMMA; ++i) {
    const ParameterEntry& entry = catalog.entries[i];
    Accessor field = NamedField(i);
    if (entry.present <= 0 || !field) continue;
    data.columns.push_back(
        {FieldText(entry.name), FieldText(entry.unit), i, -1, StoredLinear(i), std::move(field)});
  }
  const int users = std::clamp<int>(catalog.userCount, 0, PULLFILE_USER_PARAMETERS);
  for (int k = 0; k < users; ++k) {
    const ParameterEntry& entry = catalog.userEntries[k];
    if (entry.present <= 0) continue;
    std::string name = FieldText(entry.name);
    // The fallback name counts from one while userIndex stays zero-based: k = 0 gives "User_1".
    if (name.empty()) name = "User_" + std::to_string(k + 1);
    data.columns.push_back({std::move(name), FieldText(entry.unit), -1, k, false,
                            [k](const MeasuredPoint& p) { return p.user[k]; }});
  }
}

namespace {

// The header tokens of the columns that the library otherwise derives:
// Gt, Gp and Eff.
struct OwnColumn {
  int catalogIndex;
  const char* token;
};
// The order here is also the order of the flags TokensNamed returns; MarkDerivedColumns pairs the
// two by position.
constexpr OwnColumn kOwnColumns[] = {
    {PULLFILE_ENTRY_GT, "Gt_dB"}, {PULLFILE_ENTRY_GP, "Gp_dB"}, {PULLFILE_ENTRY_EFF, "Eff_%"}};
// C/I3, C/I5, C/I7: never a column of their own.
constexpr int kAlwaysDerived[] = {PULLFILE_ENTRY_C_OVER_I3, PULLFILE_ENTRY_C_OVER_I5,
                                  PULLFILE_ENTRY_C_OVER_I7};

std::string Lower(std::string text) {
  // The cast is needed because tolower is undefined for negative char values other than EOF, and
  // UTF-8 bytes can be negative.
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Which of the tokens some line of the file names, as a header line
// names its columns (blank, comma or tab between them, any case).  Data
// lines start with a number and are passed over.
std::vector<bool> TokensNamed(const std::string& path) {
  // If the file cannot be opened, the loop does not run and the flags stay false, so both gains
  // and the efficiency count as derived.
  std::vector<bool> named(std::size(kOwnColumns), false);
  std::ifstream file(path, std::ios::binary);
  std::string line;
  while (std::getline(file, line)) {
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string::npos || !std::isalpha(static_cast<unsigned char>(line[first]))) {
      continue;
    }
    for (char& c : line) {
      // The stream is binary, so a CRLF line keeps its carriage return, which would otherwise
      // stick to the last token. "Pout_dBm,GT_DB" splits into "pout_dbm" and "gt_db", and the
      // second sets the first flag.
      if (c == ',' || c == '\t' || c == '\r') c = ' ';
    }
    std::istringstream tokens(Lower(line));
    std::string token;
    while (tokens >> token) {
      for (std::size_t k = 0; k < named.size(); ++k) {
        if (token == Lower(kOwnColumns[k].token)) named[k] = true;
      }
    }
    if (std::all_of(named.begin(), named.end(), [](bool n) { return n; })) break;
  }
  return named;
}

}  // namespace

const char* OwnColumnToken(int catalogIndex) {
  for (const OwnColumn& own : kOwnColumns) {
    if (own.catalogIndex == catalogIndex) return own.token;
  }
  return nullptr;
}

// With Gt_dB alone in the headers, Gp and Eff are marked and Gt is not. Flags are set here but not
// cleared.
void MarkDerivedColumns(Dataset& data, const std::string& path) {
  const std::vector<bool> named = TokensNamed(path);
  for (Column& column : data.columns) {
    for (std::size_t k = 0; k < named.size(); ++k) {
      if (column.catalogIndex == kOwnColumns[k].catalogIndex && !named[k]) column.derived = true;
    }
    for (const int index : kAlwaysDerived) {
      if (column.catalogIndex == index) column.derived = true;
    }
  }
}

bool SameColumnName(const std::string& name, const std::string& wanted) {
  if (name == wanted) return true;
  // Lower case leaves the bytes of "Γ" as they are.
  std::string spelled = Lower(wanted);
  // The text is lowered first so that "Gamma" is found in any case, and the replacement holds no
  // "gamma", so the search ends. "GammaLd_mag" becomes "Γld_mag", equal to the lowered "ΓLd_mag".
  for (auto at = spelled.find("gamma"); at != std::string::npos; at = spelled.find("gamma")) {
    spelled.replace(at, 5, "\u0393");
  }
  return Lower(name) == spelled;
}

}  // namespace pullfile::tool
