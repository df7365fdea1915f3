// Telling the kind of a file from its title line.  The bench writes the
// kind into the first line; the tests below are case-insensitive substring
// tests, tried in this order, the first that matches decides:
//
//   | title contains                | kind                                    |
//   |-------------------------------|-----------------------------------------|
//   | "Power sweep plan data file"  | sweep plan, current layout              |
//   | "Sweep plan data file"        | sweep plan, older layout                |
//   | "Power vs bias data file"     | power vs bias                           |
//   | "Power vs tone spacing data file" | power vs tone spacing               |
//   | "Swept "                      | swept power: multi-sweep layout when    |
//   |                               | "Max Compression" stands on one of      |
//   |                               | lines 2 to 13, else single-sweep        |
//   | "2nd Harmonic Load Pull"      | fixed pull kind 2                       |
//   | "3rd Harmonic Load pull"      | fixed pull kind 3                       |
//   | "2nd Harmonic Source Pull"    | fixed pull kind 4                       |
//   | "3rd Harmonic Source pull"    | fixed pull kind 5                       |
//   | "Load Pull"                   | fixed pull kind 1                       |
//   | "Source Pull"                 | fixed pull kind 0                       |
//   | anything else                 | unknown                                 |
//
// The fixed pull keywords go from the most specific to the least: every
// harmonic title also contains "Load Pull" or "Source Pull".  A swept
// pull (a swept power file read as a sweep plan) has no title of its own;
// only --kind swept-pull selects it.
#include "kind.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace pullfile::tool {
namespace {

bool ContainsNoCase(std::string_view text, std::string_view pattern) {
  const auto lower = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
  const auto found = std::search(text.begin(), text.end(), pattern.begin(), pattern.end(),
                                 [&](char a, char b) { return lower(a) == lower(b); });
  return found != text.end() || pattern.empty();
}

struct TitleRule {
  std::string_view keyword;
  FileKind kind;
};

constexpr std::array<TitleRule, 11> kTitleRules{{
    {"Power sweep plan data file", FileKind::SweepPlan},
    {"Sweep plan data file", FileKind::SweepPlanOlder},
    {"Power vs bias data file", FileKind::PowerVsBias},
    {"Power vs tone spacing data file", FileKind::PowerVsToneSpacing},
    {"Swept ", FileKind::SweptPowerSingle},
    {"2nd Harmonic Load Pull", FileKind::Load2ndHarmonicPull},
    {"3rd Harmonic Load pull", FileKind::Load3rdHarmonicPull},
    {"2nd Harmonic Source Pull", FileKind::Source2ndHarmonicPull},
    {"3rd Harmonic Source pull", FileKind::Source3rdHarmonicPull},
    {"Load Pull", FileKind::LoadPull},
    {"Source Pull", FileKind::SourcePull},
}};

// The multi-sweep layout announces its compression target near the top.
bool HasMaxCompression(const std::vector<std::string>& lines) {
  const std::size_t last = std::min<std::size_t>(lines.size(), 13);
  for (std::size_t i = 1; i < last; ++i) {
    if (ContainsNoCase(lines[i], "Max Compression")) return true;
  }
  return false;
}

struct KindText {
  FileKind kind;
  std::string_view name;
  std::string_view description;
};

constexpr std::array<KindText, 14> kKindTexts{{
    {FileKind::SourcePull, "source-pull", "source pull"},
    {FileKind::LoadPull, "load-pull", "load pull"},
    {FileKind::Load2ndHarmonicPull, "load-pull-2nd", "2nd harmonic load pull"},
    {FileKind::Load3rdHarmonicPull, "load-pull-3rd", "3rd harmonic load pull"},
    {FileKind::Source2ndHarmonicPull, "source-pull-2nd", "2nd harmonic source pull"},
    {FileKind::Source3rdHarmonicPull, "source-pull-3rd", "3rd harmonic source pull"},
    {FileKind::SweptPowerSingle, "swept-power-single", "swept power, single-sweep layout"},
    {FileKind::SweptPowerMulti, "swept-power-multi", "swept power, multi-sweep layout"},
    {FileKind::PowerVsBias, "power-vs-bias", "power vs bias"},
    {FileKind::PowerVsToneSpacing, "power-vs-tone-spacing", "power vs tone spacing"},
    {FileKind::SweepPlan, "sweep-plan", "sweep plan, current layout"},
    {FileKind::SweepPlanOlder, "sweep-plan-older", "sweep plan, older layout"},
    {FileKind::SweptPull, "swept-pull", "swept pull (swept power file read as a sweep plan)"},
    {FileKind::Unknown, "unknown", "unknown"},
}};

const KindText& TextOf(FileKind kind) {
  for (const KindText& text : kKindTexts) {
    if (text.kind == kind) return text;
  }
  return kKindTexts.back();
}

// Why a file that is not a directory cannot be opened: "No such file or
// directory", "Permission denied", ...
std::string OpenFailure(const std::string& path) {
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  const int code = errno;
  if (file != nullptr) {
    std::fclose(file);
    return "cannot open the file for reading";
  }
  return std::string("cannot open the file: ") +
         (code != 0 ? std::strerror(code) : "unknown reason");
}

}  // namespace

