// The arrays of a SweepPlanDataOld, shared by the older-layout reader and
// the swept pull: per selected tuner and frequency the states, per state
// the bias values, per bias value the points of one power sweep.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/memory.h"
#include "pullfile/pullfile.h"

namespace pullfile {

// The tuners that have arrays: the swept ones, or tuner 0 standing for the
// plan when none is swept.
bool IsSelected(const SweepPlanDataOld& data, int tuner);

// Every array is charged to the call's budget: the points, each of which
// stands for a data line, as points (no more than the file has bytes);
// the counts, pointers and values around them, which stand for the file's
// frequency, state and block lines, as entries (a small multiple of its
// bytes).

// frequencies and, for each selected tuner, stateCounts (zeros),
// pointCounts and points (empty) with data->frequencyCount entries.
[[nodiscard]] bool AllocateFrequencyArrays(SweepPlanDataOld* data, AllocationBudget& budget);

// count evenly spaced values from start to stop (one value: start).
[[nodiscard]] bool AllocateEvenly(double** values, int16_t count, double start, double stop,
                                  AllocationBudget& budget);

// The state arrays of every selected tuner and frequency, by the state
// counts: biasCount point counts (zeros) and pointers per state, and
// powerCount cleared points per bias value, all points in one block that
// the record's release frees.  Counts must not be negative.
[[nodiscard]] bool AllocateStateArrays(SweepPlanDataOld* data, AllocationBudget& budget);

// The block that the point arrays fill, for providing its pages ahead;
// empty when the record holds no point.
struct PointSpan {
  void* begin = nullptr;
  std::size_t bytes = 0;
};
PointSpan PointArraysSpan(const SweepPlanDataOld& data);

// What a failed read leaves: no heap blocks and frequencyCount 0, so that
// releasing the record afterwards does nothing; the texts, tuner flags,
// bias and power fields and the catalog read so far stay.
void ReleaseAfterFailure(SweepPlanDataOld* data);

// Coefficients a point carries per side, from the tuners present: source
// 1, 2, 3 with tuners 0, 4, 5 present in turn; load likewise with 1, 2, 3.
void GammaCounts(const SweepPlanDataOld& data, int16_t* source, int16_t* load);

}  // namespace pullfile
