// Character classes of single-byte text as the "C" locale has them,
// whatever locale the host has set.  Only ASCII letters change case; every
// other byte (0xE2, the capital Gamma of the catalog names, among them) is
// its own class.
#pragma once

namespace pullfile {

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The C library's isspace.
constexpr bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

constexpr char ToLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

constexpr unsigned char ToUpper(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') ? static_cast<unsigned char>(u - 32) : u;
}

constexpr bool IsHexDigit(char c) { return IsDigit(c) || (ToLower(c) >= 'a' && ToLower(c) <= 'f'); }

// What separates the tokens of a column header or a gamma line.
constexpr bool IsTokenDelimiter(char c) { return c == ' ' || c == ',' || c == '\t' || c == '\n'; }

}  // namespace pullfile
