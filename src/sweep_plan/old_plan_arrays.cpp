#include "sweep_plan/old_plan_arrays.h"

#include "core/lsna.h"
#include "core/memory.h"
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

// One state: its bias values' point arrays.  Arrays come zero-filled, so a
// partly built state holds null pointers where building stopped.
void ReleaseState(SweepPlanDataOld* data, MeasuredPoint** biasPoints) {
  if (biasPoints == nullptr) return;
  for (int b = 0; b < data->biasCount; ++b) {
    MeasuredPoint* points = biasPoints[b];
    if (points == nullptr) continue;
    for (int p = 0; p < data->powerCount; ++p) FreeLsnaData(&points[p].lsna);
    ReleaseBlock(points);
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

bool AllocateState(SweepPlanDataOld* data, int16_t*& counts, MeasuredPoint**& biasPoints) {
  const auto biasCount = std::size_t(data->biasCount);
  counts = AllocateArray<int16_t>(biasCount);
  biasPoints = AllocateArray<MeasuredPoint*>(biasCount);
  if (counts == nullptr || biasPoints == nullptr) return false;
  for (std::size_t b = 0; b < biasCount; ++b) {
    biasPoints[b] = AllocateArray<MeasuredPoint>(std::size_t(data->powerCount));
    if (biasPoints[b] == nullptr) return false;
  }
  return true;
}

bool AllocateStates(SweepPlanDataOld* data, int t, int f) {
  const int16_t states = data->stateCounts[t][f];
  int16_t**& counts = data->pointCounts[t][f];
  MeasuredPoint***& points = data->points[t][f];
  counts = AllocateArray<int16_t*>(std::size_t(states));
  points = AllocateArray<MeasuredPoint**>(std::size_t(states));
  if (counts == nullptr || points == nullptr) return false;
  for (int s = 0; s < states; ++s) {
    if (!AllocateState(data, counts[s], points[s])) return false;
  }
  return true;
}

// What the state arrays of one tuner and frequency take: per state two
// pointers, per bias value a count and a pointer, and powerCount points.
bool TakeStates(const SweepPlanDataOld& data, int16_t states, EntryLimit* limit) {
  const auto biasCount = std::uint64_t(data.biasCount);
  std::uint64_t entriesPerState = 0, pointsPerState = 0;
  return MultiplyChecked(biasCount, 2, &entriesPerState) &&
         AddChecked(entriesPerState, 2, &entriesPerState) &&
         MultiplyChecked(biasCount, std::uint64_t(data.powerCount), &pointsPerState) &&
         limit->Take(std::uint64_t(states), entriesPerState) &&
         limit->TakePoints(std::uint64_t(states), pointsPerState);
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

bool IsSelected(const SweepPlanDataOld& data, int tuner) {
  return data.tunerSwept[tuner] != 0 || (tuner == 0 && !AnyTunerSwept(data));
}

bool EntryLimit::Take(std::uint64_t* left, std::uint64_t count, std::uint64_t each) {
  std::uint64_t entries = 0;
  if (!MultiplyChecked(count, each, &entries) || entries > *left) return false;
  *left -= entries;
  return true;
}

bool AllocateFrequencyArrays(SweepPlanDataOld* data, EntryLimit* limit) {
  if (data->frequencyCount < 0) return false;
  const auto n = std::size_t(data->frequencyCount);
  std::uint64_t arraysPerFrequency = 1;  // frequencies, then three per selected tuner
  for (int t = 0; t < PULLFILE_TUNERS; ++t) arraysPerFrequency += IsSelected(*data, t) ? 3 : 0;
  if (!limit->Take(n, arraysPerFrequency)) return false;
  data->frequencies = AllocateArray<double>(n);
  if (data->frequencies == nullptr) return false;
  for (int t = 0; t < PULLFILE_TUNERS; ++t) {
    if (!IsSelected(*data, t)) continue;
    data->stateCounts[t] = AllocateArray<int16_t>(n);
    data->pointCounts[t] = AllocateArray<int16_t**>(n);
    data->points[t] = AllocateArray<MeasuredPoint***>(n);
    if (data->stateCounts[t] == nullptr || data->pointCounts[t] == nullptr ||
        data->points[t] == nullptr) {
      return false;
    }
  }
  return true;
}

bool AllocateEvenly(double** values, int16_t count, double start, double stop, EntryLimit* limit) {
  if (count < 0 || !limit->Take(std::uint64_t(count))) return false;
  *values = AllocateArray<double>(std::size_t(count));
  if (*values == nullptr) return false;
  const double step = count > 1 ? Quotient(Difference(stop, start), count - 1) : 1.0;
  for (int k = 0; k < count; ++k) (*values)[k] = Sum(start, Product(k, step));
  return true;
}

bool AllocateStateArrays(SweepPlanDataOld* data, EntryLimit* limit) {
  if (data->biasCount < 0 || data->powerCount < 0) return false;
  // Every size is checked before the first state is allocated.
  for (int t = 0; t < PULLFILE_TUNERS; ++t) {
    if (!IsSelected(*data, t)) continue;
    for (int f = 0; f < data->frequencyCount; ++f) {
      const int16_t states = data->stateCounts[t][f];
      if (states < 0 || !TakeStates(*data, states, limit)) return false;
    }
  }
  for (int t = 0; t < PULLFILE_TUNERS; ++t) {
    if (!IsSelected(*data, t)) continue;
    for (int f = 0; f < data->frequencyCount; ++f) {
      if (!AllocateStates(data, t, f)) return false;
    }
  }
  return true;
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
  for (int t = 0; t < PULLFILE_TUNERS; ++t) {
    if (data->pointCounts[t] != nullptr || data->points[t] != nullptr) {
      for (int f = 0; f < data->frequencyCount; ++f) ReleaseFrequency(data, t, f);
    }
    ReleaseArray(data->stateCounts[t]);
    ReleaseArray(data->pointCounts[t]);
    ReleaseArray(data->points[t]);
  }
  ReleaseArray(data->frequencies);
  ReleaseArray(data->biasValues);
  ReleaseArray(data->powerValues);
  data->frequencyCount = data->biasCount = data->powerCount = 0;
  return 0;
}

}  // namespace pullfile
