// One loader per read function of the library.  Each reads the record,
// then describes its header, its point layout and its columns.
#include "load.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "load_parts.h"

namespace pullfile::tool {
namespace loading {

// The unit follows the last number only: 50 and 100 with " mA" give "50, 100 mA". An empty list
// leaves the unit alone.
std::string JoinNumbers(const std::vector<double>& values, const std::string& unit) {
  std::string text;
  for (const double value : values) text += (text.empty() ? "" : ", ") + Num(value);
  return text + unit;
}

// A null array or a count of 0 or less gives an empty list, so callers need no check of their own.
std::vector<double> Values(const double* values, int count) {
  if (values == nullptr || count <= 0) return {};
  return std::vector<double>(values, values + count);
}

// The bench steps the quiescent settings, and its files name them so
// ("Swept Iq_out (mA), 6"): not the supply values measured under drive.
BiasQuantity SweptBiasQuantity(int16_t sweptBias) {
  static constexpr BiasQuantity kQuantities[4] = {
      {"Vq_out", "V"}, {"Iq_out", "mA"}, {"Vq_in", "V"}, {"Iq_in", "mA"}};
  // A code outside 0 to 3 gets a neutral name without a unit instead of an index beyond the table.
  return sweptBias >= 0 && sweptBias < 4 ? kQuantities[sweptBias] : BiasQuantity{"bias", ""};
}

// "mode 1, Vq_out 28 V, Iq_out 50, 100 mA": the fixed output voltage of the
// modes that step another supply, then the stepped values.
std::string BiasText(int16_t mode, int16_t sweptBias, double setting,
                     const std::vector<double>& values) {
  const BiasQuantity swept = SweptBiasQuantity(sweptBias);
  std::string text = "mode " + std::to_string(mode);
  // Code 0 steps Vq_out itself, whose values follow below, so the fixed setting is shown only when
  // another quantity is stepped.
  if (mode >= 1 && mode <= 3 && sweptBias != 0) text += ", Vq_out " + Num(setting) + " V";
  return text + ", " + swept.name + " " + JoinNumbers(values, std::string(" ") + swept.unit);
}

// The loaders in this file call this once the rows are in place. The gamma columns are added ahead
// of the catalog columns, and `fundamentals` asks for the two fundamental coefficients that a
// layout stores without counting them.
void Finish(Dataset& data, const ParameterCatalog& catalog, bool fundamentals) {
  data.fields["userCount"] = catalog.userCount;
  AddGammaColumns(data, catalog, fundamentals);
  AddCatalogColumns(data, catalog);
}

}  // namespace loading

namespace {

using nlohmann::ordered_json;
using namespace loading;

void AddFrequency(Dataset& data, double frequency) {
  data.fields["frequency"] = frequency;
  data.Say("frequency", Num(frequency) + " GHz");
}

// ----------------------------------------------------------- fixed pull

void DescribeBias(Dataset& data, const FixedPullData& record) {
  // The raw numbers go into the fields under the record's own names; the text for people is built
  // separately, with units. A negative mode is put into words there but stays a number in the
  // fields.
  data.fields["biasMode"] = record.biasMode;
  data.fields["biasVout"] = record.biasVout;
  data.fields["biasIout"] = record.biasIout;
  data.fields["biasVin"] = record.biasVin;
  data.fields["biasIin"] = record.biasIin;
  const std::string mode =
      record.biasMode < 0 ? "no mode" : "mode " + std::to_string(record.biasMode);
  data.Say("bias", mode + ", Vout " + Num(record.biasVout) + " V, Iout " + Num(record.biasIout) +
                       " mA, Vin " + Num(record.biasVin) + " V, Iin " + Num(record.biasIin) +
                       " mA");
}

// The pattern of the loaders here: read the record, return an empty result if the read function
// reports failure by a nonzero code, then describe the header, the rows and the columns. The
// message stays in `error`, where LoadFile picks it up.
LoadResult LoadFixedPull(const std::string& path, FileKind kind, char* error) {
  auto record = NewRecord<FixedPullData>(FreeFixedPullData);
  // The kind can be passed as a number because the fixed pull kinds of FileKind have the codes 0
  // to 5 of the C interface.
  if (ReadFixedPullFile(int32_t(kind), path.c_str(), record.get(), error) != 0) return {};
  Dataset data;
  AddTexts(data, *record);
  data.fields["pullKind"] = record->pullKind;
  AddFrequency(data, record->frequency);
  DescribeBias(data, *record);
  data.fields["pointCount"] = record->pointCount;
  // A missing array or a negative count gives a data set without rows, not an error.
  const int count = record->points != nullptr ? std::max<int>(record->pointCount, 0) : 0;
  // A row holds a pointer into the record's array, not a copy of the point. The empty braces are
  // its index values: a fixed pull has no index columns.
  for (int k = 0; k < count; ++k) data.rows.push_back({&record->points[k], {}});
  data.pulled = PulledGammaOf(kind);
  Finish(data, record->catalog, false);
  // The rows point into the record, so the data set must hold on to it for as long as they are
  // used.
  data.record = record;
  return {std::move(data), {}};
}

// --------------------------------------------------------- swept files

// Points 0..count-1 of a fixed array of `capacity` points.
template <class Record>
int StoredPoints(const Record& record, int capacity) {
  // The points lie in an array of fixed size, so a count above the capacity would lead the row
  // loops past its end. A negative count becomes 0.
  return std::clamp<int>(record.pointCount, 0, capacity);
}

// Serves both swept power layouts. sweepPoints comes from the sweep's description and pointCount
// tells how many points are stored, so the two are kept apart and may differ.
void DescribePowerSweep(Dataset& data, const PowerSweepData& record, bool multi) {
  AddTexts(data, record);
  AddFrequency(data, record.frequency);
  data.fields["sweepPoints"] = record.sweepPoints;
  data.fields["settingValue"] = record.settingValue;
  data.fields["settingYes"] = record.settingYes;
  data.fields["sweepStart"] = record.sweepStart;
  data.fields["sweepStop"] = record.sweepStop;
  // Stored for both layouts, although only the multi-sweep one shows it as a compression value.
  data.fields["extraValue"] = record.extraValue;
  data.fields["pointCount"] = record.pointCount;
  data.Say("power sweep", Num(record.sweepStart) + " to " + Num(record.sweepStop) + " dBm, " +
                              std::to_string(record.sweepPoints) + " points");
  // "Tuner settling (ms)   : 50   harmonic tuning: yes".
  data.Say("tuner settling", std::to_string(record.settingValue) + " ms");
  data.Say("harmonic tuning", record.settingYes ? "yes" : "no");
  // Only the multi-sweep layout has the line after the sweep line.
  if (multi) data.Say("max compression", Num(record.extraValue) + " dB");
}

// Line 3, "Bias: mode 1 Vout= 28.0 Iout= 150.0": the power sweep reader
// passes over it, so it is shown as the file wrote it.
void DescribeBiasLine(Dataset& data, const std::string& path) {
  // Opens the file a second time, since the record does not carry this line. Failing to get it is
  // no error: the data set just has no bias entry.
  const auto lines = ReadFirstLines(path);
  if (!lines || lines->size() < 3 || !ContainsWord((*lines)[2], "bias")) return;
  std::string text = (*lines)[2];
  if (const auto colon = text.find(':'); colon != std::string::npos) text.erase(0, colon + 1);
  // On a line with nothing but blanks after the colon the search returns npos, and erase then
  // empties the text.
  text.erase(0, text.find_first_not_of(' '));
  // The field keeps the whole line, while the shown text starts after the colon: "Bias: mode 1" is
  // shown as "mode 1". Both are converted to UTF-8.
  data.fields["biasLine"] = FromCodePage437((*lines)[2]);
  data.Say("bias", FromCodePage437(text));
}

LoadResult LoadPowerSweep(const std::string& path, FileKind kind, char* error) {
  auto record = NewRecord<PowerSweepData>(FreePowerSweepData);
  if (ReadPowerSweepFile(path.c_str(), record.get(), error) != 0) return {};
  Dataset data;
  DescribePowerSweep(data, *record, kind == FileKind::SweptPowerMulti);
  DescribeBiasLine(data, path);
  for (int k = 0; k < StoredPoints(*record, PULLFILE_SWEEP_POINTS); ++k) {
    data.rows.push_back({&record->points[k], {}});
  }
  // The single-sweep layout stores both fundamental coefficients uncounted.
  Finish(data, record->catalog, kind == FileKind::SweptPowerSingle);
  data.record = record;
  return {std::move(data), {}};
}

// Like the power sweep, but each row also carries the bias value it was taken at, as its single
// index value.
LoadResult LoadBiasSweep(const std::string& path, char* error) {
  auto record = NewRecord<BiasSweepData>(FreeBiasSweepData);
  if (ReadBiasSweepFile(path.c_str(), record.get(), error) != 0) return {};
  Dataset data;
  AddTexts(data, *record);
  AddFrequency(data, record->frequency);
  // This one limited count serves the rows and the bias values alike, so value k belongs to point
  // k.
  const int count = StoredPoints(*record, PULLFILE_BIAS_POINTS);
  const BiasQuantity swept = SweptBiasQuantity(record->sweptBias);
  data.fields["biasMode"] = record->biasMode;
  data.fields["sweptBias"] = record->sweptBias;
  data.fields["biasSetting"] = record->biasSetting;
  data.fields["pointCount"] = record->pointCount;
  data.fields["biasValues"] = Values(record->biasValues, count);
  data.Say("bias", BiasText(record->biasMode, record->sweptBias, record->biasSetting,
                            Values(record->biasValues, count)));
  // One index column is declared, so each row below must bring exactly one index value; the export
  // reads them by position. For code 1 the heading becomes "Bias_Iq_out" with the unit mA.
  data.indexColumns.push_back({"biasValue", std::string("Bias_") + swept.name, swept.unit});
  for (int k = 0; k < count; ++k) {
    data.rows.push_back({&record->points[k], {record->biasValues[k]}});
  }
  Finish(data, record->catalog, false);
  data.record = record;
  return {std::move(data), {}};
}

// Built like LoadBiasSweep, with the tone spacing as index value and the capacity of a power
// sweep. The unit is always MHz, so no lookup is needed.
LoadResult LoadToneSweep(const std::string& path, char* error) {
  auto record = NewRecord<ToneSweepData>(FreeToneSweepData);
  if (ReadToneSweepFile(path.c_str(), record.get(), error) != 0) return {};
  Dataset data;
  AddTexts(data, *record);
  AddFrequency(data, record->frequency);
  const int count = StoredPoints(*record, PULLFILE_SWEEP_POINTS);
  data.fields["pointCount"] = record->pointCount;
  data.fields["toneSpacing"] = Values(record->toneSpacing, count);
  data.Say("tone spacings", JoinNumbers(Values(record->toneSpacing, count), " MHz"));
  data.indexColumns.push_back({"toneSpacing", "Tone_spacing", "MHz"});
  for (int k = 0; k < count; ++k) {
    data.rows.push_back({&record->points[k], {record->toneSpacing[k]}});
  }
  Finish(data, record->catalog, false);
  data.record = record;
  return {std::move(data), {}};
}

LoadResult Dispatch(const std::string& path, FileKind kind, char* error) {
  // Tested ahead of the switch because the six fixed pull kinds share one loader, which passes the
  // kind on to its read function.
  if (IsFixedPull(kind)) return LoadFixedPull(path, kind, error);
  switch (kind) {
    case FileKind::SweptPowerSingle:
    case FileKind::SweptPowerMulti:
      return LoadPowerSweep(path, kind, error);
    case FileKind::PowerVsBias:
      return LoadBiasSweep(path, error);
    case FileKind::PowerVsToneSpacing:
      return LoadToneSweep(path, error);
    // These three kinds share one reader, which is not told which of them was asked for.
    case FileKind::SweepPlan:
    case FileKind::SweepPlanOlder:
    case FileKind::SweptPull:
      return LoadSweepPlan(path, error);
    default:
      break;
  }
  // No read function has run for such a kind, so the message is written here.
  std::snprintf(error, PULLFILE_ERROR_TEXT_SIZE, "unknown file kind");
  return {};
}

}  // namespace

// Entry point for loading: runs the loader for the kind, then adds what the loaders leave to it.
// On failure the result has no data and its error text is not empty.
LoadResult LoadFile(const std::string& path, FileKind kind) {
  // Starts out empty so that a read function that fails without a message can be told below.
  char error[PULLFILE_ERROR_TEXT_SIZE] = "";
  LoadResult result = Dispatch(path, kind, error);
  if (!result.data) {
    result.error = FromCodePage437(error);
    if (result.error.empty()) result.error = "the library could not read the file";
    return result;
  }
  Dataset& data = *result.data;
  // A kind that the loader has set itself stands; only Unknown is replaced by the requested one.
  if (data.kind == FileKind::Unknown) data.kind = kind;
  data.path = path;
  // Comes last because it works on the finished column list, with the kind and path already set.
  MarkDerivedColumns(data, path);
  return result;
}

}  // namespace pullfile::tool
