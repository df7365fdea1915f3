/*
 * Measures what one read call built: its size in bytes, its measured points and a checksum.
 * ReaderRun allocates zeroed records for its kind, hands them to the read function and releases
 * what hangs from them. Stats chooses the walk that fits the record, and each walk feeds a Walker
 * in a fixed order, first the record itself, then the blocks behind its pointers. The checksum
 * depends on that order but not on addresses, because pointers are nulled or counted by size only.
 * Stats has to be taken before Free, which releases the blocks it walks.
 */
#include "records.h"

#include <cstring>

namespace pullfile::bench {
namespace {

// FNV-1a style, a 64-bit word at a time: enough to tell two results apart.
class Checksum {
 public:
  // Full words come first, then the remaining bytes one at a time: 20 bytes take two word steps
  // and four byte steps.
  void Add(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
      std::uint64_t word = 0;
      // Copying the bytes avoids an unaligned read, since data may start at any address.
      std::memcpy(&word, bytes + i, 8);
      Mix(word);
    }
    for (; i < size; ++i) Mix(bytes[i]);
  }
  template <class T>
  void AddValue(const T& value) {
    // Hashes the object's raw bytes, padding and pointers included, so callers null the pointers
    // first.
    Add(&value, sizeof value);
  }
  std::uint64_t value() const { return value_; }

 private:
  void Mix(std::uint64_t word) {
    value_ = (value_ ^ word) * 0x100000001B3ull;
    // The multiplication carries differences only towards higher bits; the shift brings them back
    // down to the low ones.
    value_ ^= value_ >> 29;
  }
  std::uint64_t value_ = 0xCBF29CE484222325ull;
};

class Walker {
 public:
  // A record's fixed part, with its pointers emptied so that only the
  // content counts.
  template <class Record, class ClearPointers>
  void AddRecord(const Record& record, ClearPointers clear) {
    Record copy;
    // Copied as bytes so that padding comes along unchanged; clearing the copy leaves the caller's
    // record its pointers, which the walk still needs.
    std::memcpy(static_cast<void*>(&copy), &record, sizeof copy);
    clear(copy);
    sum_.AddValue(copy);
    stats_.bytes += std::int64_t(sizeof copy);
  }

  void AddPoints(const MeasuredPoint* points, std::int64_t count) {
    // The array's size is counted here once; AddPoint hashes each point and adds bytes only for
    // its waves.
    stats_.bytes += count * std::int64_t(sizeof(MeasuredPoint));
    for (std::int64_t i = 0; i < count; ++i) AddPoint(points[i]);
  }

  void AddBlock(const void* data, std::size_t bytes) {
    sum_.Add(data, bytes);
    stats_.bytes += std::int64_t(bytes);
  }
  // Counts the size without hashing, since the addresses differ from run to run.
  void AddPointerArray(std::size_t count) { stats_.bytes += std::int64_t(count * sizeof(void*)); }
  void CountPoints(std::int64_t n) { stats_.points += n; }

  // Each pair has two waves, and each wave one entry more than harmonicCount. With 2 pairs, 4
  // harmonics and 5 sidebands that is 4 waves of 5 entries with 11 values each, so 220 Complex
  // values and 24 pointers.
  void AddWaves(const LsnaData& lsna) {
    if (lsna.waves == nullptr || lsna.pairCount < 1) return;
    const std::size_t waves = 2 * std::size_t(lsna.pairCount);
    const std::size_t entries = std::size_t(lsna.harmonicCount) + 1;
    const std::size_t values = 2 * std::size_t(lsna.sidebandCount) + 1;
    AddPointerArray(waves);
    for (std::size_t w = 0; w < waves; ++w) {
      AddPointerArray(entries);
      for (std::size_t h = 0; h < entries; ++h) {
        AddBlock(lsna.waves[w][h], values * sizeof(Complex));
      }
    }
  }

  RecordStats Result() {
    stats_.checksum = sum_.value();
    return stats_;
  }

 private:
  void AddPoint(const MeasuredPoint& point) {
    MeasuredPoint copy = point;
    copy.lsna.waves = nullptr;
    sum_.AddValue(copy);
    AddWaves(point.lsna);
  }

