// Sweep plans: the current layout's tree of up to six sweep levels per
// frequency, and the older layout's tuner states, bias and drive sweeps
// (also the record of a swept power file read as a swept pull).
#include <algorithm>

#include "load_parts.h"

namespace pullfile::tool::loading {
namespace {

using nlohmann::ordered_json;

// Holds both layouts' records, since the library decides which one a file fills. Both start zeroed
// and both are released here, so the loader need not track which was used. The rows point into the
// arrays these records own, so the object must outlive them.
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
      // A frequency without a tree adds no rows, but the later ones keep their own index f.
      if (plan_.points[f] == nullptr) continue;
      f_ = f;
      Walk(plan_.points[f], 0);
    }
  }

 private:
  // How many steps a level has at the current frequency f_, which Run sets before each walk. A
  // level without a count array passes through as one step; a negative count becomes zero and ends
  // that branch. With counts 3 and 2 on the first two levels and null for the other four, the walk
  // visits 3 * 2 * 1 * 1 * 1 * 1 = 6 points.
  int Steps(int level) const {
    const int16_t* steps = plan_.stepCounts[level];
    return steps != nullptr ? std::max<int>(steps[f_], 0) : 1;
  }

  // One level of the tree: an array of pointers to the next level, or at
  // the last level the points themselves.
  void Walk(const void* node, int level) {
    for (int i = 0; i < Steps(level); ++i) {
      steps_[level] = i;
      // Only the level tells what the untyped node is: points at the last level, pointers above
      // it. A different depth in the record would make these casts wrong.
      if (level == PULLFILE_SWEEP_LEVELS - 1) {
        AddRow(&static_cast<const MeasuredPoint*>(node)[i]);
      } else {
        const void* child = static_cast<const void* const*>(node)[i];
        if (child != nullptr) Walk(child, level + 1);
      }
    }
  }

  // Builds the index values in the order in which DescribeCurrentPlan lists its index columns:
  // frequency index, frequency, then one step per announced sweep. For f_ = 1, two sweeps and
  // steps_ starting 2, 0, the row carries 1, the second frequency, 2, 0. Deeper levels are walked
  // but leave no index.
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
  // The path from the root to the current point; each level overwrites its own slot as the
  // recursion advances.
  int steps_[PULLFILE_SWEEP_LEVELS] = {};
};

// One count per frequency; a null array gives 1 for each, the same default the walks use.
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
  data.indexColumns.push_back({"frequencyIndex", "Freq_index", "", true});
  data.indexColumns.push_back({"frequency", "Plan_freq", "GHz"});
  // All six levels go into the raw fields, while only the announced ones become sweeps and index
  // columns. With sweepCount 2 the field arrays still have six entries, and only step0 and step1
  // become columns.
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
        {"step" + std::to_string(j), names.back().get<std::string>() + " step", "", true});
  }
  // Moved out only after the loop, because the loop reads names.back() for the column titles.
  data.fields["sweepKind"] = std::move(kinds);
  data.fields["sweepName"] = std::move(names);
  data.fields["sweepUnit"] = std::move(units);
  data.fields["stepCounts"] = std::move(steps);
  CurrentPlanWalk(plan, data).Run();
}

// Indexed by tuner number, the same t that indexes the flags, counts and points of the older
// record.
constexpr const char* kTunerNames[PULLFILE_TUNERS] = {
    "Source", "Load", "Load2", "Load3", "Source2", "Source3", "SourcePrematch", "LoadPrematch"};

