// `pullfile export` of many files: one table whose rows carry their file,
// as CSV (the columns of all files united) or as JSON lines.
#pragma once

#include <cstddef>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "dataset.h"

namespace pullfile::tool {

// The files named, with every folder replaced by the files under it (at any
// depth) whose title line names a kind, in path order.
std::vector<std::string> ExpandInputs(const std::vector<std::string>& inputs);

// Rows of many files, written once all are read: the header must name the
// columns of every file.  Columns are told apart by "name [unit]".
class CombinedCsv {
 public:
  void Add(const Dataset& data, bool linear);
  void Write(std::ostream& out) const;

 private:
  std::size_t ColumnOf(const std::string& heading);

  std::vector<std::string> headings_;
  std::map<std::string, std::size_t> columns_;
  // Per row: (column, cell) of the cells it fills.
  std::vector<std::vector<std::pair<std::size_t, std::string>>> rows_;
};

// One JSON object per point, on a line of its own, keyed as the CSV header.
void WriteJsonLines(const Dataset& data, bool linear, std::ostream& out);

// "pullfile: export 12 of 40 files" on standard error, rewritten in place,
// when standard error is a terminal.
class ProgressLine {
 public:
  explicit ProgressLine(std::size_t total);
  void Show(std::size_t done);
  void Clear();

 private:
  std::size_t total_;
  bool terminal_;
  std::size_t width_ = 0;  // of the line shown, 0 when none is
};

}  // namespace pullfile::tool
