#include "swept/common.h"

#include <cstring>

#include "core/catalog.h"
#include "core/data_line.h"
#include "core/error_text.h"
#include "core/line_fields.h"
#include "core/scan.h"
#include "core/text.h"

namespace pullfile::swept {

InputWording SweptWording(const char* kind) {
  return {kind, message::kCannotOpen, message::kUnexpectedEnd};
}

bool StartAfterTitle(LineInput& in, const char* keyword, std::size_t limit) {
  if (!in.TitleHas(keyword, limit)) {
    return in.Fail(message::kNotOfKind, PathText{in.path()}, in.kind());
  }
  in.StartAfterTitle(limit);
  return true;
}

bool OpenWithTitle(LineInput& in, const char* keyword) {
  if (!in.Open()) return false;
  in.ReadTitle();
  return StartAfterTitle(in, keyword, kLineLimit);
}

bool CheckPointCount(LineInput& in, int count, int capacity) {
  if (count > capacity) {
    return in.Fail(message::kTooManyPoints, in.kind(), PathText{in.path()}, count, capacity);
  }
  if (count < 0) {
    return in.Fail(message::kNegativePoints, in.kind(), PathText{in.path()}, count);
  }
  return true;
}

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

bool ReadUserParameters(LineInput& in, const ParameterCatalog& fresh, ParameterCatalog& catalog,
                        CountRule rule, DefaultNames defaults) {
  UserBlockRules rules;
  rules.count = rule;
  rules.defaults = defaults;
  rules.tooMany = message::kTooManySweptUsers;
  return ReadUserBlock(in, rules, fresh, catalog) == UserBlock::kRead;
}

bool ReadLsnaHeader(LineInput& in, LsnaHeader* header) {
  *header = LsnaHeader{};
  return ReadLsnaAnnouncement(in, header);
}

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
                    MeasuredPoint* points, int16_t k, GammaRule rule, double* toneSpacing,
                    Conversions& conversions) {
  MeasuredPoint& point = points[k];
  if (k > 0) CopyGammasBefore(points[0], point, rule);
  const char* cursor = line;
  // The tone spacing leads the line; the parser starts after its token.
  if (toneSpacing != nullptr) (void)ReadNextNumber(&cursor, &toneSpacing[k]);
  ParseDataLine(catalog, map, cursor, &point, conversions);
  if (k > 0) CopyGammasAfter(points[0], point, rule);
  point.valid = 1;
}

}  // namespace

int16_t ReadSweepPoints(LineInput& in, const ParameterCatalog& catalog, const ColumnMap& map,
                        MeasuredPoint* points, int16_t count, GammaRule rule, double* toneSpacing) {
  int16_t supplied = 0;
  Conversions conversions;
  // A file that ends early supplies fewer points; the last line read is
  // not taken again for the missing ones.
  while (supplied < count && in.SkipComments()) {
    ReadSweepPoint(in.text(), catalog, map, points, supplied, rule, toneSpacing, conversions);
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
