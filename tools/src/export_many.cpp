/*
 * Gathers the rows of many data sets into one export, either a CSV whose columns are the union of
 * those of the files added, or one JSON object per row. ExpandInputs first turns folders into
 * files by looking at their title lines. Both formats take their cells from CellsOf, so their
 * headings agree. CombinedCsv needs its Add calls before Write, since a later file may bring new
 * columns, while JSON lines carry their own keys and can go out file by file. ProgressLine
 * remembers the width of its text so that Clear can blank it.
 */
#include "export_many.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>

#include "commands.h"
#include "format.h"
#include "kind.h"

#ifdef _WIN32
#include <io.h>
#define PULLFILE_ISATTY(stream) _isatty(_fileno(stream))
#else
#include <unistd.h>
#define PULLFILE_ISATTY(stream) isatty(fileno(stream))
#endif

namespace pullfile::tool {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened yields no lines and counts as naming no kind, so a folder walk
// passes over it without a message.
bool NamesAKind(const fs::path& path) {
  const auto lines = ReadFirstLines(path.string());
  return lines && DetectKind(*lines) != FileKind::Unknown;
}

std::vector<std::string> DataFilesUnder(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code error;
  // The error_code overloads end the walk instead of throwing when a folder cannot be read; the
  // files found until then are kept.
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    if (it->is_regular_file(error) && NamesAKind(it->path())) files.push_back(it->path().string());
  }
  // Directory iteration has no specified order; sorting gives the same export order on each run.
  std::sort(files.begin(), files.end());
  return files;
}

std::string Heading(const std::string& name, const std::string& unit) {
  return name + " [" + unit + "]";
}

// The cells of one point under their headings, as the one-file CSV has
// them; a point the file did not supply has no values.
struct Cell {
  std::string heading;
  double value;
  bool integer;
};

std::vector<Cell> CellsOf(const Dataset& data, const Row& row, bool linear) {
  std::vector<Cell> cells{{"Valid []", double(row.point->valid), true}};
  for (std::size_t i = 0; i < data.indexColumns.size(); ++i) {
    const IndexColumn& index = data.indexColumns[i];
    // Needs one entry in row.indices for each index column, in the same order.
    cells.push_back({Heading(index.name, index.unit), row.indices[i], index.integer});
  }
  // An unmeasured point keeps its validity and index cells, so it still shows up as a row.
  if (!Measured(row)) return cells;
  for (const Column& column : data.columns) {
    cells.push_back({Heading(column.name, ShownUnit(column, linear)),
                     ShownValue(column, *row.point, linear), false});
  }
  return cells;
}

}  // namespace

std::vector<std::string> ExpandInputs(const std::vector<std::string>& inputs) {
  std::vector<std::string> files;
  for (const std::string& input : inputs) {
    std::error_code error;
    if (!fs::is_directory(input, error)) {
      files.push_back(input);
      continue;
    }
    const std::vector<std::string> found = DataFilesUnder(input);
    files.insert(files.end(), found.begin(), found.end());
  }
  return files;
}

std::size_t CombinedCsv::ColumnOf(const std::string& heading) {
  // The map's size is the next free column: the third new heading gets column 2. For a known
  // heading emplace changes nothing and returns the earlier number.
  const auto [it, added] = columns_.emplace(heading, headings_.size());
  if (added) headings_.push_back(heading);
  return it->second;
}

void CombinedCsv::Add(const Dataset& data, bool linear) {
  // Asking for these two first makes them columns 0 and 1 of the table.
  const std::size_t file = ColumnOf("file");
  const std::size_t kind = ColumnOf("kind");
  for (const Row& row : data.rows) {
    std::vector<std::pair<std::size_t, std::string>> cells{
        {file, CsvField(data.path)}, {kind, std::string(KindName(data.kind))}};
    for (const Cell& cell : CellsOf(data, row, linear)) {
      cells.emplace_back(ColumnOf(cell.heading), NumberText(cell.value));
    }
    rows_.push_back(std::move(cells));
  }
}

void CombinedCsv::Write(std::ostream& out) const {
  for (std::size_t c = 0; c < headings_.size(); ++c) {
    out << (c == 0 ? "" : ",") << CsvField(headings_[c]);
  }
  out << '\n';
  std::vector<const std::string*> line(headings_.size());
  for (const auto& row : rows_) {
    // Pointers left over from the previous row would print its values again; a null one becomes an
    // empty cell.
    std::fill(line.begin(), line.end(), nullptr);
    for (const auto& [column, text] : row) line[column] = &text;
    for (std::size_t c = 0; c < line.size(); ++c) {
      if (c != 0) out << ',';
      if (line[c] != nullptr) out << *line[c];
    }
    out << '\n';
  }
}

void WriteJsonLines(const Dataset& data, bool linear, std::ostream& out) {
  using nlohmann::ordered_json;
  for (const Row& row : data.rows) {
    ordered_json object{{"file", data.path}, {"kind", KindName(data.kind)}};
    for (const Cell& cell : CellsOf(data, row, linear)) {
      if (cell.integer) {
        // As a double, 3 would be written as 3.0.
        object[cell.heading] = std::int64_t(cell.value);
      } else if (std::isfinite(cell.value)) {
        object[cell.heading] = cell.value;
      } else {
        object[cell.heading] = nullptr;  // JSON has no infinities
      }
    }
    // A path that is not UTF-8 must not stop the export.
    out << object.dump(-1, ' ', false, ordered_json::error_handler_t::replace) << '\n';
  }
}

ProgressLine::ProgressLine(std::size_t total)
    : total_(total), terminal_(total > 1 && PULLFILE_ISATTY(stderr)) {}

void ProgressLine::Show(std::size_t done) {
  if (!terminal_) return;
  const std::string text =
      "pullfile: export " + std::to_string(done) + " of " + std::to_string(total_) + " files";
  std::cerr << '\r' << text << std::flush;
  width_ = text.size();
}

// Blanks over the line, so that a message starts on a clean one.
void ProgressLine::Clear() {
  // A width of 0 also covers output that is not a terminal, so Clear may be called at any time.
  if (width_ == 0) return;
  std::cerr << '\r' << std::string(width_, ' ') << '\r' << std::flush;
  width_ = 0;
}

}  // namespace pullfile::tool
