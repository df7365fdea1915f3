#include "sweep_plan/plan_lines.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/error_text.h"
#include "core/scan.h"
#include "core/text.h"
#include "fixed_pull/fixed_pull.h"

namespace pullfile {
namespace {}  // namespace

const InputWording kPlanWording = {"sweep plan data file", message::kCannotOpen,
                                   message::kCannotRead};

void ReadPlanLabel(const LineBuffer& line, char (&label)[73]) {
  const char* text = line.c_str();
  if (text[0] == '!' && std::strlen(text) >= 2) CopyLineText(label, text + 2, sizeof label);
}

void ReadPlanDate(const LineBuffer& line, char (&dateTime)[36]) {
  if (const char* word = FindNoCase(line.c_str(), "time")) {
    if (const char* start = TextAt(word, 5)) CopyLineText(dateTime, start, sizeof dateTime);
  }
}

bool ReadLabelAndDate(LineInput& input, char (&label)[73], char (&dateTime)[36]) {
  if (!input.Require()) return false;
  ReadPlanLabel(input.line(), label);
  if (!input.Require()) return false;
  ReadPlanDate(input.line(), dateTime);
  return true;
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
  // A lambda, not the function itself: a call through a function pointer
  // would need the sanitizer's C++ runtime in every host of a checked build.
  const auto digit = [](char c) { return IsDigit(c); };
  if (length < 6 || !std::all_of(text + length - 4, text + length, digit)) return result;
  const std::size_t decimals = length - 4;
  std::size_t point = decimals;
  while (point > 0 && !IsDigit(text[point - 1])) --point;
  if (point == 0 || point == decimals) return result;
  text[point] = '.';
  std::memmove(text + point + 1, text + decimals, 5);
  return result;
}

bool ReadTunerGammas(const char* line, const SweepPlanDataOld& data, MeasuredPoint* point) {
  const char* cursor = line;
  for (int t = 0; t < PULLFILE_TUNERS; ++t) {
    if (data.tunerPresent[t] == 0) continue;
    const char* open = std::strchr(cursor, '(');
    if (open == nullptr) return false;
    cursor = open + 1;
    Complex pair{0.0, 0.0};
    ScanPair(cursor, &pair);
    (void)StorePulledGamma(int16_t(t), pair, point->sourceGamma, point->loadGamma);
  }
  return true;
}

}  // namespace pullfile
