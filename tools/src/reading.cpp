#include "reading.h"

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
  if (outcome.data->kind == FileKind::SweptPull) NoteDroppedCoefficients(path, outcome);
  if (forced) NoteForcedKind(outcome, kindOption, forcedKind, detected);
  return outcome;
}

}  // namespace pullfile::tool