// The tuners whose arrays are walked, in ascending order: flags set at 1 and 4 give {1, 4}. With
// no flag set the answer is tuner 0, so the result is never empty and points stored there still
// become rows.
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
  // Each row reads its frequency from this array, so without it no row can be built.
  if (plan.frequencies == nullptr) return;
  for (const int t : SelectedTuners(plan)) {
    if (plan.points[t] == nullptr || plan.pointCounts[t] == nullptr) continue;
    for (int f = 0; f < plan.frequencyCount; ++f) {
      // Without a count array the tuner has a single state at each frequency.
      const int states = plan.stateCounts[t] != nullptr ? plan.stateCounts[t][f] : 1;
      if (plan.points[t][f] == nullptr || plan.pointCounts[t][f] == nullptr) continue;
      for (int s = 0; s < states; ++s) {
        if (plan.points[t][f][s] == nullptr || plan.pointCounts[t][f][s] == nullptr) continue;
        for (int b = 0; b < plan.biasCount; ++b) {
          if (plan.points[t][f][s][b] == nullptr) continue;
          // p also indexes powerValues, so the file's count is capped at powerCount: 12 points
          // against 10 drive levels give 10 rows, and a negative count gives none.
          const int n = std::clamp<int>(plan.pointCounts[t][f][s][b], 0, plan.powerCount);
          for (int p = 0; p < n; ++p) {
            // A missing bias or drive array yields 0.0 rather than dropping the measured point.
            const double bias = plan.biasValues != nullptr ? plan.biasValues[b] : 0.0;
            const double drive = plan.powerValues != nullptr ? plan.powerValues[p] : 0.0;
            // The eight values follow the order of indexColumns in DescribeOlderPlan; change both
            // together. The row keeps the address of the point inside the record, not a copy.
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
  data.Say("bias", BiasText(plan.biasMode, plan.sweptBias, plan.biasSetting, biases));
  data.Say("drive levels", JoinNumbers(drives, " dBm"));
  data.Say("max compression", Num(plan.extraValue) + " dB");
  // The states each stepped tuner goes through at each frequency; tuners
  // that hold no arrays are null.
  ordered_json states = ordered_json::array();
  // Filling all eight slots first lets states[t] be set by tuner number. With only Load swept,
  // slot 1 holds its counts and the other seven stay null.
  for (int t = 0; t < PULLFILE_TUNERS; ++t) states.push_back(nullptr);
  std::string statesText;
  // The same selection as in WalkOlderPlan, so the states described belong to the tuners that are
  // walked.
  for (const int t : SelectedTuners(plan)) {
    const std::vector<int> counts = StepCounts(plan.stateCounts[t], int(frequencies.size()));
    states[t] = counts;
    statesText += (statesText.empty() ? "" : "; ") + std::string(kTunerNames[t]) + " " +
                  JoinNumbers(std::vector<double>(counts.begin(), counts.end()), "") +
                  " per frequency";
  }
  data.fields["stateCounts"] = std::move(states);
  data.Say("tuner states", statesText);
  // The key "state" is also looked up by PointsPerSweep in reading.cpp to group the rows of a
  // swept pull into sweeps, so renaming it would put every row into the first sweep.
  data.indexColumns = {{"frequencyIndex", "Freq_index", "", true},
                       {"frequency", "Plan_freq", "GHz"},
                       {"tuner", "Tuner", "", true},
                       {"state", "State", "", true},
                       {"biasIndex", "Bias_index", "", true},
                       {"biasValue", std::string("Bias_") + swept.name, swept.unit},
                       {"powerIndex", "Drive_index", "", true},
                       {"powerValue", "Drive", "dBm"}};
  WalkOlderPlan(plan, data);
}

}  // namespace

LoadResult LoadSweepPlan(const std::string& path, char* error) {
  auto records = std::make_shared<PlanRecords>();
  int32_t layout = -1;
  // On failure the result is empty, its error text included; the message is left to the caller's
  // error buffer. Both records are released as the shared pointer goes out of scope.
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
    // The library reads an older-layout plan and a swept power file into
    // the same record; only the title tells them apart.
    const auto lines = ReadFirstLines(path);
    // Only a title that names the older plan gives that kind; if the first lines cannot be read,
    // the data counts as a swept pull.
    data.kind =
        lines && TitleNamesOlderPlan(*lines) ? FileKind::SweepPlanOlder : FileKind::SweptPull;
    DescribeOlderPlan(data, records->older);
    Finish(data, records->older.catalog, false);
  }
  // Sharing ownership with the dataset keeps the points behind its rows alive after this function
  // returns.
  data.record = records;
  return {std::move(data), {}};
}

}  // namespace pullfile::tool::loading
