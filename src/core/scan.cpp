#include "core/scan.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/char_class.h"

// The short path of the scans below runs some twenty million times in the
// largest files; a call to it costs a fair part of its own work, so it
// is built into each scan.
#if defined(__GNUC__)
#define PULLFILE_INLINE_SCAN [[gnu::always_inline]] inline
#elif defined(_MSC_VER)
#define PULLFILE_INLINE_SCAN __forceinline
#else
#define PULLFILE_INLINE_SCAN inline
#endif

namespace pullfile {
namespace {

// Matches `word` (lower case) at p ignoring case; returns its length or 0.
std::size_t MatchWord(const char* p, const char* word) {
  std::size_t n = 0;
  for (; word[n] != '\0'; ++n) {
    if (ToLower(p[n]) != word[n]) return 0;
  }
  return n;
}

// Length of the characters that "%lf" consumes at p (after white space),
// following the scanner's one-character look-ahead: "1e" is consumed whole
// although only "1" converts.  0 when the scan fails.  *hex tells whether a
// "0x" prefix was taken.
std::size_t ScanFloatLength(const char* p, bool* hex) {
  std::size_t n = 0;
  *hex = false;
  if (p[n] == '-' || p[n] == '+') ++n;
  if (ToLower(p[n]) == 'n') {
    std::size_t w = MatchWord(p + n, "nan");
    return w == 0 ? 0 : n + w;
  }
  if (ToLower(p[n]) == 'i') {
    std::size_t w = MatchWord(p + n, "inf");
    if (w == 0) return 0;
    n += w;
    if (ToLower(p[n]) == 'i') {
      std::size_t rest = MatchWord(p + n, "inity");
      return rest == 0 ? 0 : n + rest;
    }
    return n;
  }
  const std::size_t start = n;
  char exponent = 'e';
  bool digit = false, dot = false, exp = false;
  if (p[n] == '0') {
    ++n;
    if (ToLower(p[n]) == 'x') {
      ++n;
      *hex = true;
      exponent = 'p';
    } else {
      digit = true;
    }
  }
  for (;; ++n) {
    const char c = p[n];
    if (IsDigit(c)) {
      digit = true;
    } else if (!exp && *hex && IsHexDigit(c)) {
      digit = true;
    } else if (exp && ToLower(p[n - 1]) == exponent && (c == '-' || c == '+')) {
    } else if (digit && !exp && ToLower(c) == exponent) {
      exp = dot = true;
    } else if (!dot && c == '.') {
      dot = true;
    } else {
      break;
    }
  }
  if (n == start || (*hex && n == start + 2)) return 0;
  // A decimal mantissa needs a digit: "." and "-.e1" convert nothing.
  if (!*hex && !digit) return 0;
  return n;
}

// Value of a mantissa and exponent that from_chars found out of range:
// infinity when the number is large, zero when it is tiny.  Decimal digits
// count one power of ten each against an "e" exponent; hexadecimal digits
// four powers of two each against a "p" exponent.
double OutOfRange(const char* first, const char* last, bool hex) {
  const long digitWeight = hex ? 4 : 1;
  const char exponentMark = hex ? 'p' : 'e';
  long digitsBeforeDot = 0;
  long leadingZerosAfterDot = 0;
  bool seenDot = false, seenNonZero = false;
  const char* p = first;
  for (; p < last && ((hex ? IsHexDigit(*p) : IsDigit(*p)) || *p == '.'); ++p) {
    if (*p == '.') {
      seenDot = true;
    } else if (!seenNonZero && *p == '0') {
      if (seenDot) ++leadingZerosAfterDot;
    } else {
      seenNonZero = true;
      if (!seenDot) ++digitsBeforeDot;
    }
  }
  long exponent = 0;
  if (p < last && ToLower(*p) == exponentMark) {
    long sign = 1;
    ++p;
    if (p < last && (*p == '+' || *p == '-')) sign = (*p++ == '-') ? -1 : 1;
    for (; p < last && IsDigit(*p); ++p) {
      if (exponent < 100000) exponent = exponent * 10 + (*p - '0');
    }
    exponent *= sign;
  }
  const long magnitude = digitsBeforeDot > 0 ? digitsBeforeDot * digitWeight + exponent
                                             : exponent - leadingZerosAfterDot * digitWeight;
  return magnitude > 0 ? HUGE_VAL : 0.0;
}

double ConvertFloat(const char* p, std::size_t length, bool hex) {
  const char* last = p + length;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = (*p++ == '-');
  double value = 0.0;
  std::from_chars_result result{};
  if (hex) {
    result = std::from_chars(p + 2, last, value, std::chars_format::hex);
    if (result.ec == std::errc::invalid_argument) value = 0.0;  // "0x." etc.
  } else {
    result = std::from_chars(p, last, value, std::chars_format::general);
  }
  if (result.ec == std::errc::result_out_of_range) {
    value = hex ? OutOfRange(p + 2, last, true) : OutOfRange(p, last, false);
  }
  return negative ? -value : value;
}

// Most numbers of a bench file are short plain decimals ("-17.614").  Their
// value is the integer of their digits divided by a power of ten; with at
// most 15 digits that integer is an exact double (below 10^15 < 2^53), as
// is the power of ten, so the one division rounds correctly, as the
// general conversion does, at a fraction of its cost.  Null for anything
// else (exponent, hexadecimal, infinity, more digits, no digit at all):
// the general conversion takes those.  The digits are summed without a
// check per digit; a longer number may wrap the sum, but is refused.
// *dot tells whether the number holds a decimal point.
PULLFILE_INLINE_SCAN const char* ScanPlainDecimal(const char* p, double* value, bool* dot) {
  static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  constexpr std::ptrdiff_t kMostDigits = 15;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  if (p[0] == '0' && ToLower(p[1]) == 'x') return nullptr;
  std::uint64_t mantissa = 0;
  const char* const integerStart = p;
  for (; IsDigit(*p); ++p) mantissa = mantissa * 10 + std::uint64_t(*p - '0');
  std::ptrdiff_t digits = p - integerStart, decimals = 0;
  *dot = *p == '.';
  if (*dot) {
    const char* const fractionStart = ++p;
    for (; IsDigit(*p); ++p) mantissa = mantissa * 10 + std::uint64_t(*p - '0');
    decimals = p - fractionStart;
    digits += decimals;
  }
  if (digits == 0 || digits > kMostDigits || ToLower(*p) == 'e') return nullptr;
  const double magnitude = double(mantissa) / kPowersOfTen[decimals];
  *value = negative ? -magnitude : magnitude;
  return p;
}

const char* SkipSpace(const char* p) {
  while (IsSpace(*p)) ++p;
  return p;
}

// Any number "%lf" takes, at p (no space skipped).
const char* ScanAnyFloat(const char* p, double* value) {
  bool hex = false;
  const std::size_t length = ScanFloatLength(p, &hex);
  if (length == 0) return nullptr;
  *value = ConvertFloat(p, length, hex);
  return p + length;
}

}  // namespace

const char* ScanDouble(const char* text, double* value) {
  if (text == nullptr) return nullptr;
  const char* p = SkipSpace(text);
  bool dot = false;
  if (const char* end = ScanPlainDecimal(p, value, &dot)) return end;
  return ScanAnyFloat(p, value);
}

namespace {

// The decimal integer strtol reads at p (no space skipped): its end, or
// null when none stands there, and its value saturated to 64 bits (the
// long of every platform here, although a Windows long has 32, so that a
// file reads the same everywhere).
const char* ScanLong(const char* p, std::int64_t* number) {
  const char* digits = p;
  bool negative = false;
  if (*digits == '-' || *digits == '+') negative = (*digits++ == '-');
  if (!IsDigit(*digits)) return nullptr;
  std::uint64_t magnitude = 0;
  bool overflow = false;
  const std::uint64_t limit = negative ? std::uint64_t(INT64_MAX) + 1 : INT64_MAX;
  for (; IsDigit(*digits); ++digits) {
    const unsigned d = unsigned(*digits - '0');
    if (!overflow && magnitude > (limit - d) / 10) overflow = true;
    if (!overflow) magnitude = magnitude * 10 + d;
  }
  if (overflow) {
    *number = negative ? INT64_MIN : INT64_MAX;
  } else {
    *number =
        negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
  }
  return digits;
}

}  // namespace

const char* ScanShort(const char* text, int16_t* value) {
  if (text == nullptr) return nullptr;
  std::int64_t number = 0;
  const char* end = ScanLong(SkipSpace(text), &number);
  // The scanner keeps the low 16 bits of strtol's long.
  if (end != nullptr) *value = static_cast<int16_t>(number);
  return end;
}

ScannedCount RefusedCount(const char* written, std::size_t length, bool below) {
  constexpr std::size_t kShown = 40;
  ScannedCount count;
  std::snprintf(count.text, sizeof count.text, "%.*s%s", int(std::min(length, kShown)), written,
                length > kShown ? "..." : "");
  count.fits = false;
  count.below = below;
  return count;
}

ScannedCount ScanCount(const char* text, int16_t* value) {
  ScannedCount count;
  const char* start = text != nullptr ? SkipSpace(text) : nullptr;
  std::int64_t number = 0;
  const char* end = start != nullptr ? ScanLong(start, &number) : nullptr;
  if (end != nullptr && (number < INT16_MIN || number > INT16_MAX)) {
    return RefusedCount(start, std::size_t(end - start), number < 0);
  }
  if (end != nullptr) *value = static_cast<int16_t>(number);
  std::snprintf(count.text, sizeof count.text, "%d", int(*value));
  return count;
}

int ScanTwoDoubles(const char* text, double* first, double* second) {
  const char* rest = ScanDouble(text, first);
  if (rest == nullptr) return 0;
  return ScanDouble(rest, second) == nullptr ? 1 : 2;
}

const char* SkipNumber(const char* cursor) {
  if (cursor == nullptr) return nullptr;
  const char* dot = std::strchr(cursor, '.');
  if (dot == nullptr) return nullptr;
  return std::strchr(dot, ' ');
}

namespace {

// The end of the skip over a number whose point is behind p: the first
// blank at or after p, or null (lost) when the line ends first.
const char* BlankAtOrAfter(const char* p) {
  while (*p != '\0' && *p != ' ') ++p;
  return *p == ' ' ? p : nullptr;
}

}  // namespace

const char* ScanAndSkipNumber(const char* cursor, double* value) {
  if (cursor == nullptr) return nullptr;
  const char* p = SkipSpace(cursor);
  bool dot = false;
  const char* end = ScanPlainDecimal(p, value, &dot);
  if (end == nullptr) {
    end = ScanAnyFloat(p, value);
    dot = end != nullptr && std::memchr(p, '.', std::size_t(end - p)) != nullptr;
  }
  return dot ? BlankAtOrAfter(end) : SkipNumber(cursor);
}

const char* ScanAndSkipTwoNumbers(const char* cursor, double* first, double* second, int* stored) {
  if (cursor != nullptr) {
    // "0.1355 139.96": the first number ends at the blank its skip stops
    // at, where the second scan starts; the second skip ends as the one
    // over a single number does.
    bool dot = false;
    const char* end = ScanPlainDecimal(SkipSpace(cursor), first, &dot);
    if (end != nullptr && dot && *end == ' ') {
      double value = 0.0;
      const char* secondEnd = ScanPlainDecimal(SkipSpace(end), &value, &dot);
      if (secondEnd != nullptr && dot) {
        *second = value;
        *stored = 2;
        return BlankAtOrAfter(secondEnd);
      }
    }
  }
  *stored = ScanTwoDoubles(cursor, first, second);
  return SkipNumber(SkipNumber(cursor));
}

const char* TextAt(const char* line, std::size_t position) {
  for (std::size_t i = 0; i < position; ++i) {
    if (line[i] == '\0') return nullptr;
  }
  return line + position;
}

const char* After(const char* text, char separator) {
  if (text == nullptr) return nullptr;
  const char* found = std::strchr(text, separator);
  return found == nullptr ? nullptr : found + 1;
}

}  // namespace pullfile
