#include "support/record_walk.h"

#include <cstring>

namespace pullfile::test {
namespace {

template <class T>
void AppendBytes(std::string& out, const T& value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Wave table: 2 * pairCount waves of harmonicCount + 1 entries of
// 2 * sidebandCount + 1 values.
void AppendWaves(std::string& out, const LsnaData& lsna) {
  if (lsna.waves == nullptr || lsna.pairCount <= 0) return;
  for (int w = 0; w < 2 * lsna.pairCount; ++w) {
    for (int h = 0; h <= lsna.harmonicCount; ++h) {
      for (int i = 0; i <= 2 * lsna.sidebandCount; ++i) AppendBytes(out, lsna.waves[w][h][i]);
    }
  }
}

void AppendPoint(std::string& out, const MeasuredPoint& point) {
  MeasuredPoint copy = point;
  copy.lsna.waves = nullptr;
  AppendBytes(out, copy);
  AppendWaves(out, point.lsna);
}

template <class T>
void AppendArray(std::string& out, const T* values, int count) {
  if (values == nullptr) return;
  for (int i = 0; i < count; ++i) AppendBytes(out, values[i]);
}

template <class Record>
std::string DigestFixedPoints(const Record& data, int count) {
  Record copy;
  std::memcpy(static_cast<void*>(&copy), &data, sizeof copy);
  for (auto& point : copy.points) point.lsna.waves = nullptr;
  std::string out;
  AppendBytes(out, copy);
  for (int k = 0; k < count; ++k) AppendWaves(out, data.points[k].lsna);
  return out;
}

// Level j of the current-layout tree at frequency f: as many entries as
// stepCounts[j][f] says; level 5 holds the points.
void AppendPlanLevel(std::string& out, const SweepPlanData& data, int f, int level,
                     const void* node) {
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
void AppendTuner(std::string& out, const SweepPlanDataOld& data, int t) {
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

}  // namespace

std::string Digest(const FixedPullData& data) {
  FixedPullData copy = data;
  copy.points = nullptr;
  std::string out;
  AppendBytes(out, copy);
  if (data.points != nullptr) {
    for (int k = 0; k < data.pointCount; ++k) AppendPoint(out, data.points[k]);
  }
  return out;
}

std::string Digest(const PowerSweepData& data) {
  return DigestFixedPoints(data, PULLFILE_SWEEP_POINTS);
}

std::string Digest(const BiasSweepData& data) {
  return DigestFixedPoints(data, PULLFILE_BIAS_POINTS);
}

std::string Digest(const ToneSweepData& data) {
  return DigestFixedPoints(data, PULLFILE_SWEEP_POINTS);
}

std::string Digest(const SweepPlanData& data) {
  SweepPlanData copy = data;
  copy.frequencies = nullptr;
  for (auto& steps : copy.stepCounts) steps = nullptr;
  copy.points = nullptr;
  std::string out;
  AppendBytes(out, copy);
  AppendArray(out, data.frequencies, data.frequencyCount);
  for (const int16_t* steps : data.stepCounts) AppendArray(out, steps, data.frequencyCount);
  if (data.points == nullptr) return out;
  for (int f = 0; f < data.frequencyCount; ++f) AppendPlanLevel(out, data, f, 0, data.points[f]);
  return out;
}

std::string Digest(const SweepPlanDataOld& data) {
  SweepPlanDataOld copy = data;
  copy.frequencies = copy.biasValues = copy.powerValues = nullptr;
  for (int t = 0; t < PULLFILE_TUNERS; ++t) {
    copy.stateCounts[t] = nullptr;
    copy.pointCounts[t] = nullptr;
    copy.points[t] = nullptr;
  }
  std::string out;
  AppendBytes(out, copy);
  AppendArray(out, data.frequencies, data.frequencyCount);
  AppendArray(out, data.biasValues, data.biasCount);
  AppendArray(out, data.powerValues, data.powerCount);
  for (int t = 0; t < PULLFILE_TUNERS; ++t) AppendTuner(out, data, t);
  return out;
}

}  // namespace pullfile::test
