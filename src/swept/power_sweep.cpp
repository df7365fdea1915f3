// A swept power file: one power sweep at fixed source and load
// reflection coefficients.  The bench writes two layouts; the multi-sweep
// layout has the text "Max Compression" on one of lines 2 to 13.
//
// Single-sweep layout:
//   title            "Swept Power data file"
//   label            text from position 2
//   any text
//   date             "Date/time: 05/14/2011 10:00"
//   "!" comments
//   frequency        number at position 10
//   user block       "User 2", "User names: ...", "User units: ..." (optional)
//   setting line     integer at position 24, "yes" anywhere
//   sweep line       from position 23: start, stop and number of points
//   coefficients     from position 14 the source pair, from 49 the load pair
//   column header, then one data line per point
//
// Multi-sweep layout:
//   title            contains "Swept "
//   label
//   bias line        (optional) contains "bias"; not interpreted
//   date             "Date/time: ..."
//   "!" comments, frequency, user block ("User params = 2" or "User 2")
//   "LSNA data: ..." (optional)
//   setting line     as above
//   sweep line       from position 33: start, stop and number of points
//   extra line       number at position 32
//   ...              up to "Number of sweeps: 3" (integer at position 18)
//   per sweep:       "Gamma_dut" line, point count (integer at position 15),
//                    column header, data lines, wave data of its points
// Only the first sweep is read.
#include <cstring>

#include "core/error_text.h"
#include "core/scan.h"
#include "core/text.h"
#include "swept/common.h"
#include "swept/swept.h"

namespace pullfile {
namespace {

using namespace swept;

constexpr const char* kKind = "swept power file";
constexpr std::size_t kTitleLimit = 255;
constexpr int kSelectionLines = 12;

// The title must hold "Swept " within the first 254 characters; then the
// selection pass: true when "Max Compression" stands on one of the lines
// after the title.  A file shorter than that leaves its last line in the
// buffer, which is looked at again for every line that is missing.
bool ChooseMultiSweep(LineInput& in, bool* multiSweep) {
  if (!in.Open()) return false;
  in.ReadTitle();
  if (!swept::StartAfterTitle(in, "Swept ", kTitleLimit)) return false;
  *multiSweep = false;
  for (int i = 0; i < kSelectionLines && !*multiSweep; ++i) {
    (void)in.Next();
    *multiSweep = Contains(in.text(), "Max Compression");
  }
  return true;
}

class PowerSweepReader {
 public:
  PowerSweepReader(LineInput& in, const ParameterCatalog& catalog, PowerSweepData* data)
      : in_(in), catalog_(catalog), data_(*data) {}

  int16_t ReadSingle() {
    if (!StartAfterTitle("Swept Power data file") || !ReadLabelLine(in_, data_.label) ||
        !in_.Require() || !in_.Require()) {
      return 1;
    }
    ReadDateLine(in_.text(), "Date/time", 10, data_.dateTime);
    if (!ReadFrequencyLine() || !ReadUserParameters(in_, catalog_, data_.catalog, CountRule::kWord,
                                                    DefaultNames::kCounted)) {
      return 1;
    }
    ReadSettingLine();
    if (!ReadSingleSweepLine() || !ReadFundamentals() ||
        !ReadColumnHeader(in_, catalog_, data_.catalog, &map_)) {
      return 1;
    }
    ReadSweepPoints(in_, data_.catalog, map_, data_.points, data_.pointCount,
                    GammaRule::kFundamentalsAfter);
    return 0;
  }

  int16_t ReadMulti() {
    if (!StartAfterTitle("Swept ") || !ReadLabelLine(in_, data_.label) || !ReadBiasLine()) {
      return 1;
    }
    ReadDateLine(in_.text(), "Date/time", 10, data_.dateTime);
    if (!ReadFrequencyLine() ||
        !ReadUserParameters(in_, catalog_, data_.catalog, CountRule::kParamsOrWord,
                            DefaultNames::kCounted) ||
        !ReadLsnaHeader(in_, &lsna_)) {
      return 1;
    }
    ReadSettingLine();
    if (!ReadMultiSweepLine() || !ReadExtraLine() || !ReadNumberOfSweeps() ||
        !ReadDutGamma(in_, data_.points[0]) || !ReadPointCountLine() ||
        !ReadColumnHeader(in_, catalog_, data_.catalog, &map_)) {
      return 1;
    }
    const int16_t supplied = ReadSweepPoints(in_, data_.catalog, map_, data_.points,
                                             data_.pointCount, GammaRule::kAllWithCounts);
    return ReadSweepLsna(in_, lsna_, data_.frequency, data_.points, supplied);
  }

