// One ReadSweepPlanFile call and its two records, released on scope exit,
// and what the plan tests check of them.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "pullfile/pullfile.h"
#include "support/fixture.h"

namespace pullfile::test {

struct PlanRead {
  explicit PlanRead(const std::string& path) {
    status = ReadSweepPlanFile(path.c_str(), &data, &old, &layout, error);
  }
  ~PlanRead() {
    FreeSweepPlanData(&data);
    FreeSweepPlanDataOld(&old);
  }
  PlanRead(const PlanRead&) = delete;
  PlanRead& operator=(const PlanRead&) = delete;

  // The point at frequency f with sweep indices i0..i5.
  const MeasuredPoint& At(int f, int i0, int i1 = 0, int i2 = 0, int i3 = 0, int i4 = 0,
                          int i5 = 0) const {
    return data.points[f][i0][i1][i2][i3][i4][i5];
  }
  // The older record's point of tuner t at frequency f, state s, bias b.
  const MeasuredPoint& OldAt(int t, int f, int s, int b, int p) const {
    return old.points[t][f][s][b][p];
  }
  std::string Error() const { return error; }

  SweepPlanData data{};
  SweepPlanDataOld old{};
  int32_t layout = -1;
  int16_t status = -1;
  char error[PULLFILE_ERROR_TEXT_SIZE] = {};
};

// What every failed read of an older plan or a swept pull must leave:
// nothing to release.
inline void ExpectNothingHeld(const PlanRead& read) {
  const SweepPlanDataOld& d = read.old;
  EXPECT_EQ(d.frequencyCount, 0);
  EXPECT_EQ(d.frequencies, nullptr);
  EXPECT_EQ(d.biasValues, nullptr);
  EXPECT_EQ(d.powerValues, nullptr);
  for (int t = 0; t < PULLFILE_TUNERS; ++t) {
    EXPECT_EQ(d.stateCounts[t], nullptr);
    EXPECT_EQ(d.pointCounts[t], nullptr);
    EXPECT_EQ(d.points[t], nullptr);
  }
}

// Releasing the older record of a failed read changes none of its bytes.
inline void ExpectReleaseChangesNothing(PlanRead& read) {
  unsigned char before[sizeof read.old];
  std::memcpy(before, &read.old, sizeof read.old);
  EXPECT_EQ(FreeSweepPlanDataOld(&read.old), 0);
  EXPECT_EQ(std::memcmp(before, &read.old, sizeof read.old), 0);
}

// The message of a plan whose lines do not hold together.
inline std::string ReadingError(const TempFile& file) {
  return "Error reading sweep plan data file <" + std::string(file.path()) + ">";
}

// A power in dB as the linear value the records hold.
inline double Linear(double db) { return std::pow(10.0, db / 10.0); }

// The text with its first `lines` lines only (each with its line end).
inline std::string FirstLines(const std::string& text, int lines) {
  std::size_t end = 0;
  for (int k = 0; k < lines && end != std::string::npos; ++k) {
    end = text.find('\n', end);
    if (end != std::string::npos) ++end;
  }
  return end == std::string::npos ? text : text.substr(0, end);
}

// The text with the first occurrence of `from` replaced by `to`.
inline std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

}  // namespace pullfile::test
