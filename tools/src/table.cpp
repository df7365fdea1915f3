// `pullfile table`: the points as right-aligned columns under a line of
// names and a line of units.
#include <algorithm>
#include <string>
#include <vector>

#include "commands.h"
#include "format.h"

namespace pullfile::tool {
namespace {

struct TextColumn {
  std::string name;
  std::string unit;
  std::vector<std::string> cells;
  std::size_t width = 0;
};

std::string CellText(const Column& column, const MeasuredPoint& point, bool linear) {
  const double value = ShownValue(column, point, linear);
  if (column.unit == "Mag" && column.catalogIndex >= 78) return FixedNumberText(value, 4);
  if (column.unit == "Deg" && column.catalogIndex >= 78) return FixedNumberText(value, 2);
  return ShortNumberText(value);
}

std::vector<TextColumn> BuildColumns(const Dataset& data, bool linear) {
  std::vector<TextColumn> columns;
  columns.push_back({"#", "", {}, 0});
  for (const IndexColumn& index : data.indexColumns) {
    columns.push_back({index.name, index.unit, {}, 0});
  }
  for (const Column& column : data.columns) {
    columns.push_back({column.name, ShownUnit(column, linear), {}, 0});
  }
  for (std::size_t r = 0; r < data.rows.size(); ++r) {
    const Row& row = data.rows[r];
    std::size_t c = 0;
    columns[c++].cells.push_back(std::to_string(r + 1));
    for (const double index : row.indices) columns[c++].cells.push_back(ShortNumberText(index));
    for (const Column& column : data.columns) {
      columns[c++].cells.push_back(Measured(row) ? CellText(column, *row.point, linear) : "-");
    }
  }
  for (TextColumn& column : columns) {
    column.width = std::max(DisplayWidth(column.name), DisplayWidth(column.unit) + 2);
    for (const std::string& cell : column.cells) {
      column.width = std::max(column.width, DisplayWidth(cell));
    }
  }
  return columns;
}

void WriteCell(std::ostream& out, const std::string& text, std::size_t width, bool first) {
  if (!first) out << "  ";
  out << std::string(width - DisplayWidth(text), ' ') << text;
}

}  // namespace

void WriteTable(const Dataset& data, bool linear, std::ostream& out) {
  const std::vector<TextColumn> columns = BuildColumns(data, linear);
  for (std::size_t c = 0; c < columns.size(); ++c) {
    WriteCell(out, columns[c].name, columns[c].width, c == 0);
  }
  out << '\n';
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const std::string& unit = columns[c].unit;
    WriteCell(out, unit.empty() ? "" : "[" + unit + "]", columns[c].width, c == 0);
  }
  out << '\n';
  for (std::size_t r = 0; r < data.rows.size(); ++r) {
    for (std::size_t c = 0; c < columns.size(); ++c) {
      WriteCell(out, columns[c].cells[r], columns[c].width, c == 0);
    }
    out << '\n';
  }
}

}  // namespace pullfile::tool