  Checksum sum_;
  RecordStats stats_;
};

std::int64_t ValidPoints(const MeasuredPoint* points, std::int64_t count) {
  std::int64_t valid = 0;
  for (std::int64_t i = 0; i < count; ++i) valid += points[i].valid != 0;
  return valid;
}

RecordStats FixedPullStats(const FixedPullData& data) {
  Walker walk;
  walk.AddRecord(data, [](FixedPullData& r) { r.points = nullptr; });
  if (data.points != nullptr) {
    walk.AddPoints(data.points, data.pointCount);
    walk.CountPoints(ValidPoints(data.points, data.pointCount));
  }
  return walk.Result();
}

RecordStats PowerSweepStats(const PowerSweepData& data) {
  Walker walk;
  walk.AddRecord(data, [](PowerSweepData& r) {
    for (MeasuredPoint& p : r.points) p.lsna.waves = nullptr;
  });
  // The points stand in the record itself; only their waves are extra.
  for (const MeasuredPoint& p : data.points) walk.AddWaves(p.lsna);
  // Only the first pointCount slots are counted, although the bytes and the checksum cover the
  // whole embedded array.
  walk.CountPoints(ValidPoints(data.points, data.pointCount));
  return walk.Result();
}

// points[f][i0]..[i5]: levels 0 to 4 are pointer arrays, level 5 holds the
// points; each level has stepCounts[level][f] entries.
void WalkPlanLevel(Walker& walk, const SweepPlanData& data, int f, int level, const void* node) {
  // Recurses one level per call. Step counts of 2, 3, 1, 1, 1 and 17 give 2 + 6 + 6 + 6 + 6 = 26
  // pointers and 6 arrays of 17 points, 102 in all.
  const std::int64_t steps = data.stepCounts[level][f];
  if (level == PULLFILE_SWEEP_LEVELS - 1) {
    const auto* points = static_cast<const MeasuredPoint*>(node);
    walk.AddPoints(points, steps);
    walk.CountPoints(ValidPoints(points, steps));
    return;
  }
  walk.AddPointerArray(std::size_t(steps));
  const void* const* children = static_cast<const void* const*>(node);
  for (std::int64_t i = 0; i < steps; ++i) WalkPlanLevel(walk, data, f, level + 1, children[i]);
}

RecordStats SweepPlanStats(const SweepPlanData& data) {
  Walker walk;
  walk.AddRecord(data, [](SweepPlanData& r) {
    r.frequencies = nullptr;
    for (auto& counts : r.stepCounts) counts = nullptr;
    r.points = nullptr;
  });
  // Without points only the fixed record counts, and no other pointer is followed.
  if (data.points == nullptr) return walk.Result();
  const std::size_t n = std::size_t(data.frequencyCount);
  walk.AddBlock(data.frequencies, n * sizeof(double));
  for (const int16_t* counts : data.stepCounts) walk.AddBlock(counts, n * sizeof(int16_t));
  walk.AddPointerArray(n);
  for (std::size_t f = 0; f < n; ++f) WalkPlanLevel(walk, data, int(f), 0, data.points[f]);
  return walk.Result();
}

// points[t][f][s][b][p] for the selected tuners (tuner 0 when none is
// swept); pointCounts[t][f][s][b] of the P points are stored.
void WalkOlderTuner(Walker& walk, const SweepPlanDataOld& data, int t) {
  const std::size_t n = std::size_t(data.frequencyCount);
  const std::size_t biases = std::size_t(data.biasCount);
  walk.AddBlock(data.stateCounts[t], n * sizeof(int16_t));
  // Two arrays with one pointer per frequency: pointCounts[t] and points[t]. The same doubling
  // applies per state below.
  walk.AddPointerArray(2 * n);
  for (std::size_t f = 0; f < n; ++f) {
    const std::size_t states = std::size_t(data.stateCounts[t][f]);
    walk.AddPointerArray(2 * states);
    for (std::size_t s = 0; s < states; ++s) {
      walk.AddBlock(data.pointCounts[t][f][s], biases * sizeof(int16_t));
      walk.AddPointerArray(biases);
      for (std::size_t b = 0; b < biases; ++b) {
        // All powerCount points are hashed and sized, but only the stored ones count as measured:
        // with 21 levels and 15 stored, 21 points add bytes and 15 add to the point count.
        walk.AddPoints(data.points[t][f][s][b], data.powerCount);
        walk.CountPoints(data.pointCounts[t][f][s][b]);
      }
    }
  }
}

RecordStats OlderPlanStats(const SweepPlanDataOld& data) {
  Walker walk;
  walk.AddRecord(data, [](SweepPlanDataOld& r) {
    r.frequencies = r.biasValues = r.powerValues = nullptr;
    for (int t = 0; t < PULLFILE_TUNERS; ++t) {
      r.stateCounts[t] = nullptr;
      r.pointCounts[t] = nullptr;
      r.points[t] = nullptr;
    }
  });
  if (data.frequencyCount <= 0) return walk.Result();
  walk.AddBlock(data.frequencies, std::size_t(data.frequencyCount) * sizeof(double));
  walk.AddBlock(data.biasValues, std::size_t(data.biasCount) * sizeof(double));
  walk.AddBlock(data.powerValues, std::size_t(data.powerCount) * sizeof(double));
  // Needs a pass of its own, because whether tuner 0 stands in depends on the flags of all tuners.
  bool anySwept = false;
  for (int t = 0; t < PULLFILE_TUNERS; ++t) anySwept = anySwept || data.tunerSwept[t] != 0;
  for (int t = 0; t < PULLFILE_TUNERS; ++t) {
    const bool selected = anySwept ? data.tunerSwept[t] != 0 : t == 0;
    if (selected && data.points[t] != nullptr) WalkOlderTuner(walk, data, t);
  }
  return walk.Result();
}

template <class T>
std::unique_ptr<T> Cleared() {
  // The memset also zeroes padding bytes, which the checksum of the record includes.
  auto record = std::make_unique<T>();
  std::memset(static_cast<void*>(record.get()), 0, sizeof(T));
  return record;
}

}  // namespace