 private:
  // The layout's reading starts again after the title.
  bool StartAfterTitle(const char* keyword) {
    return swept::StartAfterTitle(in_, keyword, kLineLimit);
  }

  // Line 3 of the multi-sweep layout may be a bias line before the date.
  bool ReadBiasLine() {
    if (!in_.Require()) return false;
    return !Contains(in_.text(), "bias") || in_.Require();
  }

  // The first line after the comments; the user block's count line
  // follows it.
  bool ReadFrequencyLine() {
    if (!in_.SkipComments()) return in_.FailAtEnd();
    ScanDouble(TextAt(in_.text(), 10), &data_.frequency);
    return in_.Require();
  }

  // The current line, the first after the user block (or the "LSNA
  // data:" line).
  void ReadSettingLine() {
    ScanShort(TextAt(in_.text(), 24), &data_.settingValue);
    data_.settingYes = Contains(in_.text(), "yes") ? 1 : 0;
  }

  // 'start stop points' from a fixed position; each number is taken only
  // when the one before it was.
  bool ReadSweepNumbers(std::size_t position, int16_t* points, int most) {
    if (!in_.Require()) return false;
    const char* cursor = ScanDouble(TextAt(in_.text(), position), &data_.sweepStart);
    cursor = ScanDouble(cursor, &data_.sweepStop);
    return in_.ScanCountOrRefuse(cursor, points, "points", most);
  }

  bool ReadSingleSweepLine() {
    int16_t points = 0;
    if (!ReadSweepNumbers(23, &points, PULLFILE_SWEEP_POINTS) ||
        !CheckPointCount(in_, points, PULLFILE_SWEEP_POINTS)) {
      return false;
    }
    data_.pointCount = data_.sweepPoints = points;
    return true;
  }

  // The announced number of points is kept as written; the points stored
  // are those of the first sweep's own count.
  bool ReadMultiSweepLine() { return ReadSweepNumbers(33, &data_.sweepPoints, INT16_MAX); }

  bool ReadFundamentals() {
    if (!in_.Require()) return false;
    MeasuredPoint& first = data_.points[0];
    ScanPair(TextAt(in_.text(), 14), &first.sourceGamma[0]);
    ScanPair(TextAt(in_.text(), 49), &first.loadGamma[0]);
    return true;
  }

  bool ReadExtraLine() {
    if (!in_.Require()) return false;
    ScanDouble(TextAt(in_.text(), 32), &data_.extraValue);
    return true;
  }

  // Only tested: whatever the number, the first sweep is read.
  bool ReadNumberOfSweeps() {
    if (!in_.RequireLineWith("Number of sweeps")) return false;
    int16_t sweeps = 0;
    if (!in_.ScanCountOrRefuse(TextAt(in_.text(), 18), &sweeps, "sweeps")) return false;
    return sweeps >= 1 || in_.FailNaming(message::kNoSweptPowerData);
  }

  bool ReadPointCountLine() {
    if (!in_.Require()) return false;
    int16_t points = 0;
    if (!in_.ScanCountOrRefuse(TextAt(in_.text(), 15), &points, "points", PULLFILE_SWEEP_POINTS) ||
        !CheckPointCount(in_, points, PULLFILE_SWEEP_POINTS)) {
      return false;
    }
    data_.pointCount = points;
    return true;
  }

  LineInput& in_;
  const ParameterCatalog& catalog_;
  PowerSweepData& data_;
  ColumnMap map_;
  LsnaHeader lsna_;
};

}  // namespace

int16_t ReadPowerSweep(const InputSource& source, const ParameterCatalog& catalog,
                       PowerSweepData* data, char* errorText) {
  errorText[0] = '\0';
  LineInput in(source, SweptWording(kKind), errorText, kLineLimit);
  bool multiSweep = false;
  if (!ChooseMultiSweep(in, &multiSweep)) return 1;
  PowerSweepReader reader(in, catalog, data);
  return multiSweep ? reader.ReadMulti() : reader.ReadSingle();
}

void ReleasePowerSweepData(PowerSweepData* data) {
  ReleaseSweepPoints(data->points, PULLFILE_SWEEP_POINTS);
  data->pointCount = 0;
}

}  // namespace pullfile
