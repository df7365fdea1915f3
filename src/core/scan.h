// Number conversion as the C library's formatted scanning does it in the
// "C" locale ("%lf", "%hd"), whatever locale the host has set.  Each call
// looks only at the characters of the one number, never at the rest of the
// line, so taking many numbers from a long line stays linear.
#pragma once

#include <cstdint>

#include "core/char_class.h"
#include "pullfile/pullfile.h"

namespace pullfile {

// A null text (a separator that was not found) converts nothing.
//
// "%lf": skips leading white space and converts one number.  On success
// stores it and returns the position after the characters the scan
// consumed; returns null and leaves *value alone when no number stands
// there.
const char* ScanDouble(const char* text, double* value);

// "%hd": a decimal integer, saturated to long and then cut to 16 bits.
const char* ScanShort(const char* text, int16_t* value);

// A count of the file for a 16-bit field.  A number written within
// -32768 .. 32767 goes into the field as "%hd" converts it (a missing one
// leaves the field alone); a number outside is refused, never wrapped: the
// field stays as it was and `fits` is false.
struct ScannedCount {
  bool fits = true;
  bool below = false;  // refused for lying below the range
  // The count for messages: the field's value, or the refused number as
  // the file writes it (cut after 40 characters).
  char text[48] = "";
  // The limit for messages ("70000 positions, at most 32767"): "at most"
  // the reader's own largest count, or "at least" -32768.
  const char* BoundWord() const { return below ? "at least" : "at most"; }
  int BoundValue(int most = INT16_MAX) const { return below ? INT16_MIN : most; }
};
[[nodiscard]] ScannedCount ScanCount(const char* text, int16_t* value);
// The refusal of a count written as the `length` characters at `written`
// (a number that other rules convert), below or above the range.
ScannedCount RefusedCount(const char* written, std::size_t length, bool below);

// "%lf %lf": number of values stored, 0 to 2.
int ScanTwoDoubles(const char* text, double* first, double* second);

// The same into a Complex (real part, imaginary part).
inline int ScanPair(const char* text, Complex* pair) {
  return ScanTwoDoubles(text, &pair->re, &pair->im);
}

// The bench's rule for stepping over a number on a data line: to the first
// "." at or after the cursor, then to the first blank after it.  Returns
// null ("the cursor is lost") when either is missing.
const char* SkipNumber(const char* cursor);

// ScanDouble(cursor, value), then SkipNumber(cursor): the cursor rule of
// data lines in one pass over the number.  The number's own characters
// hold no blank, so when they hold the "." the blank that ends the skip is
// the first one after the number.
const char* ScanAndSkipNumber(const char* cursor, double* value);

// ScanTwoDoubles(cursor, first, second) into *stored, then SkipNumber twice
// from cursor: a magnitude and its angle under the same rule, in one pass
// when both are plain decimals with a point.
const char* ScanAndSkipTwoNumbers(const char* cursor, double* first, double* second, int* stored);

// Text from position `position` of a line, or null when the line is
// shorter (reading there would leave the line).
const char* TextAt(const char* line, std::size_t position);

// Text just after the first occurrence of `separator`, or null.
const char* After(const char* text, char separator);

}  // namespace pullfile