ReaderRun::ReaderRun(ReaderKind kind) : kind_(kind) {
  switch (kind_) {
    case ReaderKind::kFixedPull:
      fixed_ = Cleared<FixedPullData>();
      break;
    case ReaderKind::kPowerSweep:
      sweep_ = Cleared<PowerSweepData>();
      break;
    // A plan read takes both records and reports in planLayout_ which layout it found, so both
    // must exist beforehand. Pointers of other kinds stay null, which Free tests.
    case ReaderKind::kSweepPlan:
      plan_ = Cleared<SweepPlanData>();
      older_ = Cleared<SweepPlanDataOld>();
      break;
  }
}

ReaderRun::~ReaderRun() { Free(); }

int ReaderRun::Read(const std::string& path) {
  // The same record is filled again, so the blocks of the previous read must go first or their
  // pointers would be overwritten.
  Free();
  switch (kind_) {
    case ReaderKind::kFixedPull:
      return ReadFixedPullFile(LoadPull, path.c_str(), fixed_.get(), error_);
    case ReaderKind::kPowerSweep:
      return ReadPowerSweepFile(path.c_str(), sweep_.get(), error_);
    case ReaderKind::kSweepPlan:
      return ReadSweepPlanFile(path.c_str(), plan_.get(), older_.get(), &planLayout_, error_);
  }
  return 1;
}

// Runs before each read, on request and at destruction, so a record may be released several times
// in a row. The fixed records themselves stay allocated for the next read.
void ReaderRun::Free() {
  if (fixed_) FreeFixedPullData(fixed_.get());
  if (sweep_) FreePowerSweepData(sweep_.get());
  if (plan_) FreeSweepPlanData(plan_.get());
  if (older_) FreeSweepPlanDataOld(older_.get());
}

RecordStats ReaderRun::Stats() const {
  switch (kind_) {
    case ReaderKind::kFixedPull:
      return FixedPullStats(*fixed_);
    case ReaderKind::kPowerSweep:
      return PowerSweepStats(*sweep_);
    case ReaderKind::kSweepPlan:
      return planLayout_ == PULLFILE_PLAN_OLDER ? OlderPlanStats(*older_) : SweepPlanStats(*plan_);
  }
  return {};
}

}  // namespace pullfile::bench
