// `pullfile export --format json`: one object with the header fields, the
// quantities (name, unit, catalog index), the points and their wave data.
#include <algorithm>
#include <cmath>

#include "commands.h"
#include "format.h"

namespace pullfile::tool {
namespace {

using nlohmann::ordered_json;

// JSON has no infinities: a value that cannot be formed is null.
ordered_json Number(double value) {
  // NaN fails this test too and also becomes null.
  return std::isfinite(value) ? ordered_json(value) : ordered_json(nullptr);
}

ordered_json Quantities(const Dataset& data, bool linear) {
  ordered_json list = ordered_json::array();
  for (const Column& column : data.columns) {
    ordered_json q{{"name", column.name}, {"unit", ShownUnit(column, linear)}};
    // An index of -1 does not apply to the column, so its key is left out. The derived key is
    // written just when true; its absence means false.
    if (column.catalogIndex >= 0) q["catalogIndex"] = column.catalogIndex;
    if (column.userIndex >= 0) q["userIndex"] = column.userIndex;
    q["storedLinear"] = column.storedLinear;
    if (column.derived) q["derived"] = true;
    list.push_back(std::move(q));
  }
  return list;
}

// Indexed by harmonic, up to the last one shown.
ordered_json Gammas(const Complex* gammas, const std::vector<int>& shown) {
  ordered_json list = ordered_json::array();
  // The list is ascending, so its last element is the highest harmonic. Those in between are
  // written even when not shown, to keep array position equal to harmonic: {0, 3} gives four
  // entries.
  const int count = shown.empty() ? 0 : shown.back() + 1;
  for (int h = 0; h < count; ++h) {
    list.push_back({{"re", gammas[h].re}, {"im", gammas[h].im}});
  }
  return list;
}

// waves[w][h][i] as [re, im] pairs.
ordered_json Waves(const LsnaData& lsna) {
  ordered_json waves = ordered_json::array();
  // There are two waves per pair, harmonics from 0 up to and including harmonicCount, and 2 *
  // sidebandCount + 1 values for each. With pairCount 2, harmonicCount 3 and sidebandCount 1 that
  // is 4 by 4 by 3.
  for (int w = 0; w < 2 * lsna.pairCount; ++w) {
    ordered_json entries = ordered_json::array();
    for (int h = 0; h <= lsna.harmonicCount; ++h) {
      ordered_json values = ordered_json::array();
      for (int i = 0; i <= 2 * lsna.sidebandCount; ++i) {
        const Complex& value = lsna.waves[w][h][i];
        // The first of the two elements is not a string, so the braces make an array and not an
        // object.
        values.push_back({Number(value.re), Number(value.im)});
      }
      entries.push_back(std::move(values));
    }
    waves.push_back(std::move(entries));
  }
  return waves;
}

ordered_json Lsna(const LsnaData& lsna) {
  return {{"frequency", lsna.frequency},         {"realParam", lsna.realParam},
          {"pairCount", lsna.pairCount},         {"harmonicCount", lsna.harmonicCount},
          {"sidebandCount", lsna.sidebandCount}, {"waves", Waves(lsna)}};
}

ordered_json Point(const Dataset& data, const Row& row, bool linear) {
  const MeasuredPoint& p = *row.point;
  ordered_json point{{"valid", p.valid}};
  for (std::size_t i = 0; i < row.indices.size(); ++i) {
    const IndexColumn& index = data.indexColumns[i];
    // Indices are kept as doubles; the cast makes an integer one print as 3 and not 3.0.
    point[index.key] =
        index.integer ? ordered_json(std::int64_t(row.indices[i])) : ordered_json(row.indices[i]);
  }
  point["sourceGammaCount"] = p.sourceGammaCount;
  point["loadGammaCount"] = p.loadGammaCount;
  // An unmeasured point keeps its indices and counts, but gets null values and no coefficients or
  // wave data.
  if (!Measured(row)) {
    point["values"] = nullptr;
    return point;
  }
  point["sourceGamma"] = Gammas(p.sourceGamma, data.GammasShown(0));
  point["loadGamma"] = Gammas(p.loadGamma, data.GammasShown(1));
  ordered_json values = ordered_json::object();
  for (const Column& column : data.columns) {
    values[column.name] = Number(ShownValue(column, p, linear));
  }
  point["values"] = std::move(values);
  // Waves indexes through this pointer, so a point without wave data must not reach it.
  if (p.lsna.waves != nullptr) point["lsna"] = Lsna(p.lsna);
  return point;
}

}  // namespace

ordered_json ToJson(const Dataset& data, bool linear) {
  ordered_json json{{"file", data.path},
                    {"kind", KindName(data.kind)},
                    {"description", KindDescription(data.kind)},
                    {"label", data.label},
                    {"dateTime", TrimmedText(data.dateTime)}};
  // A record field with the same key as one above replaces its value, while keys assigned below
  // replace a field's.
  json.update(data.fields);
  if (data.announcedSweeps >= 0) json["announcedSweeps"] = data.announcedSweeps;
  json["values"] = linear ? "linear" : "file units";
  json["quantities"] = Quantities(data, linear);
  json["rowCount"] = data.rows.size();
  // Counts the rows whose valid flag is nonzero, whereas rowCount takes in the unmeasured ones
  // too.
  json["measuredCount"] = std::count_if(data.rows.begin(), data.rows.end(), Measured);
  ordered_json points = ordered_json::array();
  for (const Row& row : data.rows) points.push_back(Point(data, row, linear));
  json["points"] = std::move(points);
  return json;
}

}  // namespace pullfile::tool
