// Deterministic generator of large bench files for the benchmarks.  Every
// file comes from a fixed seed, so two runs (and two machines) write the
// same bytes.  Lines end in CR LF as the bench writes them; every value on a
// data line carries a decimal point and values are separated by blanks.
#pragma once

#include <cstdint>
#include <string>

namespace pullfile::bench {

// What a generator wrote: the number of measured points (data lines that
// become valid points).
struct Written {
  std::int64_t points = 0;
  std::int64_t bytes = 0;
};

// A load pull file at one frequency with `positions` tuner positions
// (at most 32767: the count is 16-bit in the record).
Written WriteFixedPull(const std::string& path, int positions);

// A current-layout sweep plan: `frequencies` blocks (at most 401), each
// sweeping the fundamental load gamma over `gammaSteps` states, the output
// supply voltage over 3 values and the available input power over 17 levels.
// One point in a hundred is left unmeasured, as an aborted step leaves it.
Written WriteSweepPlan(const std::string& path, int frequencies, int gammaSteps);

// The shape of a generated current-layout plan: per frequency, gammaSteps
// load states, voltages output supply values, singleSteps further sweep
// levels of one step each (at most 2, between the voltage and the power
// sweep), and powers input power levels over 10 to 30 dBm.  A narrow plan
// logs 8 columns per point instead of 22 and no user parameters.
struct PlanShape {
  int frequencies;
  int gammaSteps;
  int voltages;
  int powers;
  int singleSteps;
  bool narrow;
};
Written WriteShapedPlan(const std::string& path, const PlanShape& shape);

// An older-layout sweep plan: per frequency, `states` load tuner states,
// 5 output currents and a power sweep of 21 levels per current.
Written WriteOlderPlan(const std::string& path, int frequencies, int states);

// A multi-sweep swept power file of `sweeps` sweeps of `points` points
// (at most 101).  With waves, every point carries wave data (2 wave pairs,
// 4 harmonics, 5 sidebands) after its sweep's data lines; without, the file
// is the kind that is read as a swept pull.
Written WriteMultiSweep(const std::string& path, int sweeps, int points, bool waves);

}  // namespace pullfile::bench
