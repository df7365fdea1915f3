// `pullfile info`: a summary of one file, one "label: value" line each.
#include <algorithm>
#include <string>

#include "columns.h"
#include "commands.h"
#include "format.h"

namespace pullfile::tool {
namespace {

void Line(std::ostream& out, const std::string& label, const std::string& text) {
  out << "  " << label << ": " << text << '\n';
}

// The number in brackets is the enum value, which for fixed pulls is also the code of the C
// interface.
std::string KindText(const Dataset& data) {
  std::string text(KindDescription(data.kind));
  if (IsFixedPull(data.kind)) text += " (fixed pull kind " + std::to_string(int(data.kind)) + ")";
  return text;
}

// Splits one column list in two: a userIndex of 0 or more marks a user parameter, and `user` picks
// which half is listed.
std::string ColumnList(const Dataset& data, bool user) {
  std::string text;
  for (const Column& column : data.columns) {
    if ((column.userIndex >= 0) != user) continue;
    // Catalog entries from this index on have their own line in the summary, written by GammaText.
    if (!user && column.catalogIndex >= PULLFILE_ENTRY_SOURCE_GAMMA)
      continue;  // reflection coefficients
    text += (text.empty() ? "" : ", ") + column.name + " [" + column.unit + "]" +
            (column.derived ? " (derived)" : "");
  }
  return text.empty() ? "none" : text;
}

// Harmonics are counted from 0 here but named from 1, so h = 1 reads "harmonic 2".
std::string HarmonicText(int h) {
  return h == 0 ? std::string("fundamental") : "harmonic " + std::to_string(h + 1);
}

// "fundamental to harmonic 3", or with a gap "fundamental and harmonic 3".
std::string GammaSideText(const std::vector<int>& shown) {
  if (shown.empty()) return "none";
  const int last = shown.back();
  // Relies on ascending numbers without repeats: then a size of last + 1 means that none is left
  // out. {0, 1, 2} has size 3 and last 2, a full range; {0, 2} has size 2 and is listed one by
  // one.
  if (int(shown.size()) == last + 1) {
    return last == 0 ? "fundamental" : "fundamental to harmonic " + std::to_string(last + 1);
  }
  std::string text;
  for (const int h : shown) text += (text.empty() ? "" : " and ") + HarmonicText(h);
  return text;
}

std::string GammaText(const Dataset& data) {
  return "source " + GammaSideText(data.GammasShown(0)) + "; load " +
         GammaSideText(data.GammasShown(1));
}

// A harmonic pull steps one harmonic's coefficient: "load 2nd harmonic".
std::string PulledText(const PulledGamma& pulled) {
  // The harmonic indexes this table unchecked and must be 0 to 2, the range PulledGammaOf returns.
  static constexpr const char* kOrdinal[3] = {"fundamental", "2nd harmonic", "3rd harmonic"};
  return std::string(pulled.side == 0 ? "source " : "load ") + kOrdinal[pulled.harmonic] + " (" +
         GammaName(pulled.side, pulled.harmonic) + ")";
}

// The steps list may differ from frequency to frequency, so each count is shown: {5, 7} reads "5,
// 7 steps per frequency".
std::string SweepText(const PlanSweep& sweep) {
  std::string steps;
  for (const int n : sweep.steps) steps += (steps.empty() ? "" : ", ") + std::to_string(n);
  return sweep.name + " [" + sweep.unit + "] (kind " + std::to_string(sweep.kindCode) +
         "): " + steps + " steps per frequency";
}

// "1 pair", "2 pairs".
std::string Counted(int count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Counts the points that have waves, but takes the layout figures from the first of them; the
// others are not compared with it.
std::string WaveText(const Dataset& data) {
  int points = 0;
  const LsnaData* first = nullptr;
  for (const Row& row : data.rows) {
    if (row.point->lsna.waves == nullptr) continue;
    ++points;
    if (first == nullptr) first = &row.point->lsna;
  }
  if (first == nullptr) return "none";
  // A pair is two waves, so a pairCount of 2 reads "4 waves (2 pairs)". The spectrum has one entry
  // more than harmonicCount.
  return Counted(points, "point", "points") + ", " +
         Counted(2 * first->pairCount, "wave", "waves") + " (" +
         Counted(first->pairCount, "pair", "pairs") + "), " +
         Counted(first->harmonicCount + 1, "spectral entry", "spectral entries") + ", " +
         Counted(first->sidebandCount, "sideband", "sidebands");
}

// A multi-sweep swept power file: as a swept pull every sweep is one state
// of the swept tuner; the power sweep record holds the first sweep only.
std::string SweepCountText(const Dataset& data) {
  // WriteInfo calls this only for a count of 0 or more; a negative one means that no sweeps were
  // announced.
  const int announced = data.announcedSweeps;
  const std::string count = std::to_string(announced) + " announced";
  const std::string shortfall = data.sweepShortfall.empty() ? "" : "; " + data.sweepShortfall;
  if (data.kind == FileKind::SweptPull) {
    const std::string read =
        shortfall.empty() ? "all" : std::to_string(std::max(data.sweepsRead, 0));
    // Without a shortfall the count is given as "all"; otherwise a negative sweepsRead is shown as
    // 0.
    return count + ", " + read + " read, one tuner state each" + shortfall;
  }
  return (announced == 1 ? count : count + ", only the first read") + shortfall;
}

}  // namespace

// Lines that apply to some files only are left out when they have nothing to say, while lists such
// as the quantities stay and read "none".
void WriteInfo(const Dataset& data, std::ostream& out) {
  out << data.path << '\n';
  Line(out, "kind", KindText(data));
  if (data.announcedSweeps >= 0) Line(out, "sweeps", SweepCountText(data));
  Line(out, "label", data.label);
  Line(out, "date/time", TrimmedText(data.dateTime));
  for (const auto& [label, text] : data.info) Line(out, label, text);
  for (const PlanSweep& sweep : data.sweeps) Line(out, "sweep variable", SweepText(sweep));
  Line(out, "user parameters", ColumnList(data, true));
  Line(out, "quantities", ColumnList(data, false));
  Line(out, "reflection coefficients", GammaText(data));
  // Harmonic 0 is a plain load or source pull, which the kind line already tells, so only harmonic
  // pulls get this line.
  if (data.pulled && data.pulled->harmonic > 0) Line(out, "pulled", PulledText(*data.pulled));
  // The total includes the points without measured values, so both numbers are given.
  const auto measured = std::count_if(data.rows.begin(), data.rows.end(), Measured);
  Line(out, "points",
       std::to_string(data.rows.size()) + " (" + std::to_string(measured) + " measured)");
  Line(out, "wave data", WaveText(data));
}

}  // namespace pullfile::tool
