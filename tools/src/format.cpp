/*
 * Turns numbers and record texts into the strings that tables and exports show. Number texts come
 * from CharsText, which uses std::to_chars to stay independent of the locale and spells NaN and
 * the infinities itself. Record text goes byte by byte through a code page 437 table and leaves as
 * UTF-8. The remaining helpers quote, trim or measure finished strings. No function here keeps
 * state, so they can be called in any order.
 */
#include "format.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

namespace pullfile::tool {

// 100 gives 20. Zero gives minus infinity and a negative value NaN, which the number texts spell
// out.
double ToDb(double linear) { return 10.0 * std::log10(linear); }

double Magnitude(const Complex& gamma) { return std::hypot(gamma.re, gamma.im); }

// The result lies between -180 and 180; re 0 with im 1 gives 90.
double AngleDegrees(const Complex& gamma) {
  return std::atan2(gamma.im, gamma.re) * 180.0 / 3.14159265358979323846;
}

namespace {

std::string SpecialText(double value) {
  if (std::isnan(value)) return "nan";
  return value < 0 ? "-inf" : "inf";
}

template <class... Format>
std::string CharsText(double value, Format... format) {
  if (!std::isfinite(value)) return SpecialText(value);
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value, format...);
  if (result.ec != std::errc()) return SpecialText(value);
  return std::string(text, result.ptr);
}

}  // namespace

// Goes through decimal text: scientific format has one digit before the point, hence significant -
// 1 after it. With 12 digits 27.999999999999996 becomes 2.80000000000e+01 and reads back as 28.
double RoundSignificant(double value, int significant) {
  if (!std::isfinite(value)) return value;
  char text[64];
  const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific,
                                     significant - 1);
  double rounded = value;
  std::from_chars(text, written.ptr, rounded);
  return rounded;
}

std::string NumberText(double value) { return CharsText(value); }

std::string ShortNumberText(double value, int significant) {
  return CharsText(value, std::chars_format::general, significant);
}

std::string FixedNumberText(double value, int decimals) {
  std::string text = CharsText(value, std::chars_format::fixed, decimals);
  // "-0.0000" says nothing that "0.0000" does not.
  if (text.starts_with('-') && text.find_first_not_of("-0.") == std::string::npos) {
    // With 4 decimals -0.00001 ends up here, while "-0.0100" holds a 1 and keeps its sign.
    text.erase(0, 1);
  }
  return text;
}

namespace {

// The upper half of code page 437, as Unicode code points.
constexpr char16_t kUpperHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Three bytes are enough for a 16-bit code that is no surrogate, and the table holds none. 0x0393
// takes the two-byte branch and becomes 0xCE 0x93.
void AppendUtf8(std::string& out, char16_t code) {
  if (code < 0x80) {
    out += char(code);
  } else if (code < 0x800) {
    out += char(0xC0 | (code >> 6));
    out += char(0x80 | (code & 0x3F));
  } else {
    out += char(0xE0 | (code >> 12));
    out += char(0x80 | ((code >> 6) & 0x3F));
    out += char(0x80 | (code & 0x3F));
  }
}

}  // namespace

std::string FromCodePage437(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Plain char may be signed, and a negative value would index before the table. Byte 0xE2 reads
    // entry 0x62, which is 0x0393.
    const auto byte = static_cast<unsigned char>(c);
    AppendUtf8(out, byte < 0x80 ? char16_t(byte) : kUpperHalf[byte - 0x80]);
  }
  return out;
}

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + '"';
}

std::string TrimmedText(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  // Text of blanks alone has no first character to cut from. Otherwise "  ab " has first 2 and
  // last 3, so 2 characters are kept.
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::size_t DisplayWidth(std::string_view text) {
  std::size_t width = 0;
  for (const char c : text) {
    // UTF-8 continuation bytes have the top bits 10 and add no column.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++width;
  }
  return width;
}

}  // namespace pullfile::tool
