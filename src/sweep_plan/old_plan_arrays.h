// The arrays of a SweepPlanDataOld, shared by the older-layout reader and
// the swept pull: per selected tuner and frequency the states, per state
// the bias values, per bias value the points of one power sweep.
#pragma once

#include <cstdint>

#include "pullfile/pullfile.h"

namespace pullfile {

// The tuners that have arrays: the swept ones, or tuner 0 standing for the
// plan when none is swept.
bool IsSelected(const SweepPlanDataOld& data, int tuner);

// How much a file may still make us allocate.  Every point stands for a
// data line, so no more points than the file has bytes; the counts,
// pointers and values around them stand for the file's frequency, state
// and block lines, so a small multiple of its bytes.
class EntryLimit {
 public:
  static constexpr std::uint64_t kEntriesPerByte = 16;
  explicit EntryLimit(std::uint64_t fileBytes)
      : points_(fileBytes),
        entries_(fileBytes > UINT64_MAX / kEntriesPerByte ? UINT64_MAX
                                                          : fileBytes * kEntriesPerByte) {}
  // Takes count times each entries (or points); false (nothing taken) when
  // that overflows or exceeds what is left.
  bool Take(std::uint64_t count, std::uint64_t each = 1) { return Take(&entries_, count, each); }
  bool TakePoints(std::uint64_t count, std::uint64_t each) { return Take(&points_, count, each); }

 private:
  static bool Take(std::uint64_t* left, std::uint64_t count, std::uint64_t each);
  std::uint64_t points_;
  std::uint64_t entries_;
};

// frequencies and, for each selected tuner, stateCounts (zeros),
// pointCounts and points (empty) with data->frequencyCount entries.
bool AllocateFrequencyArrays(SweepPlanDataOld* data, EntryLimit* limit);

// count evenly spaced values from start to stop (one value: start).
bool AllocateEvenly(double** values, int16_t count, double start, double stop, EntryLimit* limit);

// The state arrays of every selected tuner and frequency, by the state
// counts: biasCount point counts (zeros) and pointers per state, and
// powerCount cleared points per bias value.  Counts must not be negative.
bool AllocateStateArrays(SweepPlanDataOld* data, EntryLimit* limit);

// What a failed read leaves: no heap blocks and frequencyCount 0, so that
// releasing the record afterwards does nothing; the texts, tuner flags,
// bias and power fields and the catalog read so far stay.
void ReleaseAfterFailure(SweepPlanDataOld* data);

// Coefficients a point carries per side, from the tuners present: source
// 1, 2, 3 with tuners 0, 4, 5 present in turn; load likewise with 1, 2, 3.
void GammaCounts(const SweepPlanDataOld& data, int16_t* source, int16_t* load);

}  // namespace pullfile
