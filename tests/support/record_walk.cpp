#include "support/record_walk.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

namespace pullfile::test {
namespace {

// Where the walk puts what it reads: the whole bytes for a digest, or
// only a sum of a few bytes per element, enough for a sanitizer to check
// the element's place and cheap enough for fuzzing.
struct DigestSink {
  std::string out;
  void Add(const void* bytes, std::size_t size) {
    out.append(static_cast<const char*>(bytes), size);
  }
};

struct TouchSink {
  std::uint64_t sum = 0;
  void Add(const void* bytes, std::size_t size) {
    const auto* b = static_cast<const unsigned char*>(bytes);
    if (size != 0) sum = sum * 31 + b[0] + b[size - 1];
  }
};

template <class Sink, class T>
void AppendBytes(Sink& out, const T& value) {
  out.Add(&value, sizeof value);
}

// Wave table: 2 * pairCount waves of harmonicCount + 1 entries of
// 2 * sidebandCount + 1 values.
template <class Sink>
void AppendWaves(Sink& out, const LsnaData& lsna) {
  if (lsna.waves == nullptr || lsna.pairCount <= 0) return;
  for (int w = 0; w < 2 * lsna.pairCount; ++w) {
    for (int h = 0; h <= lsna.harmonicCount; ++h) {
      for (int i = 0; i <= 2 * lsna.sidebandCount; ++i) AppendBytes(out, lsna.waves[w][h][i]);
    }
  }
}

template <class Sink>
void AppendPoint(Sink& out, const MeasuredPoint& point) {
  MeasuredPoint copy = point;
  copy.lsna.waves = nullptr;
  AppendBytes(out, copy);
  AppendWaves(out, point.lsna);
}

template <class Sink, class T>
void AppendArray(Sink& out, const T* values, int count) {
  if (values == nullptr) return;
  for (int i = 0; i < count; ++i) AppendBytes(out, values[i]);
}

// Records with a fixed array of points: the bytes with the wave pointers
// blanked (the record is 120 KB, so it is copied to the heap), then the
// waves.
template <class Sink, class Record>
void WalkFixedPoints(Sink& out, const Record& data, int count) {
  if constexpr (std::is_same_v<Sink, TouchSink>) {
    // Touching reads the record where it stands: no copy is needed to
    // leave the wave pointers out of a sum nobody compares.
    AppendBytes(out, data);
    for (int k = 0; k < count; ++k) AppendWaves(out, data.points[k].lsna);
    return;
  }
  auto copy = std::make_unique<Record>();
  std::memcpy(static_cast<void*>(copy.get()), &data, sizeof data);
  for (auto& point : copy->points) point.lsna.waves = nullptr;
  AppendBytes(out, *copy);
  for (int k = 0; k < count; ++k) AppendWaves(out, data.points[k].lsna);
}

// Level j of the current-layout tree at frequency f: as many entries as
// stepCounts[j][f] says; level 5 holds the points.
template <class Sink>
void AppendPlanLevel(Sink& out, const SweepPlanData& data, int f, int level, const void* node) {
  if (node == nullptr || data.stepCounts[level] == nullptr) return;
  const int steps = data.stepCounts[level][f];
  if (level == PULLFILE_SWEEP_LEVELS - 1) {
    const auto* points = static_cast<const MeasuredPoint*>(node);
    for (int i = 0; i < steps; ++i) AppendPoint(out, points[i]);
    return;
  }
  const auto* children = static_cast<void* const*>(node);
  for (int i = 0; i < steps; ++i) AppendPlanLevel(out, data, f, level + 1, children[i]);
}

// points[t][f][s][b][p] with s < stateCounts[t][f], b < biasCount and p <
// powerCount; pointCounts[t][f][s][b] says how many of the P are stored.
template <class Sink>
void AppendTuner(Sink& out, const SweepPlanDataOld& data, int t) {
  AppendArray(out, data.stateCounts[t], data.frequencyCount);
  if (data.stateCounts[t] == nullptr) return;
  for (int f = 0; f < data.frequencyCount; ++f) {
    for (int s = 0; s < data.stateCounts[t][f]; ++s) {
      if (data.pointCounts[t] != nullptr && data.pointCounts[t][f] != nullptr) {
        AppendArray(out, data.pointCounts[t][f][s], data.biasCount);
      }
      if (data.points[t] == nullptr || data.points[t][f] == nullptr) continue;
      MeasuredPoint** biasRow = data.points[t][f][s];
      if (biasRow == nullptr) continue;
      for (int b = 0; b < data.biasCount; ++b) {
        if (biasRow[b] == nullptr) continue;
        for (int p = 0; p < data.powerCount; ++p) AppendPoint(out, biasRow[b][p]);
      }
    }
  }
}

template <class Sink>
void Walk(Sink& out, const FixedPullData& data) {
  FixedPullData copy = data;
  copy.points = nullptr;
  AppendBytes(out, copy);
  if (data.points != nullptr) {
    for (int k = 0; k < data.pointCount; ++k) AppendPoint(out, data.points[k]);
  }
}

template <class Sink>
void Walk(Sink& out, const PowerSweepData& data) {
  WalkFixedPoints(out, data, PULLFILE_SWEEP_POINTS);
}

template <class Sink>
void Walk(Sink& out, const BiasSweepData& data) {
  WalkFixedPoints(out, data, PULLFILE_BIAS_POINTS);
}

template <class Sink>
void Walk(Sink& out, const ToneSweepData& data) {
  WalkFixedPoints(out, data, PULLFILE_SWEEP_POINTS);
}

template <class Sink>
void Walk(Sink& out, const SweepPlanData& data) {
  SweepPlanData copy = data;
  copy.frequencies = nullptr;
  for (auto& steps : copy.stepCounts) steps = nullptr;
  copy.points = nullptr;
  AppendBytes(out, copy);
  AppendArray(out, data.frequencies, data.frequencyCount);
  for (const int16_t* steps : data.stepCounts) AppendArray(out, steps, data.frequencyCount);
  if (data.points == nullptr) return;
  for (int f = 0; f < data.frequencyCount; ++f) AppendPlanLevel(out, data, f, 0, data.points[f]);
}

template <class Sink>
void Walk(Sink& out, const SweepPlanDataOld& data) {
  SweepPlanDataOld copy = data;
  copy.frequencies = copy.biasValues = copy.powerValues = nullptr;
  for (int t = 0; t < PULLFILE_TUNERS; ++t) {
    copy.stateCounts[t] = nullptr;
    copy.pointCounts[t] = nullptr;
    copy.points[t] = nullptr;
  }
  AppendBytes(out, copy);
  AppendArray(out, data.frequencies, data.frequencyCount);
  AppendArray(out, data.biasValues, data.biasCount);
  AppendArray(out, data.powerValues, data.powerCount);
  for (int t = 0; t < PULLFILE_TUNERS; ++t) AppendTuner(out, data, t);
}

template <class Record>
std::string DigestOf(const Record& data) {
  DigestSink sink;
  Walk(sink, data);
  return std::move(sink.out);
}

template <class Record>
std::uint64_t TouchOf(const Record& data) {
  TouchSink sink;
  Walk(sink, data);
  return sink.sum;
}

}  // namespace

std::string Digest(const FixedPullData& data) { return DigestOf(data); }
std::string Digest(const PowerSweepData& data) { return DigestOf(data); }
std::string Digest(const BiasSweepData& data) { return DigestOf(data); }
std::string Digest(const ToneSweepData& data) { return DigestOf(data); }
std::string Digest(const SweepPlanData& data) { return DigestOf(data); }
std::string Digest(const SweepPlanDataOld& data) { return DigestOf(data); }

std::uint64_t Touch(const FixedPullData& data) { return TouchOf(data); }
std::uint64_t Touch(const PowerSweepData& data) { return TouchOf(data); }
std::uint64_t Touch(const BiasSweepData& data) { return TouchOf(data); }
std::uint64_t Touch(const ToneSweepData& data) { return TouchOf(data); }
std::uint64_t Touch(const SweepPlanData& data) { return TouchOf(data); }
std::uint64_t Touch(const SweepPlanDataOld& data) { return TouchOf(data); }

}  // namespace pullfile::test
