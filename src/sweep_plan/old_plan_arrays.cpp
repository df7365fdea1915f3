#include "sweep_plan/old_plan_arrays.h"

#include <cstdint>

#include "core/lsna.h"
#include "core/memory.h"
#include "core/page_provider.h"
#include "core/portable_arithmetic.h"
#include "sweep_plan/sweep_plan.h"

namespace pullfile {
namespace {

bool AnyTunerSwept(const SweepPlanDataOld& data) {
  for (int16_t swept : data.tunerSwept) {
    if (swept != 0) return true;
  }
  return false;
}

int16_t StatesAt(const SweepPlanDataOld& data, int t, int f) {
  return data.stateCounts[t] != nullptr ? data.stateCounts[t][f] : 0;
}

// Every point array of a record lies in one zeroed block, after this head,
// in the order of tuner, frequency, state and bias value: one allocation,
// whose pages the helpers provide ahead of the reader (a fresh process
// would otherwise fault them in one by one as the allocator cleared each
// array), and one release.
struct PointBlockHead {
  std::uint64_t bytes;  // of the whole block
};
constexpr std::size_t kHeadBytes = (sizeof(PointBlockHead) + 15) / 16 * 16;

// Calls visit(slot) for the slot of every point array the state arrays
// hold, in the order of the block, until visit returns false.
template <class Visit>
void ForEachPointArray(const SweepPlanDataOld& data, Visit&& visit) {
  for (int t = 0; t < PULLFILE_TUNERS; ++t) {
    if (data.points[t] == nullptr) continue;
    for (int f = 0; f < data.frequencyCount; ++f) {
      MeasuredPoint*** states = data.points[t][f];
      for (int s = 0; states != nullptr && s < StatesAt(data, t, f); ++s) {
        for (int b = 0; states[s] != nullptr && b < data.biasCount; ++b) {
          if (!visit(states[s][b])) return;
        }
      }
    }
  }
}

// The block, found from its first array; null when the record has none
// (every array is carved from the block at once, or none is).
PointBlockHead* PointBlockOf(const SweepPlanDataOld& data) {
  MeasuredPoint* first = nullptr;
  ForEachPointArray(data, [&](MeasuredPoint* points) {
    first = points;
    return false;
  });
  if (first == nullptr) return nullptr;
  return reinterpret_cast<PointBlockHead*>(reinterpret_cast<char*>(first) - kHeadBytes);
}

// Carves powerCount cleared points for every array slot from one block,
// once every state array exists.  No slot, no block.
bool AllocatePointBlock(SweepPlanDataOld* data, AllocationBudget& budget) {
  std::uint64_t arrays = 0;
  ForEachPointArray(*data, [&](MeasuredPoint*) {
    ++arrays;
    return true;
  });
  if (arrays == 0) return true;
  const std::uint64_t arrayBytes = std::uint64_t(data->powerCount) * sizeof(MeasuredPoint);
  std::uint64_t bytes = 0;
  if (!MultiplyChecked(arrays, arrayBytes, &bytes) || !AddChecked(bytes, kHeadBytes, &bytes) ||
      bytes > SIZE_MAX) {
    return false;
  }
  char* block = static_cast<char*>(Allocate(budget, Charge::kReserved, std::size_t(bytes), 1));
  if (block == nullptr) return false;
  reinterpret_cast<PointBlockHead*>(block)->bytes = bytes;
  auto* next = reinterpret_cast<MeasuredPoint*>(block + kHeadBytes);
  ForEachPointArray(*data, [&](MeasuredPoint*& points) {
    points = next;
    next += data->powerCount;
    return true;
  });
  return true;
}

// One state: its bias values' points' wave data, and its arrays (the
// points themselves go with the block).  Arrays come zero-filled, so a
// partly built state holds null pointers where building stopped.
void ReleaseState(SweepPlanDataOld* data, MeasuredPoint** biasPoints) {
  if (biasPoints == nullptr) return;
  for (int b = 0; b < data->biasCount; ++b) {
    MeasuredPoint* points = biasPoints[b];
    if (points == nullptr) continue;
    for (int p = 0; p < data->powerCount; ++p) FreeLsnaData(&points[p].lsna);
  }
  ReleaseBlock(biasPoints);
}

void ReleaseFrequency(SweepPlanDataOld* data, int t, int f) {
  int16_t** counts = data->pointCounts[t] != nullptr ? data->pointCounts[t][f] : nullptr;
  MeasuredPoint*** states = data->points[t] != nullptr ? data->points[t][f] : nullptr;
  // State counts come from the file before the state arrays exist: a read
  // that stopped in between has counts (up to 32767) and nothing to free.
  if (counts == nullptr && states == nullptr) return;
  for (int s = 0; s < StatesAt(*data, t, f); ++s) {
    if (counts != nullptr) ReleaseBlock(counts[s]);
    if (states != nullptr) ReleaseState(data, states[s]);
  }
  ReleaseBlock(counts);
  ReleaseBlock(states);
}

constexpr Charge kEntries = Charge::kEntries;

bool AllocateState(SweepPlanDataOld* data, int16_t*& counts, MeasuredPoint**& biasPoints,
                   AllocationBudget& budget) {
  const auto biasCount = std::size_t(data->biasCount);
  counts = AllocateArray<int16_t>(budget, Charge::kReserved, biasCount);
  biasPoints = AllocateArray<MeasuredPoint*>(budget, Charge::kReserved, biasCount);
  return counts != nullptr && biasPoints != nullptr;
}

bool AllocateStates(SweepPlanDataOld* data, int t, int f, AllocationBudget& budget) {
  const int16_t states = data->stateCounts[t][f];
  int16_t**& counts = data->pointCounts[t][f];
  MeasuredPoint***& points = data->points[t][f];
  counts = AllocateArray<int16_t*>(budget, Charge::kReserved, std::size_t(states));
  points = AllocateArray<MeasuredPoint**>(budget, Charge::kReserved, std::size_t(states));
  if (counts == nullptr || points == nullptr) return false;
  for (int s = 0; s < states; ++s) {
    if (!AllocateState(data, counts[s], points[s], budget)) return false;
  }
  return true;
}

// What the state arrays of one tuner and frequency take, from the budget
// before the first state is allocated: per state two pointers, per bias
// value a count and a pointer, and powerCount points.
bool ChargeStates(const SweepPlanDataOld& data, int16_t states, AllocationBudget& budget) {
  const auto biasCount = std::uint64_t(data.biasCount);
  std::uint64_t entriesPerState = 0, pointsPerState = 0, entries = 0, points = 0;
  return MultiplyChecked(biasCount, 2, &entriesPerState) &&
         AddChecked(entriesPerState, 2, &entriesPerState) &&
         MultiplyChecked(biasCount, std::uint64_t(data.powerCount), &pointsPerState) &&
         MultiplyChecked(std::uint64_t(states), entriesPerState, &entries) &&
         MultiplyChecked(std::uint64_t(states), pointsPerState, &points) &&
         budget.Take(kEntries, entries) && budget.Take(Charge::kPoints, points);
}

bool HoldsArrays(const SweepPlanDataOld& data) {
  if (data.frequencies != nullptr || data.biasValues != nullptr || data.powerValues != nullptr) {
    return true;
  }
  for (int t = 0; t < PULLFILE_TUNERS; ++t) {
    if (data.stateCounts[t] != nullptr || data.pointCounts[t] != nullptr ||
        data.points[t] != nullptr) {
      return true;
    }
  }
  return false;
}

}  // namespace

PointSpan PointArraysSpan(const SweepPlanDataOld& data) {
  PointBlockHead* block = PointBlockOf(data);
  if (block == nullptr) return {};
  return {block, std::size_t(block->bytes)};
}

bool IsSelected(const SweepPlanDataOld& data, int tuner) {
  return data.tunerSwept[tuner] != 0 || (tuner == 0 && !AnyTunerSwept(data));
}

bool AllocateFrequencyArrays(SweepPlanDataOld* data, AllocationBudget& budget) {
  if (data->frequencyCount < 0) return false;
  const auto n = std::size_t(data->frequencyCount);
  data->frequencies = AllocateArray<double>(budget, kEntries, n);
  if (data->frequencies == nullptr) return false;
  for (int t = 0; t < PULLFILE_TUNERS; ++t) {
    if (!IsSelected(*data, t)) continue;
    data->stateCounts[t] = AllocateArray<int16_t>(budget, kEntries, n);
    data->pointCounts[t] = AllocateArray<int16_t**>(budget, kEntries, n);
    data->points[t] = AllocateArray<MeasuredPoint***>(budget, kEntries, n);
    if (data->stateCounts[t] == nullptr || data->pointCounts[t] == nullptr ||
        data->points[t] == nullptr) {
      return false;
    }
  }
  return true;
}

bool AllocateEvenly(double** values, int16_t count, double start, double stop,
                    AllocationBudget& budget) {
  if (count < 0) return false;
  *values = AllocateArray<double>(budget, kEntries, std::size_t(count));
  if (*values == nullptr) return false;
  const double step = count > 1 ? Quotient(Difference(stop, start), count - 1) : 1.0;
  for (int k = 0; k < count; ++k) (*values)[k] = Sum(start, Product(k, step));
  return true;
}

bool AllocateStateArrays(SweepPlanDataOld* data, AllocationBudget& budget) {
  if (data->biasCount < 0 || data->powerCount < 0) return false;
  // Every size is charged before the first state is allocated.
  for (int t = 0; t < PULLFILE_TUNERS; ++t) {
    if (!IsSelected(*data, t)) continue;
    for (int f = 0; f < data->frequencyCount; ++f) {
      const int16_t states = data->stateCounts[t][f];
      if (states < 0 || !ChargeStates(*data, states, budget)) return false;
    }
  }
  for (int t = 0; t < PULLFILE_TUNERS; ++t) {
    if (!IsSelected(*data, t)) continue;
    for (int f = 0; f < data->frequencyCount; ++f) {
      if (!AllocateStates(data, t, f, budget)) return false;
    }
  }
  return AllocatePointBlock(data, budget);
}

void GammaCounts(const SweepPlanDataOld& data, int16_t* source, int16_t* load) {
  const int16_t* present = data.tunerPresent;
  *source = !present[TunerSource] ? 0 : !present[TunerSource2] ? 1 : !present[TunerSource3] ? 2 : 3;
  *load = !present[TunerLoad] ? 0 : !present[TunerLoad2] ? 1 : !present[TunerLoad3] ? 2 : 3;
}

void ReleaseAfterFailure(SweepPlanDataOld* data) {
  const int16_t biasCount = data->biasCount;
  const int16_t powerCount = data->powerCount;
  ReleaseSweepPlanDataOld(data);
  data->biasCount = biasCount;
  data->powerCount = powerCount;
}

int16_t ReleaseSweepPlanDataOld(SweepPlanDataOld* data) {
  // An empty record, as a failed read leaves it, stays as it is.
  if (data->frequencyCount == 0 && !HoldsArrays(*data)) return 0;
  PointBlockHead* block = PointBlockOf(*data);
  for (int t = 0; t < PULLFILE_TUNERS; ++t) {
    if (data->pointCounts[t] != nullptr || data->points[t] != nullptr) {
      for (int f = 0; f < data->frequencyCount; ++f) ReleaseFrequency(data, t, f);
    }
    ReleaseArray(data->stateCounts[t]);
    ReleaseArray(data->pointCounts[t]);
    ReleaseArray(data->points[t]);
  }
  if (block != nullptr) {
    DiscardBeforeRelease(block, std::size_t(block->bytes));
    ReleaseBlock(block);
  }
  ReleaseArray(data->frequencies);
  ReleaseArray(data->biasValues);
  ReleaseArray(data->powerValues);
  data->frequencyCount = data->biasCount = data->powerCount = 0;
  return 0;
}

}  // namespace pullfile
