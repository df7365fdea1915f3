// Every message the library writes into the host's error buffer, in one
// table.  The texts are part of the interface and stand as hosts know
// them; limits come from the constants, never typed into a text.  Each
// message carries the types of its arguments, and the compiler checks its
// format against them: "%d" an int, "%ld" a long, "%s" a text, "%.*s" a
// path (PathText).
#pragma once

#include <type_traits>

#include "core/error_text.h"

namespace pullfile {

namespace detail {

template <class T>
struct ConversionOf;
template <>
struct ConversionOf<int> {
  static constexpr char kTag = 'd';
};
template <>
struct ConversionOf<long> {
  static constexpr char kTag = 'l';
};
template <>
struct ConversionOf<const char*> {
  static constexpr char kTag = 's';
};
template <>
struct ConversionOf<PathText> {
  static constexpr char kTag = 'p';
};

// The conversions of a format in order, as tags; false on one this table
// does not know.
consteval bool FormatMatches(const char* format, const char* tags) {
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    char tag = '?';
    if (p[0] == 'd') {
      tag = 'd';
    } else if (p[0] == 'l' && p[1] == 'd') {
      tag = 'l';
      ++p;
    } else if (p[0] == 's') {
      tag = 's';
    } else if (p[0] == '.' && p[1] == '*' && p[2] == 's') {
      tag = 'p';
      p += 2;
    }
    if (tag == '?' || *tags != tag) return false;
    ++tags;
  }
  return *tags == '\0';
}

}  // namespace detail

// A message of arguments Args.  Made only at compile time, from a format
// whose conversions match Args.
template <class... Args>
class Message {
 public:
  consteval Message(const char* format) : format_(format) {  // NOLINT: from the table's literals
    constexpr char kTags[] = {detail::ConversionOf<Args>::kTag..., '\0'};
    if (!detail::FormatMatches(format, kTags)) throw "format and arguments differ";
  }
  const char* format() const { return format_; }

 private:
  const char* format_;
};

// Writes message with its arguments into the host's buffer.
template <class... Args>
void WriteError(char* errorText, const Message<Args...>& message,
                const std::type_identity_t<Args>&... args) {
  detail::WriteFormatted(errorText, message.format(), args...);
}

// The wording of a file kind: kind, then path.
using KindMessage = Message<const char*, PathText>;
using PathMessage = Message<PathText>;

namespace message {

// Every kind.
inline constexpr Message<> kFilenameNotSpecified{"Filename not specified"};
inline constexpr Message<> kNoRecord{"No record given to read into"};
inline constexpr Message<> kOutOfMemory{"Not enough memory to read the file"};
inline constexpr Message<> kNoWaveMemory{"Not enough memory for the LSNA data"};
inline constexpr KindMessage kCannotOpen{"Could not open %s <%.*s>"};
inline constexpr KindMessage kCannotRead{"Error reading %s <%.*s>"};
inline constexpr KindMessage kUnexpectedEnd{"Unexpected end of %s <%.*s>"};
inline constexpr Message<PathText, const char*> kNotOfKind{"File <%.*s> is not a %s"};
inline constexpr Message<const char*, PathText, long, const char*, const char*> kExpectedLine{
    "Error reading %s <%.*s>: line %ld: expected %s, found %s"};
inline constexpr Message<const char*, PathText, const char*, const char*, const char*, int>
    kCountBeyondField{"Error reading %s <%.*s>: %s %s, %s %d"};
inline constexpr Message<const char*, PathText, int, int> kTooManyUsers{
    "Error reading %s <%.*s>: %d user parameters, at most %d"};

// Fixed pull files.
inline constexpr Message<int> kBadPullKind{"Error pull tuner <%d>"};
inline constexpr Message<int> kNoPointMemory{"Not enough memory for %d data"};
inline constexpr KindMessage kNoPositionsLine{"Error reading %s <%.*s>: no \"positions:\" line"};
inline constexpr Message<const char*, PathText, int, int> kTooManyHarmonics{
    "Error reading %s <%.*s>: %d harmonics, at most %d"};

// Swept power, power versus bias and power versus tone spacing files.
inline constexpr Message<const char*, PathText, int, int> kTooManyPoints{
    "Too many points in %s <%.*s>: %d, at most %d"};
inline constexpr Message<const char*, PathText, int> kNegativePoints{
    "Negative point count in %s <%.*s>: %d"};
inline constexpr Message<const char*, PathText, int, int> kTooManySweptUsers{
    "Too many user parameters in %s <%.*s>: %d, at most %d"};
inline constexpr PathMessage kNoSweptPowerData{"No data in swept power file <%.*s>"};
inline constexpr PathMessage kBiasSweepUnreadable{"Error reading power vs bias data file <%.*s>"};

// Sweep plans and swept pulls.
inline constexpr Message<PathText, int, const char*, int> kPlanBeyondCapacity{
    "Error reading sweep plan data file <%.*s>: %d %s, at most %d"};
inline constexpr PathMessage kNoPlanMemory{"Not enough memory in sweep plan data file <%.*s>"};
inline constexpr Message<const char*, PathText> kFrequencyMismatch{
    "Frequency mismatch at %s GHz in sweep plan data file <%.*s>"};
inline constexpr Message<PathText, int, int, int> kTooManyGammaPairs{
    "Error reading sweep plan data file <%.*s>: %d source and %d load gamma pairs per point, at "
    "most %d each"};
inline constexpr PathMessage kMissingUserUnits{
    "Error reading sweep plan data file: <%.*s>\n\nMissing User Units!\n"};
inline constexpr Message<PathText, int> kBlockBeyondPowerSweep{
    "Error reading sweep plan data file <%.*s>: a block of more points than the %d of the power "
    "sweep"};
inline constexpr PathMessage kNotSweptPower{"File <%.*s> is not a swept power file"};
inline constexpr PathMessage kNoSweptPullMemory{"Not enough memory in swept pull file <%.*s>"};
inline constexpr PathMessage kNoSweptPullData{"No data in swept pull file <%.*s>"};
inline constexpr Message<PathText, int, int> kSweepBeyondSweepLine{
    "Error reading sweep plan data file <%.*s>: a sweep of %d points, more than the %d of the "
    "sweep line"};

}  // namespace message
}  // namespace pullfile
