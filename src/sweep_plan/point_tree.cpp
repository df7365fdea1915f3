#include "sweep_plan/point_tree.h"

#include <type_traits>

#include "core/lsna.h"
#include "core/memory.h"

namespace pullfile {
namespace {

// Frees one array and everything below it.  Arrays come zero-filled, so a
// partly built level holds null pointers where building stopped.
template <int Level>
void ReleaseLevel(typename LevelArray<Level>::Type array, const FrequencySteps& steps) {
  if (array == nullptr) return;
  for (int i = 0; i < steps.counts[Level]; ++i) {
    if constexpr (Level == kLevels - 1) {
      FreeLsnaData(&array[i].lsna);
    } else {
      ReleaseLevel<Level + 1>(array[i], steps);
    }
  }
  ReleaseBlock(array);
}

// Builds one array and everything below it; null (nothing held) when
// memory runs out.  Points start cleared: a point the file never supplies
// reads as not measured.
template <int Level>
typename LevelArray<Level>::Type BuildLevel(const FrequencySteps& steps) {
  using Array = typename LevelArray<Level>::Type;
  Array array = AllocateArray<std::remove_pointer_t<Array>>(std::size_t(steps.counts[Level]));
  if (array == nullptr) return nullptr;
  if constexpr (Level < kLevels - 1) {
    for (int i = 0; i < steps.counts[Level]; ++i) {
      array[i] = BuildLevel<Level + 1>(steps);
      if (array[i] == nullptr) {
        ReleaseLevel<Level>(array, steps);
        return nullptr;
      }
    }
  }
  return array;
}

bool HasNegativeCount(const FrequencySteps& steps) {
  for (int16_t count : steps.counts) {
    if (count < 0) return true;
  }
  return false;
}

// Allocates the root and every frequency's subtree; false with whatever
// was built still hanging from data (the caller releases it).
bool BuildTrees(SweepPlanData* data) {
  const int n = data->frequencyCount;
  data->points = AllocateArray<Subtree>(std::size_t(n));
  if (data->points == nullptr) return false;
  for (int f = 0; f < n; ++f) {
    const FrequencySteps steps = StepsAt(*data, f);
    if (HasNegativeCount(steps)) return false;
    data->points[f] = BuildLevel<0>(steps);
    if (data->points[f] == nullptr) return false;
  }
  return true;
}

void ReleaseArrays(SweepPlanData* data) {
  if (data->points != nullptr) {
    for (int f = 0; f < data->frequencyCount; ++f) {
      ReleaseLevel<0>(data->points[f], StepsAt(*data, f));
    }
  }
  ReleaseArray(data->points);
  for (int16_t*& counts : data->stepCounts) ReleaseArray(counts);
  ReleaseArray(data->frequencies);
}

}  // namespace

FrequencySteps StepsAt(const SweepPlanData& data, int frequency) {
  FrequencySteps steps{};
  for (int j = 0; j < kLevels; ++j) {
    steps.counts[j] = data.stepCounts[j] != nullptr ? data.stepCounts[j][frequency] : 0;
  }
  return steps;
}

FrequencySteps StepsAt(const StepTable& table, int frequency) {
  FrequencySteps steps{};
  for (int j = 0; j < kLevels; ++j) steps.counts[j] = table.counts[j][frequency];
  return steps;
}

bool TreeWithinFile(const StepTable& table, int frequencyCount, std::uint64_t fileBytes) {
  if (frequencyCount < 0) return false;
  std::uint64_t pointerLimit = UINT64_MAX;
  MultiplyChecked(fileBytes, kLevels - 1, &pointerLimit);
  std::uint64_t pointers = 0, points = 0;
  for (int f = 0; f < frequencyCount; ++f) {
    std::uint64_t entries = 1;  // of the arrays at one level, all together
    for (int j = 0; j < kLevels; ++j) {
      const int16_t count = table.counts[j][f];
      if (count < 0 || !MultiplyChecked(entries, std::uint64_t(count), &entries)) return false;
      std::uint64_t& total = j < kLevels - 1 ? pointers : points;
      if (!AddChecked(total, entries, &total)) return false;
    }
    if (points > fileBytes || pointers > pointerLimit) return false;
  }
  return true;
}

int16_t BuildPointTree(SweepPlanData* data, const StepTable& steps) {
  ReleaseSweepPlanData(data);
  const int n = data->frequencyCount;
  if (n < 0 || n > kMaxPlanFrequencies) return 1;
  bool built = (data->frequencies = AllocateArray<double>(std::size_t(n))) != nullptr;
  for (int j = 0; built && j < kLevels; ++j) {
    data->stepCounts[j] = AllocateArray<int16_t>(std::size_t(n));
    built = data->stepCounts[j] != nullptr;
    for (int f = 0; built && f < n; ++f) data->stepCounts[j][f] = steps.counts[j][f];
  }
  built = built && BuildTrees(data);
  if (!built) {
    ReleaseArrays(data);
    return 1;
  }
  return 0;
}

int16_t ReleaseSweepPlanData(SweepPlanData* data) {
  if (data->points == nullptr) return 0;
  ReleaseArrays(data);
  return 0;
}

}  // namespace pullfile
