#include "swept/common.h"

#include <charconv>
#include <cstring>

#include "core/catalog.h"
#include "core/data_line.h"
#include "core/error_text.h"
#include "core/scan.h"
#include "core/text.h"

namespace pullfile::swept {

bool SweptInput::Open() {
  if (!OpenInputFile(file_, path_, "Could not open %s <%.*s>", kind_, error_)) return false;
  budget_ = ContentBudget(file_.Size());
  return true;
}

bool SweptInput::ReadTitle(const char* keyword, std::size_t limit) {
  // An empty file leaves the buffer empty, which is no title either.
  file_.ReadLine(line_, limit);
  if (Contains(text(), keyword)) return true;
  WriteError(error_, "File <%.*s> is not a %s", PathText{path_}, kind_);
  return false;
}

bool SweptInput::Next(std::size_t limit) { return file_.ReadLine(line_, limit) || UnexpectedEnd(); }

bool SweptInput::SkipCommentLines() {
  do {
    if (!TryNext()) return false;
  } while (line_.IsComment());
  return true;
}

bool SweptInput::UnexpectedEnd() {
  WriteError(error_, "Unexpected end of %s <%.*s>", kind_, PathText{path_});
  return false;
}

bool SweptInput::CheckPointCount(int count, int capacity) {
  if (count > capacity) {
    WriteError(error_, "Too many points in %s <%.*s>: %d, at most %d", kind_, PathText{path_},
               count, capacity);
    return false;
  }
  if (count < 0) {
    WriteError(error_, "Negative point count in %s <%.*s>: %d", kind_, PathText{path_}, count);
    return false;
  }
  return true;
}

bool SweptInput::CheckUserCount(int count) {
  if (count <= PULLFILE_USER_PARAMETERS) return true;
  WriteError(error_, "Too many user parameters in %s <%.*s>: %d, at most %d", kind_,
             PathText{path_}, count, PULLFILE_USER_PARAMETERS);
  return false;
}

bool SweptInput::RefuseCount(const ScannedCount& count, const char* what, int most) {
  WriteError(error_, "Error reading %s <%.*s>: %s %s, %s %d", kind_, PathText{path_}, count.text,
             what, count.BoundWord(), count.BoundValue(most));
  return false;
}

bool SweptInput::ScanCountOrRefuse(const char* text, int16_t* value, const char* what, int most) {
  const ScannedCount count = ScanCount(text, value);
  return count.fits || RefuseCount(count, what, most);
}

bool SweptInput::Fail(const char* format) {
  WriteError(error_, format, PathText{path_});
  return false;
}

bool ReadLabelLine(SweptInput& in, char (&label)[73]) {
  if (!in.Next()) return false;
  // The first two characters are the line's marker, not label text.
  if (const char* text = TextAt(in.text(), 2)) CopyLineText(label, text, sizeof label);
  return true;
}

void ReadDateLine(const char* line, const char* keyword, std::size_t skip, char (&dateTime)[36]) {
  dateTime[0] = '\0';
  const char* found = FindNoCase(line, keyword);
  if (found == nullptr) return;
  if (const char* start = TextAt(found, skip)) CopyLineText(dateTime, start, sizeof dateTime);
}

void ReadFrequencyWord(const char* line, double* frequency) {
  constexpr std::size_t kWord = 9;  // "Frequency"
  if (const char* found = FindNoCase(line, "Frequency")) ScanDouble(found + kWord, frequency);
}

namespace {

// The count of a "User" line by the reader's rule into *count (0 when no
// integer stands where the rule looks); false, with the message, when it
// does not fit 16 bits.
bool ReadUserCount(SweptInput& in, const char* user, CountRule rule, int16_t* count) {
  constexpr std::size_t kWord = 4;  // "User"
  const char* line = in.text();
  const bool afterEquals = rule == CountRule::kEquals ||
                           (rule == CountRule::kParamsOrWord && Contains(line, "User params"));
  *count = 0;
  return in.ScanCountOrRefuse(afterEquals ? After(line, '=') : user + kWord, count,
                              "user parameters", PULLFILE_USER_PARAMETERS);
}

// Entries below count take the fresh catalog's entry, raised, with empty
// name and unit; the others are lowered and emptied.
void DeclareUserEntries(const ParameterCatalog& fresh, ParameterCatalog& catalog, int count) {
  for (int i = 0; i < PULLFILE_USER_PARAMETERS; ++i) {
    ParameterEntry& e = catalog.userEntries[i];
    if (i < count) {
      e = fresh.userEntries[i];
      Raise(e);
    } else {
      Lower(e);
    }
    e.name[0] = e.unit[0] = '\0';
  }
}

bool ReadUserCountLine(SweptInput& in, const ParameterCatalog& fresh, ParameterCatalog& catalog,
                       CountRule rule) {
  catalog.userCount = 0;
  const char* user = FindNoCase(in.text(), "User");
  if (user == nullptr) {
    DeclareUserEntries(fresh, catalog, 0);
    return true;
  }
  int16_t count = 0;
  if (!ReadUserCount(in, user, rule, &count) || !in.CheckUserCount(count)) return false;
  // A negative count declares none.
  catalog.userCount = int16_t(count < 0 ? 0 : count);
  DeclareUserEntries(fresh, catalog, catalog.userCount);
  return in.Next();
}

// 'User names: Vd Id Tcase': one token per counted entry, after the
// first ":", cut to the field; missing tokens leave the field empty.
bool ReadUserTokens(SweptInput& in, ParameterCatalog& catalog, char (ParameterEntry::*field)[13]) {
  const char* cursor = After(in.text(), ':');
  for (int i = 0; i < catalog.userCount && cursor != nullptr; ++i) {
    char(&token)[13] = catalog.userEntries[i].*field;
    TakeToken(&cursor, token, sizeof token);
  }
  return in.Next();
}

void GiveDefaultNames(ParameterCatalog& catalog, DefaultNames defaults) {
  const int named = defaults == DefaultNames::kAll ? PULLFILE_USER_PARAMETERS : catalog.userCount;
  for (int i = 0; i < named; ++i) {
    char* name = catalog.userEntries[i].name;
    std::memcpy(name, "User_", 5);
    *std::to_chars(name + 5, name + sizeof catalog.userEntries[i].name - 1, i + 1).ptr = '\0';
  }
}

}  // namespace

bool ReadUserParameters(SweptInput& in, const ParameterCatalog& fresh, ParameterCatalog& catalog,
                        CountRule rule, DefaultNames defaults) {
  if (!ReadUserCountLine(in, fresh, catalog, rule)) return false;
  if (Contains(in.text(), "User names:")) {
    if (!ReadUserTokens(in, catalog, &ParameterEntry::name)) return false;
  } else {
    GiveDefaultNames(catalog, defaults);
  }
  if (!Contains(in.text(), "User units:")) return true;
  return ReadUserTokens(in, catalog, &ParameterEntry::unit);
}

bool ReadLsnaHeader(SweptInput& in, LsnaHeader* header) {
  *header = LsnaHeader{};
  if (!Contains(in.text(), "LSNA data:")) return true;
  LsnaRefusal refusal;
  if (!ParseLsnaHeader(in.text(), header, &refusal)) {
    return in.RefuseCount(refusal.count, refusal.what);
  }
  return in.Next();
}

namespace {

// 'Load_2nd (0.31 0.32)': the named coefficient as a token of its own,
// its pair after the next "(".  The count grows to the harmonic found.
void ReadNamedGamma(const char* line, int16_t side, int16_t harmonic, int16_t& count,
                    Complex& value) {
  char name[16];
  BuildHarmonicName(side, harmonic, name);
  const char* token = FindToken(line, name);
  if (token == nullptr) return;
  count = int16_t(harmonic + 1);
  if (const char* open = After(token, '(')) ScanPair(open, &value);
}

}  // namespace

bool ReadDutGamma(SweptInput& in, MeasuredPoint& first) {
  do {
    if (!in.Next()) return false;
  } while (!Contains(in.text(), "Gamma_dut"));
  for (int16_t h = 0; h < PULLFILE_GAMMA_HARMONICS; ++h) {
    first.sourceGamma[h] = Complex{0.0, 0.0};
    first.loadGamma[h] = Complex{0.0, 0.0};
    ReadNamedGamma(in.text(), 0, h, first.sourceGammaCount, first.sourceGamma[h]);
    ReadNamedGamma(in.text(), 1, h, first.loadGammaCount, first.loadGamma[h]);
  }
  return true;
}

bool ReadColumnHeader(SweptInput& in, const ParameterCatalog& fresh, ParameterCatalog& catalog,
                      ColumnMap* map) {
  if (!in.Next()) return false;
  MapColumnHeader(fresh, in.text(), &catalog, map);
  return true;
}

namespace {

void CopyGammasBefore(const MeasuredPoint& first, MeasuredPoint& point, GammaRule rule) {
  if (rule == GammaRule::kFundamentalsAfter) return;
  std::memcpy(point.sourceGamma, first.sourceGamma, sizeof point.sourceGamma);
  std::memcpy(point.loadGamma, first.loadGamma, sizeof point.loadGamma);
  if (rule != GammaRule::kAllWithCounts) return;
  point.sourceGammaCount = first.sourceGammaCount;
  point.loadGammaCount = first.loadGammaCount;
}

void CopyGammasAfter(const MeasuredPoint& first, MeasuredPoint& point, GammaRule rule) {
  if (rule != GammaRule::kFundamentalsAfter) return;
  point.sourceGamma[0] = first.sourceGamma[0];
  point.loadGamma[0] = first.loadGamma[0];
}

// The current line is point k's data line.  Later points take the first
// point's coefficients as it stands after its own line was parsed.
void ReadSweepPoint(const char* line, const ParameterCatalog& catalog, const ColumnMap& map,
                    MeasuredPoint* points, int16_t k, GammaRule rule, double* toneSpacing) {
  MeasuredPoint& point = points[k];
  if (k > 0) CopyGammasBefore(points[0], point, rule);
  const char* cursor = line;
  // The tone spacing leads the line; the parser starts after its token.
  if (toneSpacing != nullptr) ReadNextNumber(&cursor, &toneSpacing[k]);
  ParseDataLine(catalog, map, cursor, &point);
  if (k > 0) CopyGammasAfter(points[0], point, rule);
  point.valid = 1;
}

}  // namespace

int16_t ReadSweepPoints(SweptInput& in, const ParameterCatalog& catalog, const ColumnMap& map,
                        MeasuredPoint* points, int16_t count, GammaRule rule, double* toneSpacing) {
  int16_t supplied = 0;
  // A file that ends early supplies fewer points; the last line read is
  // not taken again for the missing ones.
  while (supplied < count && in.SkipCommentLines()) {
    ReadSweepPoint(in.text(), catalog, map, points, supplied, rule, toneSpacing);
    ++supplied;
  }
  // The first point holds the header's coefficients whatever the count.
  // A file that ends before the line of an announced first point leaves
  // no point at all: then it is cleared like the other missing ones.
  if (count > 0 && supplied == 0) std::memset(static_cast<void*>(&points[0]), 0, sizeof points[0]);
  return supplied;
}

int16_t ReadSweepLsna(SweptInput& in, const LsnaHeader& header, double frequency,
                      MeasuredPoint* points, int16_t supplied) {
  if (header.pairCount <= 0) return 0;
  for (int16_t k = 0; k < supplied; ++k) {
    LsnaData& lsna = points[k].lsna;
    PrepareLsna(&lsna, header, frequency);
    const int16_t status = AllocLsnaData(&lsna, in.errorText(), &in.budget());
    if (status != 0) return status;
    // A section that does not begin as expected leaves its values as
    // allocated (zero); the reading goes on.
    ReadLsnaData(in.file(), &lsna);
  }
  return 0;
}

void ReleaseSweepPoints(MeasuredPoint* points, int capacity) {
  for (int k = 0; k < capacity; ++k) FreeLsnaData(&points[k].lsna);
}

}  // namespace pullfile::swept
