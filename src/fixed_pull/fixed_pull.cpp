// A fixed pull file, line by line:
//
//   title            names the kind ("Load Pull", "2nd Harmonic Source Pull", ...)
//   label            text from position 2
//   bias (optional)  "bias" ... "mode 2 Vout=28.0 Iout=150 Vin=-2.5 Iin=0.1"
//   date             "Date/time: 05/14/2011 10:00"
//   "!" comments
//   frequency        number at position 10
//   user block       "Measured Parameters" or "User params = 3" / "User 3",
//                    "User names: ...", "User units: ..." (each optional)
//   "LSNA data: pairs = 2 harmonics = 3 sidebands = 0 scale = 1.5" (optional)
//   "positions: 24"
//   "harmonics: 3"   (optional) coefficients per point of the pulled side
//   gamma line       fixed coefficients: "Source: 0.1 0.2 Load: ..." or
//                    "Gamma_dut Source (0.1 0.2) Load (...)"
//   column header
//   per point: "!" comments, then a data line that begins with the pulled
//              coefficient, or a "Gamma_dut: ..." line and a data line
//   wave data of each point (optional)
#include "fixed_pull/fixed_pull.h"

#include <algorithm>
#include <cstring>

#include "core/catalog.h"
#include "core/data_line.h"
#include "core/error_text.h"
#include "core/header_map.h"
#include "core/line_fields.h"
#include "core/line_input.h"
#include "core/lsna.h"
#include "core/memory.h"
#include "core/page_provider.h"
#include "core/parallel_points.h"
#include "core/scan.h"
#include "core/text.h"
#include "core/text_file.h"
#include "core/user_block.h"

namespace pullfile {
namespace {

constexpr std::size_t kTitleLimit = 255;
constexpr std::size_t kLineLimit = 1001;

// The title keyword of each kind, and the kind's name in messages.
struct PullKindText {
  const char* keyword;
  const char* name;
};
constexpr PullKindText kKindTexts[6] = {
    {"Source Pull", "Source Pull data file"},
    {"Load Pull", "Load Pull data file"},
    {"2nd Harmonic Load Pull", "2nd Harmonic Load Pull data file"},
    {"3rd Harmonic Load pull", "3rd Harmonic Load pull data file"},
    {"2nd Harmonic Source Pull", "2nd Harmonic Source Pull data file"},
    {"3rd Harmonic Source pull", "3rd Harmonic Source pull data file"}};

InputWording WordingOf(int16_t pullKind) {
  return {kKindTexts[pullKind].name, message::kCannotRead, message::kUnexpectedEnd};
}

class FixedPullReader : private PointLineParser {
 public:
  // The kind is one of 0..5.
  FixedPullReader(const InputSource& source, const ParameterCatalog& catalog, int16_t pullKind,
                  FixedPullData* data, char* errorText)
      : in_(source, WordingOf(pullKind), errorText, kLineLimit),
        catalog_(catalog),
        kind_(pullKind),
        data_(*data) {}

  int16_t Read() {
    if (!in_.Open() || !ReadTitle()) return 1;
    const int16_t status = ReadBody();
    pages_.Stop();
    if (status != 0) ReleasePoints();
    return status;
  }

 private:
  // Every header line up to the column header must be there; a file that
  // ends earlier is refused.
  bool NextLine() { return in_.Require(); }
  const char* text() const { return in_.text(); }

  bool ReadTitle() {
    in_.ReadTitle();
    if (in_.TitleHas("Swept", kTitleLimit) ||
        !in_.TitleHas(kKindTexts[kind_].keyword, kTitleLimit)) {
      return in_.Fail(message::kNotOfKind, PathText{in_.path()}, in_.kind());
    }
    in_.StartAfterTitle(kTitleLimit);
    data_.pullKind = kind_;
    int16_t harmonic = 0;
    (void)DecodePullKind(kind_, &pulledSide_, &harmonic);
    return true;
  }

  int16_t ReadBody() {
    if (!ReadLabel() || !ReadBias() || !ReadDateAndFrequency() || !ReadUserParameters() ||
        !ReadLsnaAnnouncement() || !AllocatePoints() || !ReadFixedGammas() || !ReadColumnHeader()) {
      return 1;
    }
    const int16_t supplied = ReadPoints();
    return ReadWaveData(supplied);
  }

  bool ReadLabel() {
    if (!NextLine()) return false;
    // The text ends at a NUL: one among the first two characters leaves
    // the label empty.
    if (const char* label = TextAt(text(), 2)) {
      CopyLineText(data_.label, label, sizeof data_.label);
    }
    return true;
  }

