// One file as the tool shows it: header fields, the columns of the
// quantities the file holds, and one row per point of the record.  Rows
// point into the record, which the dataset keeps alive.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "kind.h"
#include "pullfile/pullfile.h"

namespace pullfile::tool {

// One quantity of the points.
struct Column {
  std::string name;       // UTF-8
  std::string unit;       // unit of the file: "dBm", "Mag", "Deg", ...
  int catalogIndex = -1;  // entry of catalog.entries, -1 for user parameters
  int userIndex = -1;     // entry of catalog.userEntries, -1 for named ones
  // Stored as 10^(x/10) of the file's dB or dBm value.
  bool storedLinear = false;
  std::function<double(const MeasuredPoint&)> stored;
  // Formed by the library from other columns (a gain without its own
  // column, the carrier-to-intermodulation ratios), not read.
  bool derived = false;
};

// The value as shown: dB and dBm as the file wrote them, or the stored
// linear value with `linear`.
double ShownValue(const Column& column, const MeasuredPoint& point, bool linear);
std::string ShownUnit(const Column& column, bool linear);

// Where a point stands in its file: a bias value, a tone spacing, the
// plan frequency and sweep steps.
struct IndexColumn {
  std::string key;  // JSON key
  std::string name;
  std::string unit;
  bool integer = false;  // an index or a count: written without decimals
};

struct Row {
  const MeasuredPoint* point = nullptr;
  std::vector<double> indices;  // one per index column
};

// A sweep variable of a sweep plan.
struct PlanSweep {
  std::string name;
  std::string unit;
  int kindCode = 0;
  std::vector<int> steps;  // per frequency
};

struct Dataset {
  FileKind kind = FileKind::Unknown;
  std::string path;
  std::string label;
  std::string dateTime;
  // Header fields under the record's own field names, for exports.
  nlohmann::ordered_json fields = nlohmann::ordered_json::object();
  // The same for people: label and text, in the order info shows them.
  std::vector<std::pair<std::string, std::string>> info;
  std::vector<PlanSweep> sweeps;
  std::vector<IndexColumn> indexColumns;
  int sourceGammas = 0;  // harmonics of the source coefficient the points count
  int loadGammas = 0;
  // Of a fixed pull: the coefficient its data lines pull, shown whatever the
  // points' counts say (a harmonic pull counts only the fixed coefficients
  // of its gamma line).
  std::optional<PulledGamma> pulled;
  std::vector<Column> columns;  // reflection coefficients, quantities, user parameters
  std::vector<Row> rows;
  std::shared_ptr<void> record;  // owner of what rows point into
  // Of a multi-sweep swept power file: the sweeps its "Number of sweeps"
  // line announces (-1 for other files).
  int announcedSweeps = -1;
  // What of those sweeps the record holds: the sweeps with a point read,
  // and, when that is less than announced, which sweeps fall short (empty
  // when the file holds all it announces).
  int sweepsRead = -1;
  std::string sweepShortfall;

  // Harmonic indexes of a side's coefficients shown: those the points
  // count, and the pulled one.
  std::vector<int> GammasShown(int side) const {
    const int counted = side == 0 ? sourceGammas : loadGammas;
    std::vector<int> shown;
    for (int h = 0; h < counted; ++h) shown.push_back(h);
    if (pulled && pulled->side == side && pulled->harmonic >= counted) {
      shown.push_back(pulled->harmonic);
    }
    return shown;
  }

  void Say(std::string label, std::string text) {
    info.emplace_back(std::move(label), std::move(text));
  }
};

}  // namespace pullfile::tool
