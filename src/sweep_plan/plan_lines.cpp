#include "sweep_plan/plan_lines.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/scan.h"
#include "core/text.h"

namespace pullfile {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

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
  // bytes, between the whole digits and the four decimals: put the "C"
  // locale's back in its place.  (Infinities and NaNs have no decimals.)
  char* text = result.text;
  const std::size_t length = std::strlen(text);
  if (length < 6 || !std::all_of(text + length - 4, text + length, IsDigit)) return result;
  const std::size_t decimals = length - 4;
  std::size_t point = decimals;
  while (point > 0 && !IsDigit(text[point - 1])) --point;
  if (point == 0 || point == decimals) return result;
  text[point] = '.';
  std::memmove(text + point + 1, text + decimals, 5);
  return result;
}

void ScanAfterKeyword(const char* text, const char* keyword, double* value) {
  if (const char* found = FindNoCase(text, keyword)) {
    ScanDouble(found + std::strlen(keyword), value);
  }
}

}  // namespace pullfile