  bool ReadBias() {
    data_.biasMode = -1;
    if (!NextLine()) return false;
    if (!Contains(text(), "bias")) return true;
    if (const char* mode = AfterKeyword(text(), "mode")) ScanShort(mode, &data_.biasMode);
    ScanAfterKeyword(text(), "Vout=", &data_.biasVout);
    ScanAfterKeyword(text(), "Iout=", &data_.biasIout);
    ScanAfterKeyword(text(), "Vin=", &data_.biasVin);
    ScanAfterKeyword(text(), "Iin=", &data_.biasIin);
    return NextLine();
  }

  bool ReadDateAndFrequency() {
    if (const char* date = FindNoCase(text(), "Date/time")) {
      if (const char* start = TextAt(date, 10)) {
        CopyLineText(data_.dateTime, start, sizeof data_.dateTime);
      }
    }
    do {
      if (!NextLine()) return false;
    } while (in_.line().IsComment());
    if (const char* number = TextAt(text(), 10)) ScanDouble(number, &data_.frequency);
    return NextLine();
  }

  // "Measured Parameters" or "User params = 3" / "User 3", then "User
  // names: ..." and "User units: ..."; names without a count declare as
  // many entries as they name.
  bool ReadUserParameters() {
    UserBlockRules rules;
    rules.count = CountRule::kParamsOrWord;
    rules.measuredParameters = true;
    rules.namesCount = true;
    return ReadUserBlock(in_, rules, catalog_, data_.catalog) == UserBlock::kRead;
  }

  bool ReadLsnaAnnouncement() { return pullfile::ReadLsnaAnnouncement(in_, &lsna_); }

  // "positions: 24".  A file without the line has none of the structure
  // that follows it either.
  bool AllocatePoints() {
    const char* positions = AfterKeyword(text(), "positions:");
    if (positions == nullptr) {
      return in_.FailOfKind(message::kNoPositionsLine);
    }
    if (!in_.ScanCountOrRefuse(positions, &data_.pointCount, "positions")) return false;
    if (data_.pointCount < 0) return FailAllocation();
    if (data_.pointCount == 0) return true;
    // Points far beyond what the file could hold are refused like points
    // that do not fit in memory.
    data_.points = AllocateArray<MeasuredPoint>(in_.budget(), Charge::kPullPoints,
                                                std::size_t(data_.pointCount));
    if (data_.points == nullptr) return FailAllocation();
    // The parsing helpers start before the pages are asked for: a new
    // thread's stack is mapped into the process, which waits while a
    // request for pages holds the process's map.
    parallel_ =
        ParallelPointLines::Pays(std::uint64_t(data_.pointCount), in_.file().Size()) &&
        ownGammaLine_.Allocate(in_.budget(), Charge::kFormatBound, std::size_t(data_.pointCount)) &&
        lines_.Start(ReadThreads(), in_.budget());
    pages_.Start(data_.points, std::size_t(data_.pointCount) * sizeof(MeasuredPoint));
    return true;
  }

  bool FailAllocation() {
    data_.pointCount = 0;
    return in_.Fail(message::kNoPointMemory, int(kind_));
  }

  // The pulled side's count and array of a point.
  int16_t& PulledCount(MeasuredPoint& p) const {
    return pulledSide_ == 0 ? p.sourceGammaCount : p.loadGammaCount;
  }
  Complex* PulledArray(MeasuredPoint& p) const {
    return pulledSide_ == 0 ? p.sourceGamma : p.loadGamma;
  }

  bool ReadFixedGammas() {
    if (!NextLine()) return false;
    if (const char* harmonics = AfterKeyword(text(), "harmonics:")) {
      if (!in_.ScanCountOrRefuse(harmonics, &harmonics_, "harmonics", PULLFILE_GAMMA_HARMONICS)) {
        return false;
      }
      if (harmonics_ > PULLFILE_GAMMA_HARMONICS) {
        return in_.Fail(message::kTooManyHarmonics, in_.kind(), PathText{in_.path()},
                        int(harmonics_), PULLFILE_GAMMA_HARMONICS);
      }
      if (!NextLine()) return false;
    }
    if (data_.pointCount > 0) {
      MeasuredPoint& first = data_.points[0];
      PulledCount(first) = harmonics_;
      const bool dutLine = Contains(text(), "Gamma_dut");
      for (int16_t h = 0; h < PULLFILE_GAMMA_HARMONICS; ++h) {
        ReadFixedGamma(0, h, dutLine, first.sourceGammaCount, first.sourceGamma[h]);
        ReadFixedGamma(1, h, dutLine, first.loadGammaCount, first.loadGamma[h]);
      }
    }
    return true;
  }

