// Formatting of record values for people and for other programs.  Numbers
// are written the same way whatever locale the process runs in.
#pragma once

#include <string>
#include <string_view>

#include "pullfile/pullfile.h"

namespace pullfile::tool {

// dBm or dB back from the stored linear value: 10 * log10(x).
double ToDb(double linear);

// Magnitude and angle in degrees of a reflection coefficient.
double Magnitude(const Complex& gamma);
double AngleDegrees(const Complex& gamma);

// The value rounded to `significant` digits (12 by default), so values
// computed back from stored ones (dB, angles) read as the file wrote them.
double RoundSignificant(double value, int significant = 12);

// Shortest text that reads back as the same double; "nan", "inf", "-inf".
std::string NumberText(double value);

// Text with `significant` digits, trailing zeros dropped (tables).
std::string ShortNumberText(double value, int significant = 6);

// Fixed number of decimals (magnitudes and angles in tables).
std::string FixedNumberText(double value, int decimals);

// Record text fields are single-byte code page 437 text (the byte 0xE2 is
// the capital Gamma of catalog names); as UTF-8.
std::string FromCodePage437(std::string_view text);

// Text of a NUL-terminated character field of `capacity` bytes, as UTF-8.
template <std::size_t capacity>
std::string FieldText(const char (&field)[capacity]) {
  std::size_t length = 0;
  while (length < capacity && field[length] != '\0') ++length;
  return FromCodePage437(std::string_view(field, length));
}

// The text as one CSV field: as it stands, or within double quotes (inner
// ones doubled) where it holds a comma, a double quote or a line end.
std::string CsvField(const std::string& text);

// The text without leading and trailing blanks.
std::string TrimmedText(const std::string& text);

// Number of terminal columns of UTF-8 text (one per code point).
std::size_t DisplayWidth(std::string_view text);

}  // namespace pullfile::tool
