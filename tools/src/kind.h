// The kind of a bench file, told from its title line (and, for swept power
// files, from the lines after it).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pullfile::tool {

// The six fixed pull kinds keep the PullKind codes of the C interface.
enum class FileKind {
  SourcePull = 0,
  LoadPull = 1,
  Load2ndHarmonicPull = 2,
  Load3rdHarmonicPull = 3,
  Source2ndHarmonicPull = 4,
  Source3rdHarmonicPull = 5,
  SweptPowerSingle,
  SweptPowerMulti,
  PowerVsBias,
  PowerVsToneSpacing,
  SweepPlan,
  SweepPlanOlder,
  SweptPull,
  Unknown,
};

bool IsFixedPull(FileKind kind);

// The coefficient whose value a fixed pull's data lines step, where the
// library stores it: side 0 source, 1 load; harmonic 0 the fundamental,
// 1 the 2nd, 2 the 3rd (sourceGamma[harmonic] or loadGamma[harmonic]).
struct PulledGamma {
  int side;
  int harmonic;
};
PulledGamma PulledGammaOf(FileKind fixedPullKind);

// The kind that the first lines of a file name (lines[0] is the title).
FileKind DetectKind(const std::vector<std::string>& lines);

// The first 13 lines of a file, without their line ends; nullopt when the
// file cannot be opened or is a directory, with the reason in `why`.
std::optional<std::vector<std::string>> ReadFirstLines(const std::string& path,
                                                       std::string* why = nullptr);

// The number of sweeps a multi-sweep swept power file announces on its
// "Number of sweeps" line; nullopt when it has none.
std::optional<int> AnnouncedSweeps(const std::string& path);

// An older-layout sweep plan names itself in its title; a swept power file
// read through the sweep plan reader does not.
bool TitleNamesOlderPlan(const std::vector<std::string>& lines);

// Case-insensitive substring test, as the readers test their keywords.
bool ContainsWord(std::string_view text, std::string_view pattern);

// Short name ("load-pull"), as --kind takes it and as exports write it.
std::string_view KindName(FileKind kind);

// Words for people ("2nd harmonic load pull").
std::string_view KindDescription(FileKind kind);

// A --kind value: a short name, or a fixed pull kind by its number 0..5.
std::optional<FileKind> KindFromName(std::string_view name);

// Every accepted short name, for help texts.
std::string KindNames();

}  // namespace pullfile::tool
