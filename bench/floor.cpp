#include "floor.h"

#include <cstdio>
#include <cstdlib>

namespace pullfile::bench {
namespace {

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Every token of the line goes through strtod; a token that is not a
// number is stepped over.
void ConvertLine(char* line, FloorResult* result) {
  char* p = line;
  for (;;) {
    while (IsBlank(*p)) ++p;
    if (*p == '\0') return;
    char* end = nullptr;
    const double value = std::strtod(p, &end);
    if (end != p) {
      result->sum += value;
      ++result->numbers;
      p = end;
    }
    while (*p != '\0' && !IsBlank(*p)) ++p;
  }
}

}  // namespace

bool ReadFloor(const std::string& path, FloorResult* result) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  char line[4096];
  while (std::fgets(line, sizeof line, file) != nullptr) {
    ++result->lines;
    ConvertLine(line, result);
  }
  std::fclose(file);
  return true;
}

}  // namespace pullfile::bench
