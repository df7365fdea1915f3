// The conversion floor: the least that any reader of these files must do.
// It reads every line and converts every blank-separated number token with
// the C library's strtod in the "C" locale, and nothing else.
#pragma once

#include <cstdint>
#include <string>

namespace pullfile::bench {

struct FloorResult {
  std::int64_t lines = 0;
  std::int64_t numbers = 0;
  double sum = 0.0;  // keeps the conversions from being optimised away
};

// false when the file cannot be opened.
bool ReadFloor(const std::string& path, FloorResult* result);

}  // namespace pullfile::bench
