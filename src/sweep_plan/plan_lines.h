// Lines that the sweep plan layouts share with each other.
#pragma once

#include <cstdint>

#include "core/text_file.h"

namespace pullfile {

// Label line: "!", one separator character, then the label text.  Empty
// when the line does not begin with "!".
void ReadPlanLabel(const LineBuffer& line, char (&label)[73]);

// Date line: the text five characters after "time" ("Date/time: ...").
void ReadPlanDate(const LineBuffer& line, char (&dateTime)[36]);

// The bench writes counts and flags as numbers that are rounded by adding
// 0.5 and truncating toward zero (2.5 gives 3, -0.7 gives 0).  False when
// the result does not fit 16 bits.
bool RoundedCount(double value, int16_t* count);

// A number as "%5.4f" prints it in the "C" locale: messages show a
// decimal point whatever numeric locale the host has set.
struct DecimalText {
  char text[400];  // room for the widest double
};
DecimalText FixedDecimals(double value);

// The number after the first occurrence of keyword, into *value (left
// alone when the keyword or the number is missing).
void ScanAfterKeyword(const char* text, const char* keyword, double* value);

}  // namespace pullfile
