#include "swept/common.h"

#include <charconv>
#include <cstring>

#include "core/catalog.h"
#include "core/data_line.h"
#include "core/error_text.h"
#include "core/scan.h"
#include "core/text.h"

namespace pullfile::swept {

InputWording SweptWording(const char* kind) {
  return {kind, "Could not open %s <%.*s>", "Unexpected end of %s <%.*s>"};
}

bool OpenWithTitle(LineInput& in, const char* keyword) {
  if (!in.Open()) return false;
  in.ReadTitle();
  if (!in.TitleHas(keyword, kLineLimit)) {
    return in.Fail("File <%.*s> is not a %s", PathText{in.path()}, in.kind());
  }
  in.StartAfterTitle(kLineLimit);
  return true;
}

bool CheckPointCount(LineInput& in, int count, int capacity) {
  if (count > capacity) {
    return in.Fail("Too many points in %s <%.*s>: %d, at most %d", in.kind(), PathText{in.path()},
                   count, capacity);
  }
  if (count < 0) {
    return in.Fail("Negative point count in %s <%.*s>: %d", in.kind(), PathText{in.path()}, count);
  }
  return true;
}

namespace {

bool CheckUserCount(LineInput& in, int count) {
  if (count <= PULLFILE_USER_PARAMETERS) return true;
  return in.Fail("Too many user parameters in %s <%.*s>: %d, at most %d", in.kind(),
                 PathText{in.path()}, count, PULLFILE_USER_PARAMETERS);
}

}  // namespace

bool ReadLabelLine(LineInput& in, char (&label)[73]) {
  if (!in.Require()) return false;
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
bool ReadUserCount(LineInput& in, const char* user, CountRule rule, int16_t* count) {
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

bool ReadUserCountLine(LineInput& in, const ParameterCatalog& fresh, ParameterCatalog& catalog,
                       CountRule rule) {
  catalog.userCount = 0;
  const char* user = FindNoCase(in.text(), "User");
  if (user == nullptr) {
    DeclareUserEntries(fresh, catalog, 0);
    return true;
  }
  int16_t count = 0;
  if (!ReadUserCount(in, user, rule, &count) || !CheckUserCount(in, count)) return false;
  // A negative count declares none.
  catalog.userCount = int16_t(count < 0 ? 0 : count);
  DeclareUserEntries(fresh, catalog, catalog.userCount);
  return in.Require();
}

// 'User names: Vd Id Tcase': one token per counted entry, after the
// first ":", cut to the field; missing tokens leave the field empty.
bool ReadUserTokens(LineInput& in, ParameterCatalog& catalog, char (ParameterEntry::*field)[13]) {
  const char* cursor = After(in.text(), ':');
  for (int i = 0; i < catalog.userCount && cursor != nullptr; ++i) {
    char(&token)[13] = catalog.userEntries[i].*field;
    TakeToken(&cursor, token, sizeof token);
  }
  return in.Require();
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

bool ReadUserParameters(LineInput& in, const ParameterCatalog& fresh, ParameterCatalog& catalog,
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

bool ReadLsnaHeader(LineInput& in, LsnaHeader* header) {
  *header = LsnaHeader{};
  return ReadLsnaAnnouncement(in, header);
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

bool ReadDutGamma(LineInput& in, MeasuredPoint& first) {
  if (!in.RequireLineWith("Gamma_dut")) return false;
  for (int16_t h = 0; h < PULLFILE_GAMMA_HARMONICS; ++h) {
    first.sourceGamma[h] = Complex{0.0, 0.0};
    first.loadGamma[h] = Complex{0.0, 0.0};
    ReadNamedGamma(in.text(), 0, h, first.sourceGammaCount, first.sourceGamma[h]);
    ReadNamedGamma(in.text(), 1, h, first.loadGammaCount, first.loadGamma[h]);
  }
  return true;
}

bool ReadColumnHeader(LineInput& in, const ParameterCatalog& fresh, ParameterCatalog& catalog,
                      ColumnMap* map) {
  if (!in.Require()) return false;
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

int16_t ReadSweepPoints(LineInput& in, const ParameterCatalog& catalog, const ColumnMap& map,
                        MeasuredPoint* points, int16_t count, GammaRule rule, double* toneSpacing) {
  int16_t supplied = 0;
  // A file that ends early supplies fewer points; the last line read is
  // not taken again for the missing ones.
  while (supplied < count && in.SkipComments()) {
    ReadSweepPoint(in.text(), catalog, map, points, supplied, rule, toneSpacing);
    ++supplied;
  }
  // The first point holds the header's coefficients whatever the count.
  // A file that ends before the line of an announced first point leaves
  // no point at all: then it is cleared like the other missing ones.
  if (count > 0 && supplied == 0) std::memset(static_cast<void*>(&points[0]), 0, sizeof points[0]);
  return supplied;
}

int16_t ReadSweepLsna(LineInput& in, const LsnaHeader& header, double frequency,
                      MeasuredPoint* points, int16_t supplied) {
  return ReadWaveData(in, header, frequency, points, supplied);
}

void ReleaseSweepPoints(MeasuredPoint* points, int capacity) {
  for (int k = 0; k < capacity; ++k) FreeLsnaData(&points[k].lsna);
}

}  // namespace pullfile::swept
