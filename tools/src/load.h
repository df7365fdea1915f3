// Reading a file through the library into a Dataset.
#pragma once

#include <optional>
#include <string>

#include "dataset.h"

namespace pullfile::tool {

struct LoadResult {
  std::optional<Dataset> data;
  std::string error;  // the library's message when data is empty
};

// Reads the file at path as `kind` (DetectKind's answer or --kind).
LoadResult LoadFile(const std::string& path, FileKind kind);

}  // namespace pullfile::tool
