// `pullfile table`: the points as columns under a line of names and a line
// of units.  Each column has one number of decimals, so that its numbers
// stand right-aligned on their decimal points.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "columns.h"
#include "commands.h"
#include "format.h"

namespace pullfile::tool {
namespace {

// Every cell is formatted before anything is written, because a column's width and decimals depend
// on all of its rows. WriteTable has BuildColumns turn the dataset into text columns, lets Picked
// narrow and reorder them, measures the widths, then writes names, units and rows. Between the
// helpers the number of decimals doubles as a code: zero or more is fixed, -1 means scientific
// notation for the whole column, and -2 asks Cells to work it out from the values. Each column
// holds one cell per data row, measured or not, so a row number indexes all columns alike.
struct TextColumn {
  std::string name;
  std::string unit;
  std::vector<std::string> cells;
  std::size_t width = 0;
};

constexpr int kMaxDecimals = 6;

// Decimals that the shortest six-digit form of each value needs; -1 when
// one of them needs an exponent.
int DecimalsNeeded(const std::vector<double>& values) {
  int decimals = 0;
  for (const double value : values) {
    if (!std::isfinite(value)) continue;
    const std::string text = ShortNumberText(value);
    if (text.find('e') != std::string::npos) return -1;
    const auto point = text.find('.');
    if (point != std::string::npos) decimals = std::max(decimals, int(text.size() - point - 1));
  }
  // A text like 0.000123457 has nine decimals and is cut to six here; an empty list, from a column
  // with no measured row, gives 0.
  return std::min(decimals, kMaxDecimals);
}

std::string ScientificText(double value) {
  if (!std::isfinite(value)) return NumberText(value);
  char text[32];
  std::snprintf(text, sizeof text, "%.5e", value);
  return text;
}

// Magnitudes and angles of reflection coefficients: 4 and 2 decimals.
int FixedDecimals(const Column& column) {
  if (column.catalogIndex < PULLFILE_ENTRY_SOURCE_GAMMA) return -2;
  if (column.unit == "Mag") return 4;
  return column.unit == "Deg" ? 2 : -2;
}

// The cells of one column; `shown[r]` false leaves "-".
std::vector<std::string> Cells(const std::vector<double>& values, const std::vector<bool>& shown,
                               int decimals) {
  // Unmeasured rows carry a placeholder value that must not influence the decimals, so only shown
  // values are collected.
  std::vector<double> measured;
  for (std::size_t r = 0; r < values.size(); ++r) {
    if (shown[r]) measured.push_back(values[r]);
  }
  if (decimals == -2) decimals = DecimalsNeeded(measured);
  std::vector<std::string> cells;
  for (std::size_t r = 0; r < values.size(); ++r) {
    if (!shown[r]) {
      cells.push_back("-");
    } else {
      cells.push_back(decimals < 0 ? ScientificText(values[r])
                                   : FixedNumberText(values[r], decimals));
    }
  }
  return cells;
}

std::vector<TextColumn> BuildColumns(const Dataset& data, bool linear) {
  std::vector<TextColumn> columns;
  const std::size_t rows = data.rows.size();
  TextColumn number{"#", "", {}, 0};
  for (std::size_t r = 0; r < rows; ++r) number.cells.push_back(std::to_string(r + 1));
  columns.push_back(std::move(number));
  const std::vector<bool> all(rows, true);
  for (std::size_t i = 0; i < data.indexColumns.size(); ++i) {
    std::vector<double> values;
    for (const Row& row : data.rows) values.push_back(row.indices[i]);
    const IndexColumn& index = data.indexColumns[i];
    columns.push_back({index.name, index.unit, Cells(values, all, index.integer ? 0 : -2), 0});
  }
  std::vector<bool> measured;
  for (const Row& row : data.rows) measured.push_back(Measured(row));
  for (const Column& column : data.columns) {
    std::vector<double> values;
    for (const Row& row : data.rows) {
      // row.point is read only for a measured row. The 0.0 for the others is never printed, but it
      // keeps values as long as the rows.
      values.push_back(Measured(row) ? ShownValue(column, *row.point, linear) : 0.0);
    }
    columns.push_back({column.name, ShownUnit(column, linear),
                       Cells(values, measured, FixedDecimals(column)), 0});
  }
  return columns;
}

// "#" first, then the picked columns in the order asked for.
std::vector<TextColumn> Picked(std::vector<TextColumn> columns,
                               const std::vector<std::string>& names) {
  if (names.empty()) return columns;
  std::vector<TextColumn> picked{columns.front()};
  for (const std::string& name : names) {
    for (const TextColumn& column : columns) {
      // The first match wins, and a name that matches nothing adds no column.
      if (SameColumnName(column.name, name)) {
        picked.push_back(column);
        break;
      }
    }
  }
  return picked;
}

void WriteCell(std::ostream& out, const std::string& text, std::size_t width, bool first) {
  if (!first) out << "  ";
  // The width must be at least the text's display width, or the unsigned subtraction wraps to a
  // huge count; WriteTable takes the maximum over all cells first. Bytes would not do, as a Greek
  // letter takes two in UTF-8 but one place on screen.
  out << std::string(width - DisplayWidth(text), ' ') << text;
}

}  // namespace

void WriteTable(const Dataset& data, bool linear, const std::vector<std::string>& picked,
                std::ostream& out) {
  std::vector<TextColumn> columns = Picked(BuildColumns(data, linear), picked);
  for (TextColumn& column : columns) {
    // The 2 is for the brackets: [dBm] needs 5, so Pout gets one blank of padding. A column
    // without a unit is still at least 2 wide, so row 1 starts with a blank.
    column.width = std::max(DisplayWidth(column.name), DisplayWidth(column.unit) + 2);
    for (const std::string& cell : column.cells) {
      column.width = std::max(column.width, DisplayWidth(cell));
    }
  }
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
