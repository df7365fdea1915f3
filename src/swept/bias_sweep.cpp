// A power versus bias file: one point per bias value, at fixed source and
// load reflection coefficients.
//
//   title            "Power vs bias data file"
//   label            text from position 2
//   date             "Date/time: 05/14/2011 10:00" (the text after "time")
//   frequency        "Frequency 1.95 GHz"
//   ...              up to the bias mode line
//   bias mode        'Bias mode = 2 = 3.3': mode, then the fixed setting
//                    (mode 4 has none)
//   bias list        'Swept I_out, 3': the number of values after the ","
//   heading          one line
//   bias values      one line per point, its first number
//   user block       "User params = 2" or "User 2", names, units (optional)
//   "LSNA data: ..." (optional)
//   one line         never the "Gamma_dut" line
//   ...              up to the "Gamma_dut" line
//   column header, then one data line per bias value, then wave data
#include "core/error_text.h"
#include "core/scan.h"
#include "core/text.h"
#include "swept/common.h"
#include "swept/swept.h"

namespace pullfile {
namespace {

using namespace swept;

constexpr const char* kKind = "power vs bias file";
// The bias lines are read with a shorter limit than the rest.
constexpr std::size_t kBiasLineLimit = 500;
constexpr int16_t kFixedBiasMode = 4;

class BiasSweepReader {
 public:
  BiasSweepReader(const InputSource& source, const ParameterCatalog& catalog, BiasSweepData* data,
                  char* errorText)
      : in_(source, SweptWording(kKind), errorText, kLineLimit), catalog_(catalog), data_(*data) {}

  int16_t Read() {
    if (!OpenWithTitle(in_, "Power vs bias data file") || !ReadLabelLine(in_, data_.label) ||
        !in_.Require()) {
      return 1;
    }
    ReadDateLine(in_.text(), "time", 5, data_.dateTime);
    if (!in_.Require()) return 1;
    ReadFrequencyWord(in_.text(), &data_.frequency);
    if (!ReadBiasMode() || !ReadBiasList() || !ReadBiasValues() || !in_.Require() ||
        !ReadUserParameters(in_, catalog_, data_.catalog, CountRule::kParamsOrWord,
                            DefaultNames::kAll) ||
        !ReadLsnaHeader(in_, &lsna_) || !ReadDutGamma(in_, data_.points[0]) ||
        !ReadColumnHeader(in_, catalog_, data_.catalog, &map_)) {
      return 1;
    }
    const int16_t supplied = ReadSweepPoints(in_, data_.catalog, map_, data_.points,
                                             data_.pointCount, GammaRule::kAllValues);
    return ReadSweepLsna(in_, lsna_, data_.frequency, data_.points, supplied);
  }

 private:
  bool ReadBiasMode() {
    if (!in_.RequireLineWith("Bias mode")) return false;
    const char* mode = After(in_.text(), '=');
    if (mode == nullptr) return in_.FailNaming(message::kBiasSweepUnreadable);
    ScanShort(mode, &data_.biasMode);
    if (data_.biasMode == kFixedBiasMode) return true;
    const char* setting = After(mode, '=');
    if (setting == nullptr) return in_.FailNaming(message::kBiasSweepUnreadable);
    ScanDouble(setting, &data_.biasSetting);
    return true;
  }

  // Modes 1 to 3 sweep the bias that the list names; "V_out" there
  // means the output voltage, which the record gives as 0.
  bool ReadBiasList() {
    if (!in_.Require(kBiasLineLimit)) return false;
    const int16_t mode = data_.biasMode;
    if (mode >= 1 && mode <= 3) data_.sweptBias = Contains(in_.text(), "V_out") ? 0 : mode;
    int16_t points = 0;
    if (!in_.RequireCountAfter(',', &points, "points", PULLFILE_BIAS_POINTS,
                               &message::kBiasSweepUnreadable) ||
        !CheckPointCount(in_, points, PULLFILE_BIAS_POINTS)) {
      return false;
    }
    data_.pointCount = points;
    return true;
  }

  // A heading line, then one value per line.
  bool ReadBiasValues() {
    if (!in_.Require(kBiasLineLimit)) return false;
    for (int k = 0; k < data_.pointCount; ++k) {
      if (!in_.Require(kBiasLineLimit)) return false;
      ScanDouble(in_.text(), &data_.biasValues[k]);
    }
    return true;
  }

  LineInput in_;
  const ParameterCatalog& catalog_;
  BiasSweepData& data_;
  ColumnMap map_;
  LsnaHeader lsna_;
};

}  // namespace

int16_t ReadBiasSweep(const InputSource& source, const ParameterCatalog& catalog,
                      BiasSweepData* data, char* errorText) {
  errorText[0] = '\0';
  const int16_t status = BiasSweepReader(source, catalog, data, errorText).Read();
  // A failed read stores no points; wave data already taken stays until
  // the release, which frees all 51 points whatever the count.
  if (status != 0) data->pointCount = 0;
  return status;
}

void ReleaseBiasSweepData(BiasSweepData* data) {
  ReleaseSweepPoints(data->points, PULLFILE_BIAS_POINTS);
  data->pointCount = 0;
}

}  // namespace pullfile