bool IsFixedPull(FileKind kind) {
  return kind >= FileKind::SourcePull && kind <= FileKind::Source3rdHarmonicPull;
}

PulledGamma PulledGammaOf(FileKind fixedPullKind) {
  switch (fixedPullKind) {
    case FileKind::SourcePull:
      return {0, 0};
    case FileKind::Load2ndHarmonicPull:
      return {1, 1};
    case FileKind::Load3rdHarmonicPull:
      return {1, 2};
    case FileKind::Source2ndHarmonicPull:
      return {0, 1};
    case FileKind::Source3rdHarmonicPull:
      return {0, 2};
    default:
      return {1, 0};
  }
}

FileKind DetectKind(const std::vector<std::string>& lines) {
  const std::string_view title = lines.empty() ? std::string_view() : lines.front();
  for (const TitleRule& rule : kTitleRules) {
    if (!ContainsNoCase(title, rule.keyword)) continue;
    if (rule.kind == FileKind::SweptPowerSingle && HasMaxCompression(lines)) {
      return FileKind::SweptPowerMulti;
    }
    return rule.kind;
  }
  return FileKind::Unknown;
}

std::optional<std::vector<std::string>> ReadFirstLines(const std::string& path, std::string* why) {
  std::string ignored;
  std::string& reason = why != nullptr ? *why : ignored;
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    reason = "is a directory, not a data file";
    return std::nullopt;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    reason = OpenFailure(path);
    return std::nullopt;
  }
  std::vector<std::string> lines;
  std::string line;
  while (lines.size() < 13 && std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::optional<int> AnnouncedSweeps(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::string line;
  while (std::getline(file, line)) {
    if (!ContainsNoCase(line, "Number of sweeps")) continue;
    // The count stands at position 18: "Number of sweeps: 3".
    const char* text = line.size() > 18 ? line.c_str() + 18 : "";
    char* end = nullptr;
    const long count = std::strtol(text, &end, 10);
    if (end == text) return std::nullopt;
    return int(std::clamp<long>(count, -1, 1L << 30));
  }
  return std::nullopt;
}

bool TitleNamesOlderPlan(const std::vector<std::string>& lines) {
  return !lines.empty() && ContainsNoCase(lines.front(), "Sweep plan data file");
}

bool ContainsWord(std::string_view text, std::string_view pattern) {
  return ContainsNoCase(text, pattern);
}

std::string_view KindName(FileKind kind) { return TextOf(kind).name; }

std::string_view KindDescription(FileKind kind) { return TextOf(kind).description; }

std::optional<FileKind> KindFromName(std::string_view name) {
  if (name.size() == 1 && name[0] >= '0' && name[0] <= '5') return FileKind(name[0] - '0');
  // Both swept power layouts go through the same read function.
  if (name == "swept-power") return FileKind::SweptPowerSingle;
  for (const KindText& text : kKindTexts) {
    if (text.name == name && text.kind != FileKind::Unknown) return text.kind;
  }
  return std::nullopt;
}

std::string KindNames() {
  std::string names = "0..5, swept-power";
  for (const KindText& text : kKindTexts) {
    if (text.kind == FileKind::Unknown) continue;
    names += ", ";
    names += text.name;
  }
  return names;
}

}  // namespace pullfile::tool