  // One named coefficient of the gamma line: 'Load_2nd (0.5 0.6)' on a
  // "Gamma_dut" line, 'Load_2nd: 0.5 0.6' otherwise.
  void ReadFixedGamma(int16_t side, int16_t h, bool dutLine, int16_t& count, Complex& value) {
    if (dutLine) {
      ReadNamedGamma(text(), side, h, count, value);
      return;
    }
    char name[24];
    (void)BuildHarmonicName(side, h, name);
    std::strcat(name, ":");
    const char* found = FindNoCase(text(), name);
    if (found == nullptr) return;
    count = int16_t(h + 1);
    ScanPair(found + std::strlen(name), &value);
  }

  bool ReadColumnHeader() {
    if (!NextLine()) return false;
    ParameterCatalog& c = data_.catalog;
    MapColumnHeader(catalog_, text(), &c, &map_);
    if (data_.pointCount > 0) {
      MeasuredPoint& first = data_.points[0];
      first.sourceGammaCount =
          WithHarmonicColumns(first.sourceGammaCount, entry::kSrc2ndMag, entry::kSrc3rdMag);
      first.loadGammaCount =
          WithHarmonicColumns(first.loadGammaCount, entry::kLd2ndMag, entry::kLd3rdMag);
    }
    c.entries[entry::kAmPm].present = 0;
    c.entries[entry::kCompression].present = 0;
    c.entries[entry::kExpansion].present = 0;
    return true;
  }

  // A side with only its fundamental grows to 2 or 3 coefficients when
  // the data lines carry the 2nd or 3rd harmonic as magnitude and phase.
  int16_t WithHarmonicColumns(int16_t count, int second, int third) const {
    if (count != 1) return count;
    const auto& e = data_.catalog.entries;
    if (IsPresent(e[third]) || IsPresent(e[third + 1])) return 3;
    if (IsPresent(e[second]) || IsPresent(e[second + 1])) return 2;
    return count;
  }

  // Reads the data entries; returns how many points the file supplied.
  // Points after the end of the file stay cleared.  Every point's wave
  // data scale starts at 1; it is set as the point is parsed (after the
  // last, for the points the file no longer supplies) rather than in a
  // pass of its own, so that each page of a large record is brought in
  // once.
  int16_t ReadPoints() {
    if (parallel_) {
      BlockColumns& columns = lines_.BeginBlock();
      columns.catalog = data_.catalog;
      columns.map = map_;
    }
    int16_t supplied = 0;
    while (supplied < data_.pointCount && ReadPoint(supplied)) ++supplied;
    for (int k = supplied; k < data_.pointCount; ++k) data_.points[k].lsna.realParam = 1.0;
    lines_.Finish();
    return supplied;
  }

  // With many positions, every point but the first is parsed by one of
  // several threads: a point depends only on its own lines and on the
  // first point, which this thread parses before any other is begun.
  // This thread leaves the points alone where it can: each is written by
  // the thread that parses it, so that its memory is brought into one
  // processor's cache once.
  void ParsePointLine(const char* line, const BlockColumns& columns, MeasuredPoint& point,
                      Conversions& conversions) const override {
    const bool ownLine = ownGammaLine_[std::size_t(&point - data_.points)] != 0;
    ParsePoint(line, ownLine, columns.catalog, columns.map, point, conversions);
  }

  // A point the file no longer supplies keeps what it held before its
  // entry: cleared, and for the first point the fixed gammas.
  bool ReadPoint(int16_t index) {
    if (!in_.SkipComments()) return false;
    MeasuredPoint& point = data_.points[index];
    const bool ownLine = Contains(text(), "Gamma_dut:");
    if (ownLine && !ReadOwnGammas(point)) return false;
    if (parallel_ && index != 0) {
      ownGammaLine_[std::size_t(index)] = ownLine;
      lines_.Add(text(), in_.length(), &point);
    } else {
      ParsePoint(text(), ownLine, data_.catalog, map_, point, conversions_);
    }
    return true;
  }

