// The three sub-commands, each writing one dataset to a stream.
#pragma once

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "dataset.h"

namespace pullfile::tool {

// `info`: what the file is and what it holds.
void WriteInfo(const Dataset& data, std::ostream& out);

// `table`: the points as aligned columns; `picked` names the columns to
// show (all when empty), by the names of the index columns and columns.
void WriteTable(const Dataset& data, bool linear, const std::vector<std::string>& picked,
                std::ostream& out);

// `export --format csv`: one header row of "name [unit]", one row per point.
void WriteCsv(const Dataset& data, bool linear, std::ostream& out);

// `export --format json`: header fields, quantities, points and wave data.
nlohmann::ordered_json ToJson(const Dataset& data, bool linear);

// A point that the file did not supply (a plan step never measured, a
// point after the end of a short file) has no values to show.
inline bool Measured(const Row& row) { return row.point->valid != 0; }

}  // namespace pullfile::tool
