// `pullfile export --format csv`: RFC 4180 fields, one header row whose
// cells read "name [unit]", then one row per point.  A point the file did
// not supply keeps its place with valid 0 and empty value cells.
#include <string>

#include "commands.h"
#include "format.h"

namespace pullfile::tool {
namespace {

std::string Heading(const std::string& name, const std::string& unit) {
  return CsvField(name + " [" + unit + "]");
}

}  // namespace

void WriteCsv(const Dataset& data, bool linear, std::ostream& out) {
  out << Heading("Valid", "");
  for (const IndexColumn& index : data.indexColumns) out << ',' << Heading(index.name, index.unit);
  for (const Column& column : data.columns) {
    out << ',' << Heading(column.name, ShownUnit(column, linear));
  }
  out << '\n';
  for (const Row& row : data.rows) {
    out << row.point->valid;
    for (const double index : row.indices) out << ',' << NumberText(index);
    for (const Column& column : data.columns) {
      out << ',';
      if (Measured(row)) out << NumberText(ShownValue(column, *row.point, linear));
    }
    out << '\n';
  }
}

}  // namespace pullfile::tool
