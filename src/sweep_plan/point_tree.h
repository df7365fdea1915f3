// The point tree of a current-layout sweep plan: per frequency, six nested
// levels of arrays, one per sweep level; the innermost holds the points.
// Each frequency has its own step counts, so its subtree has its own shape.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/memory.h"
#include "pullfile/pullfile.h"
#include "sweep_plan/sweep_plan.h"

namespace pullfile {

constexpr int kLevels = PULLFILE_SWEEP_LEVELS;

// Type of the array at sweep level Level: level 5 is an array of points,
// every outer level an array of pointers to the next one.
template <int Level>
struct LevelArray {
  using Type = typename LevelArray<Level + 1>::Type*;
};
template <>
struct LevelArray<kLevels - 1> {
  using Type = MeasuredPoint*;
};
using Subtree = LevelArray<0>::Type;

// The step counts of one frequency, level by level.
struct FrequencySteps {
  int16_t counts[kLevels];
};
FrequencySteps StepsAt(const SweepPlanData& data, int frequency);
FrequencySteps StepsAt(const StepTable& table, int frequency);

// Calls visit(point) for every point of a subtree in the order the file
// lists them: level 0 outermost, level 5 innermost.  Returns false as soon
// as visit does.
template <int Level = 0, class Visit>
bool ForEachPoint(typename LevelArray<Level>::Type array, const FrequencySteps& steps,
                  Visit&& visit) {
  for (int i = 0; i < steps.counts[Level]; ++i) {
    if constexpr (Level == kLevels - 1) {
      if (!visit(array[i])) return false;
    } else if (!ForEachPoint<Level + 1>(array[i], steps, visit)) {
      return false;
    }
  }
  return true;
}

// The one block that holds a record's tree (from AllocatePointTree), for
// providing its pages ahead; empty when the record holds no tree.
struct TreeBlock {
  void* begin = nullptr;
  std::size_t bytes = 0;
  std::uint64_t points = 0;
};
TreeBlock TreeBlockOf(const SweepPlanData& data);

// Tells the tree that a point now holds wave data, which its release must
// then free point by point (a tree without any is released in one call).
void NoteWaveData(SweepPlanData* data);

}  // namespace pullfile
