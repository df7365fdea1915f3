// One loader per read function of the library.  Each reads the record,
// then describes its header, its point layout and its columns.
#include "load.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "columns.h"
#include "format.h"

namespace pullfile::tool {
namespace {

using nlohmann::ordered_json;

// A record on the heap (the swept records exceed 100 KB) that is released
// through the library and then deleted.
template <class Record>
std::shared_ptr<Record> NewRecord(int32_t (*release)(Record*)) {
  return std::shared_ptr<Record>(new Record{}, [release](Record* record) {
    release(record);
    delete record;
  });
}

std::string Num(double value) { return ShortNumberText(value); }

std::string JoinNumbers(const std::vector<double>& values, const std::string& unit) {
  std::string text;
  for (const double value : values) text += (text.empty() ? "" : ", ") + Num(value);
  return text + unit;
}

std::vector<double> Values(const double* values, int count) {
  if (values == nullptr || count <= 0) return {};
  return std::vector<double>(values, values + count);
}

void AddFrequency(Dataset& data, double frequency) {
  data.fields["frequency"] = frequency;
  data.Say("frequency", Num(frequency) + " GHz");
}

// sweptBias codes: which supply quantity a bias sweep steps.
struct BiasQuantity {
  const char* name;
  const char* unit;
};
BiasQuantity SweptBiasQuantity(int16_t sweptBias) {
  static constexpr BiasQuantity kQuantities[4] = {
      {"V_out", "V"}, {"I_out", "mA"}, {"V_in", "V"}, {"I_in", "mA"}};
  return sweptBias >= 0 && sweptBias < 4 ? kQuantities[sweptBias] : BiasQuantity{"bias", ""};
}

void Finish(Dataset& data, const ParameterCatalog& catalog, bool fundamentals) {
  data.fields["userCount"] = catalog.userCount;
  AddGammaColumns(data, catalog, fundamentals);
  AddCatalogColumns(data, catalog);
}

template <class Record>
void AddTexts(Dataset& data, const Record& record) {
  data.label = FieldText(record.label);
  data.dateTime = FieldText(record.dateTime);
}

// ----------------------------------------------------------- fixed pull

void DescribeBias(Dataset& data, const FixedPullData& record) {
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

LoadResult LoadFixedPull(const std::string& path, FileKind kind, char* error) {
  auto record = NewRecord<FixedPullData>(FreeFixedPullData);
  if (ReadFixedPullFile(int32_t(kind), path.c_str(), record.get(), error) != 0) return {};
  Dataset data;
  AddTexts(data, *record);
  data.fields["pullKind"] = record->pullKind;
  AddFrequency(data, record->frequency);
  DescribeBias(data, *record);
  data.fields["pointCount"] = record->pointCount;
  const int count = record->points != nullptr ? std::max<int>(record->pointCount, 0) : 0;
  for (int k = 0; k < count; ++k) data.rows.push_back({&record->points[k], {}});
  Finish(data, record->catalog, false);
  data.record = record;
  return {std::move(data), {}};
}

// --------------------------------------------------------- swept files

// Points 0..count-1 of a fixed array of `capacity` points.
template <class Record>
int StoredPoints(const Record& record, int capacity) {
  return std::clamp<int>(record.pointCount, 0, capacity);
}

void DescribePowerSweep(Dataset& data, const PowerSweepData& record, bool multi) {
  AddTexts(data, record);
  AddFrequency(data, record.frequency);
  data.fields["sweepPoints"] = record.sweepPoints;
  data.fields["settingValue"] = record.settingValue;
  data.fields["settingYes"] = record.settingYes;
  data.fields["sweepStart"] = record.sweepStart;
  data.fields["sweepStop"] = record.sweepStop;
  data.fields["extraValue"] = record.extraValue;
  data.fields["pointCount"] = record.pointCount;
  data.Say("power sweep", Num(record.sweepStart) + " to " + Num(record.sweepStop) + " dBm, " +
                              std::to_string(record.sweepPoints) + " points");
  data.Say("setting", std::to_string(record.settingValue) + (record.settingYes ? ", yes" : ", no"));
  // Only the multi-sweep layout has the line after the sweep line.
  if (multi) data.Say("max compression", Num(record.extraValue));
}

LoadResult LoadPowerSweep(const std::string& path, FileKind kind, char* error) {
  auto record = NewRecord<PowerSweepData>(FreePowerSweepData);
  if (ReadPowerSweepFile(path.c_str(), record.get(), error) != 0) return {};
  Dataset data;
  DescribePowerSweep(data, *record, kind == FileKind::SweptPowerMulti);
  for (int k = 0; k < StoredPoints(*record, PULLFILE_SWEEP_POINTS); ++k) {
    data.rows.push_back({&record->points[k], {}});
  }
  // The single-sweep layout stores both fundamental coefficients uncounted.
  Finish(data, record->catalog, kind == FileKind::SweptPowerSingle);
  data.record = record;
  return {std::move(data), {}};
}

LoadResult LoadBiasSweep(const std::string& path, char* error) {
  auto record = NewRecord<BiasSweepData>(FreeBiasSweepData);
  if (ReadBiasSweepFile(path.c_str(), record.get(), error) != 0) return {};
  Dataset data;
  AddTexts(data, *record);
  AddFrequency(data, record->frequency);
  const int count = StoredPoints(*record, PULLFILE_BIAS_POINTS);
  const BiasQuantity swept = SweptBiasQuantity(record->sweptBias);
  data.fields["biasMode"] = record->biasMode;
  data.fields["sweptBias"] = record->sweptBias;
  data.fields["biasSetting"] = record->biasSetting;
  data.fields["pointCount"] = record->pointCount;
  data.fields["biasValues"] = Values(record->biasValues, count);
  data.Say("bias",
           "mode " + std::to_string(record->biasMode) + ", setting " + Num(record->biasSetting) +
               ", swept " + swept.name + " " +
               JoinNumbers(Values(record->biasValues, count), std::string(" ") + swept.unit));
  data.indexColumns.push_back({"biasValue", std::string("Bias_") + swept.name, swept.unit});
  for (int k = 0; k < count; ++k) {
    data.rows.push_back({&record->points[k], {record->biasValues[k]}});
  }
  Finish(data, record->catalog, false);
  data.record = record;
  return {std::move(data), {}};
}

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

// ---------------------------------------------------------- sweep plans

struct PlanRecords {
  SweepPlanData current{};
  SweepPlanDataOld older{};
  ~PlanRecords() {
    FreeSweepPlanData(&current);
    FreeSweepPlanDataOld(&older);
  }
};

// The current layout: a tree of up to six sweep levels per frequency.
class CurrentPlanWalk {
 public:
  CurrentPlanWalk(const SweepPlanData& plan, Dataset& data) : plan_(plan), data_(data) {}

  void Run() {
    if (plan_.points == nullptr || plan_.frequencies == nullptr) return;
    for (int f = 0; f < plan_.frequencyCount; ++f) {
      if (plan_.points[f] == nullptr) continue;
      f_ = f;
      Walk(plan_.points[f], 0);
    }
  }

 private:
  int Steps(int level) const {
    const int16_t* steps = plan_.stepCounts[level];
    return steps != nullptr ? std::max<int>(steps[f_], 0) : 1;
  }

  // One level of the tree: an array of pointers to the next level, or at
  // the last level the points themselves.
  void Walk(const void* node, int level) {
    for (int i = 0; i < Steps(level); ++i) {
      steps_[level] = i;
      if (level == PULLFILE_SWEEP_LEVELS - 1) {
        AddRow(&static_cast<const MeasuredPoint*>(node)[i]);
      } else {
        const void* child = static_cast<const void* const*>(node)[i];
        if (child != nullptr) Walk(child, level + 1);
      }
    }
  }

  void AddRow(const MeasuredPoint* point) {
    Row row{point, {double(f_), plan_.frequencies[f_]}};
    for (int j = 0; j < std::clamp<int>(plan_.sweepCount, 0, 6); ++j) {
      row.indices.push_back(steps_[j]);
    }
    data_.rows.push_back(std::move(row));
  }

  const SweepPlanData& plan_;
  Dataset& data_;
  int f_ = 0;
  int steps_[PULLFILE_SWEEP_LEVELS] = {};
};

std::vector<int> StepCounts(const int16_t* counts, int frequencies) {
  std::vector<int> steps;
  for (int f = 0; f < frequencies; ++f) steps.push_back(counts != nullptr ? counts[f] : 1);
  return steps;
}

void DescribeCurrentPlan(Dataset& data, const SweepPlanData& plan) {
  AddTexts(data, plan);
  const std::vector<double> frequencies = Values(plan.frequencies, plan.frequencyCount);
  const int sweeps = std::clamp<int>(plan.sweepCount, 0, PULLFILE_SWEEP_LEVELS);
  data.fields["frequencyCount"] = plan.frequencyCount;
  data.fields["frequencies"] = frequencies;
  data.fields["sweepCount"] = plan.sweepCount;
  ordered_json kinds = ordered_json::array(), names = ordered_json::array(),
               units = ordered_json::array(), steps = ordered_json::array();
  data.Say("frequencies", JoinNumbers(frequencies, " GHz"));
  data.indexColumns.push_back({"frequencyIndex", "Freq_index", ""});
  data.indexColumns.push_back({"frequency", "Plan_freq", "GHz"});
  for (int j = 0; j < PULLFILE_SWEEP_LEVELS; ++j) {
    kinds.push_back(plan.sweepKind[j]);
    names.push_back(FieldText(plan.sweepName[j]));
    units.push_back(FieldText(plan.sweepUnit[j]));
    const std::vector<int> counts = StepCounts(plan.stepCounts[j], int(frequencies.size()));
    steps.push_back(counts);
    if (j >= sweeps) continue;
    data.sweeps.push_back(
        {FieldText(plan.sweepName[j]), FieldText(plan.sweepUnit[j]), plan.sweepKind[j], counts});
    data.indexColumns.push_back(
        {"step" + std::to_string(j), names.back().get<std::string>() + " step", ""});
  }
  data.fields["sweepKind"] = std::move(kinds);
  data.fields["sweepName"] = std::move(names);
  data.fields["sweepUnit"] = std::move(units);
  data.fields["stepCounts"] = std::move(steps);
  CurrentPlanWalk(plan, data).Run();
}

constexpr const char* kTunerNames[PULLFILE_TUNERS] = {
    "Source", "Load", "Load2", "Load3", "Source2", "Source3", "SourcePrematch", "LoadPrematch"};

std::vector<int> SelectedTuners(const SweepPlanDataOld& plan) {
  std::vector<int> tuners;
  for (int t = 0; t < PULLFILE_TUNERS; ++t) {
    if (plan.tunerSwept[t] != 0) tuners.push_back(t);
  }
  if (tuners.empty()) tuners.push_back(0);
  return tuners;
}

std::string TunerList(const int16_t (&flags)[PULLFILE_TUNERS]) {
  std::string text;
  for (int t = 0; t < PULLFILE_TUNERS; ++t) {
    if (flags[t] != 0) text += (text.empty() ? "" : ", ") + std::string(kTunerNames[t]);
  }
  return text.empty() ? "none" : text;
}

// points[t][f][s][b][p], for p below pointCounts[t][f][s][b].
void WalkOlderPlan(const SweepPlanDataOld& plan, Dataset& data) {
  if (plan.frequencies == nullptr) return;
  for (const int t : SelectedTuners(plan)) {
    if (plan.points[t] == nullptr || plan.pointCounts[t] == nullptr) continue;
    for (int f = 0; f < plan.frequencyCount; ++f) {
      const int states = plan.stateCounts[t] != nullptr ? plan.stateCounts[t][f] : 1;
      if (plan.points[t][f] == nullptr || plan.pointCounts[t][f] == nullptr) continue;
      for (int s = 0; s < states; ++s) {
        if (plan.points[t][f][s] == nullptr || plan.pointCounts[t][f][s] == nullptr) continue;
        for (int b = 0; b < plan.biasCount; ++b) {
          if (plan.points[t][f][s][b] == nullptr) continue;
          const int n = std::clamp<int>(plan.pointCounts[t][f][s][b], 0, plan.powerCount);
          for (int p = 0; p < n; ++p) {
            const double bias = plan.biasValues != nullptr ? plan.biasValues[b] : 0.0;
            const double drive = plan.powerValues != nullptr ? plan.powerValues[p] : 0.0;
            data.rows.push_back({&plan.points[t][f][s][b][p],
                                 {double(f), plan.frequencies[f], double(t), double(s), double(b),
                                  bias, double(p), drive}});
          }
        }
      }
    }
  }
}

void DescribeOlderPlan(Dataset& data, const SweepPlanDataOld& plan) {
  AddTexts(data, plan);
  const std::vector<double> frequencies = Values(plan.frequencies, plan.frequencyCount);
  const std::vector<double> biases = Values(plan.biasValues, plan.biasCount);
  const std::vector<double> drives = Values(plan.powerValues, plan.powerCount);
  const BiasQuantity swept = SweptBiasQuantity(plan.sweptBias);
  data.fields["tunerPresent"] = plan.tunerPresent;
  data.fields["tunerSwept"] = plan.tunerSwept;
  data.fields["biasMode"] = plan.biasMode;
  data.fields["sweptBias"] = plan.sweptBias;
  data.fields["biasSetting"] = plan.biasSetting;
  data.fields["frequencyCount"] = plan.frequencyCount;
  data.fields["biasCount"] = plan.biasCount;
  data.fields["powerCount"] = plan.powerCount;
  data.fields["extraValue"] = plan.extraValue;
  data.fields["frequencies"] = frequencies;
  data.fields["biasValues"] = biases;
  data.fields["powerValues"] = drives;
  data.Say("tuners present", TunerList(plan.tunerPresent));
  data.Say("tuners swept", TunerList(plan.tunerSwept));
  data.Say("frequencies", JoinNumbers(frequencies, " GHz"));
  data.Say("bias", "mode " + std::to_string(plan.biasMode) + ", setting " + Num(plan.biasSetting) +
                       ", " + swept.name + " " +
                       JoinNumbers(biases, std::string(" ") + swept.unit));
  data.Say("drive levels", JoinNumbers(drives, " dBm"));
  data.Say("max compression", Num(plan.extraValue));
  // The states each stepped tuner goes through at each frequency; tuners
  // that hold no arrays are null.
  ordered_json states = ordered_json::array();
  for (int t = 0; t < PULLFILE_TUNERS; ++t) states.push_back(nullptr);
  std::string statesText;
  for (const int t : SelectedTuners(plan)) {
    const std::vector<int> counts = StepCounts(plan.stateCounts[t], int(frequencies.size()));
    states[t] = counts;
    statesText += (statesText.empty() ? "" : "; ") + std::string(kTunerNames[t]) + " " +
                  JoinNumbers(std::vector<double>(counts.begin(), counts.end()), "") +
                  " per frequency";
  }
  data.fields["stateCounts"] = std::move(states);
  data.Say("tuner states", statesText);
  data.indexColumns = {{"frequencyIndex", "Freq_index", ""},
                       {"frequency", "Plan_freq", "GHz"},
                       {"tuner", "Tuner", ""},
                       {"state", "State", ""},
                       {"biasIndex", "Bias_index", ""},
                       {"biasValue", std::string("Bias_") + swept.name, swept.unit},
                       {"powerIndex", "Drive_index", ""},
                       {"powerValue", "Drive", "dBm"}};
  WalkOlderPlan(plan, data);
}

LoadResult LoadSweepPlan(const std::string& path, FileKind kind, char* error) {
  auto records = std::make_shared<PlanRecords>();
  int32_t layout = -1;
  if (ReadSweepPlanFile(path.c_str(), &records->current, &records->older, &layout, error) != 0) {
    return {};
  }
  Dataset data;
  data.fields["planLayout"] = layout;
  if (layout == PULLFILE_PLAN_CURRENT) {
    data.kind = FileKind::SweepPlan;
    DescribeCurrentPlan(data, records->current);
    Finish(data, records->current.catalog, false);
  } else {
    data.kind = kind == FileKind::SweepPlanOlder ? kind : FileKind::SweptPull;
    DescribeOlderPlan(data, records->older);
    Finish(data, records->older.catalog, false);
  }
  data.record = records;
  return {std::move(data), {}};
}

LoadResult Dispatch(const std::string& path, FileKind kind, char* error) {
  if (IsFixedPull(kind)) return LoadFixedPull(path, kind, error);
  switch (kind) {
    case FileKind::SweptPowerSingle:
    case FileKind::SweptPowerMulti:
      return LoadPowerSweep(path, kind, error);
    case FileKind::PowerVsBias:
      return LoadBiasSweep(path, error);
    case FileKind::PowerVsToneSpacing:
      return LoadToneSweep(path, error);
    case FileKind::SweepPlan:
    case FileKind::SweepPlanOlder:
    case FileKind::SweptPull:
      return LoadSweepPlan(path, kind, error);
    default:
      break;
  }
  std::snprintf(error, PULLFILE_ERROR_TEXT_SIZE, "unknown file kind");
  return {};
}

}  // namespace

LoadResult LoadFile(const std::string& path, FileKind kind) {
  char error[PULLFILE_ERROR_TEXT_SIZE] = "";
  LoadResult result = Dispatch(path, kind, error);
  if (!result.data) {
    result.error = FromCodePage437(error);
    if (result.error.empty()) result.error = "the library could not read the file";
    return result;
  }
  Dataset& data = *result.data;
  if (data.kind == FileKind::Unknown) data.kind = kind;
  data.path = path;
  return result;
}

}  // namespace pullfile::tool
