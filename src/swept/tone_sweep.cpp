// A power versus tone spacing file: one point per tone spacing, at fixed
// source and load reflection coefficients.
//
//   title            "Power vs tone spacing data file"
//   label            text from position 2
//   date             "Date/time: 05/14/2011 10:00" (the text after "time")
//   frequency        "Frequency 1.95 GHz"
//   user block       "User = 2" (count after the "="), names, units (optional)
//   "LSNA data: ..." (optional)
//   point count      'Points = 5': the integer after the "="
//   ...              up to the "Gamma_dut" line
//   column header    the columns after the tone spacing
//   data lines       '  0.5 1.95 0.0 10.0': the tone spacing, then the columns
//   wave data of each point (optional)
#include "core/scan.h"
#include "core/text.h"
#include "swept/common.h"
#include "swept/swept.h"

namespace pullfile {
namespace {

using namespace swept;

constexpr const char* kKind = "power vs tone spacing file";

class ToneSweepReader {
 public:
  ToneSweepReader(const InputSource& source, const ParameterCatalog& catalog, ToneSweepData* data,
                  char* errorText)
      : in_(source, SweptWording(kKind), errorText, kLineLimit), catalog_(catalog), data_(*data) {}

  int16_t Read() {
    if (!OpenWithTitle(in_, "Power vs tone spacing data file") ||
        !ReadLabelLine(in_, data_.label) || !in_.Require()) {
      return 1;
    }
    ReadDateLine(in_.text(), "time", 5, data_.dateTime);
    if (!in_.Require()) return 1;
    ReadFrequencyWord(in_.text(), &data_.frequency);
    if (!in_.Require() ||
        !ReadUserParameters(in_, catalog_, data_.catalog, CountRule::kEquals, DefaultNames::kAll) ||
        !ReadLsnaHeader(in_, &lsna_) || !ReadPointCount() || !ReadDutGamma(in_, data_.points[0]) ||
        !ReadColumnHeader(in_, catalog_, data_.catalog, &map_)) {
      return 1;
    }
    const int16_t supplied =
        ReadSweepPoints(in_, data_.catalog, map_, data_.points, data_.pointCount,
                        GammaRule::kAllValues, data_.toneSpacing);
    return ReadSweepLsna(in_, lsna_, data_.frequency, data_.points, supplied);
  }

 private:
  // The current line; without an "=" it announces no points.
  bool ReadPointCount() {
    int16_t points = 0;
    if (!in_.ScanCountOrRefuse(After(in_.text(), '='), &points, "points", PULLFILE_SWEEP_POINTS) ||
        !CheckPointCount(in_, points, PULLFILE_SWEEP_POINTS)) {
      return false;
    }
    data_.pointCount = points;
    return true;
  }

  LineInput in_;
  const ParameterCatalog& catalog_;
  ToneSweepData& data_;
  ColumnMap map_;
  LsnaHeader lsna_;
};

}  // namespace

int16_t ReadToneSweep(const InputSource& source, const ParameterCatalog& catalog,
                      ToneSweepData* data, char* errorText) {
  errorText[0] = '\0';
  return ToneSweepReader(source, catalog, data, errorText).Read();
}

void ReleaseToneSweepData(ToneSweepData* data) {
  ReleaseSweepPoints(data->points, PULLFILE_SWEEP_POINTS);
  data->pointCount = 0;
}

}  // namespace pullfile