  // A data line: unless the point has coefficients of its own, it begins
  // with the pulled side's coefficient, over the first point's ones.
  void ParsePoint(const char* line, bool ownLine, const ParameterCatalog& catalog,
                  const ColumnMap& map, MeasuredPoint& point, Conversions& conversions) const {
    const char* cursor = line;
    if (!ownLine) {
      TakeFixedGammas(point);
      Complex pair{0.0, 0.0};
      ScanPair(line, &pair);
      (void)StorePulledGamma(kind_, pair, point.sourceGamma, point.loadGamma);
      cursor = SkipNumber(SkipNumber(line));
    }
    point.lsna.realParam = 1.0;
    ParseDataLine(catalog, map, cursor, &point, conversions);
    point.valid = 1;
  }

  // The point's own coefficients of the pulled side, taken into the point
  // only once its data line has come: a file that ends here leaves the
  // point as it was.
  bool ReadOwnGammas(MeasuredPoint& point) {
    Complex pulled[PULLFILE_GAMMA_HARMONICS];
    std::memcpy(pulled, PulledArray(data_.points[0]), sizeof pulled);
    ReadPointGammas(pulled);
    if (!in_.Next()) return false;
    TakeFixedGammas(point);
    PulledCount(point) = harmonics_;
    std::memcpy(PulledArray(point), pulled, sizeof pulled);
    return true;
  }

  // Every point starts from the coefficients of the first one.
  void TakeFixedGammas(MeasuredPoint& point) const {
    const MeasuredPoint& first = data_.points[0];
    if (&point == &first) return;
    point.sourceGammaCount = first.sourceGammaCount;
    point.loadGammaCount = first.loadGammaCount;
    std::memcpy(point.sourceGamma, first.sourceGamma, sizeof point.sourceGamma);
    std::memcpy(point.loadGamma, first.loadGamma, sizeof point.loadGamma);
  }

  // 'Gamma_dut: 0.1 0.2 0.3 0.4 ...': the pulled side's coefficients of
  // this point, one pair per harmonic; a pair that is not there keeps the
  // value in gammas.
  void ReadPointGammas(Complex (&gammas)[PULLFILE_GAMMA_HARMONICS]) const {
    const char* cursor = After(text(), ':');
    for (int j = 0; j < harmonics_ && cursor != nullptr; ++j) {
      ScanPair(cursor, &gammas[j]);
      cursor = SkipNumber(SkipNumber(cursor));
    }
  }

  // Wave data that cannot be had leave the whole record cleared.
  int16_t ReadWaveData(int16_t supplied) {
    const int16_t status =
        pullfile::ReadWaveData(in_, lsna_, data_.frequency, data_.points, supplied);
    if (status != 0) {
      pages_.Stop();
      ReleaseFixedPullData(&data_);
    }
    return status;
  }

  // On a failure after the points were allocated, nothing stays held; the
  // header fields read so far remain.
  void ReleasePoints() {
    if (data_.points != nullptr) {
      for (int k = 0; k < data_.pointCount; ++k) FreeLsnaData(&data_.points[k].lsna);
      ReleaseArray(data_.points);
    }
    data_.pointCount = 0;
  }

  LineInput in_;
  const ParameterCatalog& catalog_;
  const int16_t kind_;
  FixedPullData& data_;
  int16_t pulledSide_ = 0;
  int16_t harmonics_ = 1;
  LsnaHeader lsna_;
  ColumnMap map_;
  Conversions conversions_;
  PageProvider pages_;
  bool parallel_ = false;
  // Where the points are parsed by several threads: which took their
  // coefficients from a "Gamma_dut:" line of their own.
  ScratchArray<std::uint8_t> ownGammaLine_;
  ParallelPointLines lines_{*this};
};

}  // namespace

int16_t ReadFixedPull(const InputSource& source, const ParameterCatalog& catalog, int16_t pullKind,
                      FixedPullData* data, char* errorText) {
  errorText[0] = '\0';
  if (pullKind < 0 || pullKind > 5) {
    WriteError(errorText, message::kBadPullKind, int(pullKind));
    return 1;
  }
  return FixedPullReader(source, catalog, pullKind, data, errorText).Read();
}

int16_t ReleaseFixedPullData(FixedPullData* data) {
  if (data->points != nullptr) {
    for (int k = 0; k < data->pointCount; ++k) FreeLsnaData(&data->points[k].lsna);
    DiscardBeforeRelease(
        data->points, std::size_t(std::max<int16_t>(data->pointCount, 0)) * sizeof(MeasuredPoint));
    ReleaseArray(data->points);
  }
  data->pointCount = 0;
  std::memset(static_cast<void*>(data), 0, sizeof *data);
  return 0;
}

}  // namespace pullfile
