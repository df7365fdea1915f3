// One file as a user asked for it: the kind its title names or --kind, the
// reading that keeps most of it, and notes on what a reading leaves out.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dataset.h"

namespace pullfile::tool {

struct ReadOutcome {
  std::optional<Dataset> data;
  std::string error;               // why the file could not be read
  std::vector<std::string> notes;  // what the reading leaves out or reads otherwise
};

// kindOption: a --kind name, or empty to go by the title.  A multi-sweep
// swept power file goes through the swept pull reader, which keeps every
// sweep, when that reader accepts it; otherwise its first sweep is read
// and a note says so.
ReadOutcome ReadDataset(const std::string& path, const std::string& kindOption);

}  // namespace pullfile::tool
