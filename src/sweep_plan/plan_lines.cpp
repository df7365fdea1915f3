#include "sweep_plan/plan_lines.h"

#include <clocale>
#include <cstdio>
#include <cstring>

#include "core/scan.h"
#include "core/text.h"

namespace pullfile {

void ReadPlanLabel(const LineBuffer& line, char (&label)[73]) {
  const char* text = line.c_str();
  if (text[0] == '!' && std::strlen(text) >= 2) CopyLineText(label, text + 2, sizeof label);
}

void ReadPlanDate(const LineBuffer& line, char (&dateTime)[36]) {
  if (const char* word = FindNoCase(line.c_str(), "time")) {
    if (const char* start = TextAt(word, 5)) CopyLineText(dateTime, start, sizeof dateTime);
  }
}

bool RoundedCount(double value, int16_t* count) {
  const double shifted = value + 0.5;
  if (!(shifted > -32769.0 && shifted < 32768.0)) return false;
  *count = static_cast<int16_t>(shifted);
  return true;
}

DecimalText FixedDecimals(double value) {
  DecimalText result{};
  std::snprintf(result.text, sizeof result.text, "%5.4f", value);
  // The host's locale may print another decimal point, even one of several
  // bytes; put the "C" locale's back in its place.
  const char* point = std::localeconv()->decimal_point;
  if (point == nullptr || point[0] == '\0' || std::strcmp(point, ".") == 0) return result;
  if (char* found = std::strstr(result.text, point)) {
    const std::size_t width = std::strlen(point);
    *found = '.';
    std::memmove(found + 1, found + width, std::strlen(found + width) + 1);
  }
  return result;
}

void ScanAfterKeyword(const char* text, const char* keyword, double* value) {
  if (const char* found = FindNoCase(text, keyword)) {
    ScanDouble(found + std::strlen(keyword), value);
  }
}

}  // namespace pullfile
