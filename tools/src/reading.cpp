#include "reading.h"

#include <algorithm>

#include "load.h"

namespace pullfile::tool {
namespace {

bool IsSweptPower(FileKind kind) {
  return kind == FileKind::SweptPowerSingle || kind == FileKind::SweptPowerMulti;
}

std::string Described(FileKind kind) { return std::string(KindDescription(kind)); }

// What a forced kind's reader takes, for "not a ... file": the plan reader
// takes either layout, the swept pull reader a swept power file of the
// multi-sweep layout.
std::string KindNoun(FileKind kind) {
  if (kind == FileKind::SweepPlan || kind == FileKind::SweepPlanOlder) return "sweep plan";
  if (kind == FileKind::SweptPull) return "multi-sweep swept power";
  return Described(kind);
}

std::string HarmonicsText(int count) {
  return count <= 1 ? std::string("the fundamental") : "harmonic " + std::to_string(count);
}

// The swept pull record has a coefficient only for each tuner the file
// names as present; the power sweep reading of the first sweep shows what
// its Gamma_dut line holds beyond that.
std::optional<std::string> DroppedCoefficients(const Dataset& pull, const Dataset& first) {
  std::string dropped;
  const auto side = [&](const char* name, int kept, int held) {
    if (held <= kept) return;
    dropped += (dropped.empty() ? "" : " and ") + std::string(name) + " coefficients up to " +
               HarmonicsText(held);
  };
  side("source", pull.sourceGammas, first.sourceGammas);
  side("load", pull.loadGammas, first.loadGammas);
  if (dropped.empty()) return std::nullopt;
  return "its Gamma_dut lines also give " + dropped +
         ", which a swept pull keeps only for the tuners the file names as present; "
         "--kind swept-power shows them for the first sweep";
}

std::string FirstSweepOnly(int announced) {
  return "the file announces " + std::to_string(announced) + " sweeps; only the first is shown";
}

// Rows and rows read of each sweep, in file order: a swept pull keeps one
// tuner state per sweep; the power sweep reading holds the first sweep.
std::vector<std::pair<int, int>> PointsPerSweep(const Dataset& data) {
  std::size_t stateIndex = data.indexColumns.size();
  for (std::size_t i = 0; i < data.indexColumns.size(); ++i) {
    if (data.indexColumns[i].key == "state") stateIndex = i;
  }
  std::vector<std::pair<int, int>> sweeps;
  for (const Row& row : data.rows) {
    const int s = stateIndex < row.indices.size() ? int(row.indices[stateIndex]) : 0;
    if (s < 0) continue;
    if (std::size_t(s) >= sweeps.size()) sweeps.resize(std::size_t(s) + 1);
    ++sweeps[std::size_t(s)].first;
    if (row.point->valid != 0) ++sweeps[std::size_t(s)].second;
  }
  return sweeps;
}

std::string SweepsNumbered(int first, int last) {
  return first == last
             ? "sweep " + std::to_string(first) + " is missing"
             : "sweeps " + std::to_string(first) + " to " + std::to_string(last) + " are missing";
}

// Which sweeps of a multi-sweep file the record holds short of what the
// file announces: the valid flags of each sweep's points and the sweeps
// that have none, rather than the counts the file announces.
void CountSweepsRead(Dataset& data) {
  const auto sweeps = PointsPerSweep(data);
  const bool everySweep = data.kind == FileKind::SweptPull;
  int read = 0;
  std::vector<std::string> shortfalls;
  for (std::size_t s = 0; s < sweeps.size(); ++s) {
    const auto [points, valid] = sweeps[s];
    if (valid > 0) ++read;
    if (valid < points) {
      shortfalls.push_back("sweep " + std::to_string(s + 1) + " holds " + std::to_string(valid) +
                           " of its " + std::to_string(points) + " points");
    }
  }
  data.sweepsRead = everySweep ? read : std::min(read, 1);
  const int seen = int(sweeps.size());
  const bool missing = everySweep && seen < data.announcedSweeps;
  const bool endsInLast =
      shortfalls.size() == 1 && !sweeps.empty() && sweeps.back().second < sweeps.back().first;
  if (everySweep && endsInLast && (missing || seen == data.announcedSweeps)) {
    data.sweepShortfall = "the file ends in sweep " + std::to_string(seen) + ", after " +
                          std::to_string(sweeps.back().second) + " of its " +
                          std::to_string(sweeps.back().first) + " points";
    return;
  }
  if (missing) shortfalls.push_back(SweepsNumbered(seen + 1, data.announcedSweeps));
  for (const std::string& shortfall : shortfalls) {
    data.sweepShortfall += (data.sweepShortfall.empty() ? "" : ", ") + shortfall;
  }
}

// A multi-sweep file cut short, said on standard error for every output.
void NoteSweepsRead(ReadOutcome& outcome) {
  Dataset& data = *outcome.data;
  if (data.announcedSweeps < 0) return;
  CountSweepsRead(data);
  if (data.sweepShortfall.empty()) return;
  const bool fewerSweeps =
      data.kind == FileKind::SweptPull && data.sweepsRead < data.announcedSweeps;
  outcome.notes.push_back(std::string("the file holds fewer ") +
                          (fewerSweeps ? "sweeps" : "points") + " than it announces: " +
                          (fewerSweeps
                               ? std::to_string(data.announcedSweeps) + " sweeps announced, " +
                                     std::to_string(data.sweepsRead) + " read; "
                               : std::string()) +
                          data.sweepShortfall);
}

void NoteDroppedCoefficients(const std::string& path, ReadOutcome& outcome) {
  const LoadResult first = LoadFile(path, FileKind::SweptPowerMulti);
  if (!first.data) return;
  if (auto note = DroppedCoefficients(*outcome.data, *first.data)) outcome.notes.push_back(*note);
}

// Every sweep through the swept pull reader, else the first sweep.
ReadOutcome ReadMultiSweep(const std::string& path, int announced) {
  ReadOutcome outcome;
  LoadResult pull = LoadFile(path, FileKind::SweptPull);
  if (pull.data) {
    pull.data->announcedSweeps = announced;
    outcome.data = std::move(pull.data);
    NoteSweepsRead(outcome);
    NoteDroppedCoefficients(path, outcome);
    return outcome;
  }
  LoadResult first = LoadFile(path, FileKind::SweptPowerMulti);
  if (!first.data) {
    outcome.error = first.error;
    return outcome;
  }
  first.data->announcedSweeps = announced;
  if (announced > 1) {
    outcome.notes.push_back(FirstSweepOnly(announced) + " (as a swept pull: " + pull.error + ")");
  }
  outcome.data = std::move(first.data);
  NoteSweepsRead(outcome);
  return outcome;
}

// Whether the kind read is the one --kind asked for ("swept-power" asks
// for either layout).
bool AsAsked(const std::string& kindOption, FileKind forced, FileKind read) {
  if (kindOption == "swept-power") return IsSweptPower(read);
  return read == forced;
}

// Whether the title names the kind --kind asks for, or one its reader
// also reads: a refusal is then a fault of the file, not of its kind.
bool TitleNamesForced(const std::string& kindOption, FileKind forced, FileKind detected) {
  const auto plan = [](FileKind k) {
    return k == FileKind::SweepPlan || k == FileKind::SweepPlanOlder;
  };
  if (forced == FileKind::SweptPull) return detected == FileKind::SweptPowerMulti;
  if (plan(forced)) return plan(detected);
  return AsAsked(kindOption, forced, detected);
}

void NoteForcedKind(ReadOutcome& outcome, const std::string& kindOption, FileKind forced,
                    FileKind detected) {
  const FileKind read = outcome.data->kind;
  if (!AsAsked(kindOption, forced, read)) {
    outcome.notes.push_back("read as " + Described(read) + ", not as --kind " + kindOption +
                            ": the file is of that layout");
  } else if (detected != FileKind::Unknown && detected != read &&
             !(detected == FileKind::SweptPowerMulti && read == FileKind::SweptPull)) {
    outcome.notes.push_back("its title names a " + Described(detected) + "; read as " +
                            Described(read) + " as --kind asks");
  }
}

}  // namespace

ReadOutcome ReadDataset(const std::string& path, const std::string& kindOption) {
  ReadOutcome outcome;
  const auto lines = ReadFirstLines(path, &outcome.error);
  if (!lines) return outcome;
  const FileKind detected = DetectKind(*lines);
  const bool forced = !kindOption.empty();
  const FileKind forcedKind = forced ? KindFromName(kindOption).value_or(detected) : detected;
  if (!forced && detected == FileKind::Unknown) {
    outcome.error = "the title line names no known file kind; choose one with --kind";
    return outcome;
  }
  FileKind kind = forcedKind;
  // The library picks the swept power layout from the file's lines.
  if (IsSweptPower(kind)) {
    kind = detected == FileKind::SweptPowerMulti ? detected : FileKind::SweptPowerSingle;
  }
  const int announced = kind == FileKind::SweptPowerMulti || kind == FileKind::SweptPull
                            ? AnnouncedSweeps(path).value_or(-1)
                            : -1;
  if (!forced && kind == FileKind::SweptPowerMulti) {
    outcome = ReadMultiSweep(path, announced);
    return outcome;
  }
  LoadResult result = LoadFile(path, kind);
  if (!result.data) {
    outcome.error =
        forced && !TitleNamesForced(kindOption, forcedKind, detected)
            ? "not a " + KindNoun(forcedKind) + " file (--kind " + kindOption + "): " + result.error
            : result.error;
    return outcome;
  }
  outcome.data = std::move(result.data);
  if (outcome.data->kind == FileKind::SweptPowerMulti ||
      outcome.data->kind == FileKind::SweptPull) {
    outcome.data->announcedSweeps = announced;
  }
  if (outcome.data->kind == FileKind::SweptPowerMulti && announced > 1) {
    outcome.notes.push_back(FirstSweepOnly(announced));
  }
  NoteSweepsRead(outcome);
  if (outcome.data->kind == FileKind::SweptPull) NoteDroppedCoefficients(path, outcome);
  if (forced) NoteForcedKind(outcome, kindOption, forcedKind, detected);
  return outcome;
}

}  // namespace pullfile::tool
