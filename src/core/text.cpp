#include "core/text.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "core/char_class.h"
#include "core/scan.h"

namespace pullfile {
const char* FindNoCase(const char* text, const char* pattern) {
  if (*pattern == '\0') return text;
  // The readers look for keywords in every line, and most lines (data
  // lines above all) hold no character that could begin one: the C
  // library's span search skips to the next candidate for the first
  // character, its upper or lower case form, many bytes at a time.
  const unsigned char first = ToUpper(*pattern);
  const char candidates[3] = {char(first), char(first >= 'A' && first <= 'Z' ? first + 32 : 0),
                              '\0'};
  for (text += std::strcspn(text, candidates); *text != '\0';
       text += 1 + std::strcspn(text + 1, candidates)) {
    std::size_t i = 1;
    while (pattern[i] != '\0' && ToUpper(text[i]) == ToUpper(pattern[i])) ++i;
    if (pattern[i] == '\0') return text;
  }
  return nullptr;
}

const char* FindToken(const char* text, const char* name) {
  // A token holds no delimiter, so a name with one is never a token.
  const std::size_t nameLength = std::strlen(name);
  if (nameLength == 0 ||
      std::any_of(name, name + nameLength, [](char c) { return IsTokenDelimiter(c); })) {
    return nullptr;
  }
  const std::size_t length = std::strlen(text);
  const char* end = text + length;
  // A line that still ends in CR LF ends before the CR; any other CR is a
  // character of its token.
  if (length >= 2 && text[length - 2] == '\r' && text[length - 1] == '\n') {
    end = text + length - 2;
  }
  // The name where it stands as a whole token: found by the span search
  // of FindNoCase, then held to delimiters (or the ends) on both sides.
  for (const char* at = FindNoCase(text, name); at != nullptr && at + nameLength <= end;
       at = FindNoCase(at + 1, name)) {
    const bool starts = at == text || IsTokenDelimiter(at[-1]);
    const bool ends = at + nameLength == end || IsTokenDelimiter(at[nameLength]);
    if (starts && ends) return at;
  }
  return nullptr;
}

int CountWords(const char* text) {
  if (text == nullptr) return 0;
  int words = 0;
  while (*text != '\0') {
    while (IsSpace(*text)) ++text;
    if (*text == '\0') break;
    ++words;
    while (*text != '\0' && !IsSpace(*text)) ++text;
  }
  return words;
}

int16_t ReadNextNumber(const char** cursor, double* value) {
  *value = 0.0;
  const char* p = *cursor;
  while (IsSpace(*p)) ++p;
  *cursor = p;
  if (*p == '\0') return 1;
  // The token is converted on its own, at most 127 characters of it.  No
  // number's syntax takes in a blank, so a token within that length converts
  // in place, in the same pass that finds its end; only a longer one is cut
  // in a copy.
  const char* scanned = ScanDouble(p, value);
  const char* end = scanned != nullptr ? scanned : p;
  while (*end != '\0' && !IsSpace(*end)) ++end;
  *cursor = end;
  constexpr std::size_t kLongest = 127;
  if (std::size_t(end - p) <= kLongest) return scanned != nullptr ? 0 : 1;
  *value = 0.0;
  char token[kLongest + 1];
  std::memcpy(token, p, kLongest);
  token[kLongest] = '\0';
  return ScanDouble(token, value) != nullptr ? 0 : 1;
}

int16_t CopyBounded(char* destination, const char* source, std::uint64_t capacity) {
  if (capacity == 0) return 1;
  std::uint64_t i = 0;
  for (; i + 1 < capacity && source[i] != '\0'; ++i) destination[i] = source[i];
  destination[i] = '\0';
  return source[i] == '\0' ? 0 : 1;
}

int16_t BuildHarmonicName(int16_t side, int16_t harmonic, char* name) {
  static constexpr const char* kSuffixes[10] = {"",     "_2nd", "_3rd", "_4th", "_5th",
                                                "_6th", "_7th", "_8th", "_9th", "_10th"};
  const char* prefix = side == 0 ? "Source" : side == 1 ? "Load" : "";
  std::strcpy(name, prefix);
  if (harmonic < 0 || harmonic > 9) return 1;
  std::strcat(name, kSuffixes[harmonic]);
  return 0;
}

void CopyLineText(char* destination, const char* source, std::size_t capacity) {
  std::size_t i = 0;
  for (; i + 1 < capacity; ++i) {
    const char c = source[i];
    if (c == '\0' || c == '\n' || c == '\r') break;
    destination[i] = c;
  }
  destination[i] = '\0';
}

bool TakeToken(const char** cursor, char* destination, std::size_t capacity) {
  const char* p = *cursor;
  while (IsSpace(*p)) ++p;
  if (*p == '\0') return false;
  const char* end = p;
  while (*end != '\0' && !IsSpace(*end)) ++end;
  const std::size_t length = std::min<std::size_t>(std::size_t(end - p), capacity - 1);
  std::memcpy(destination, p, length);
  destination[length] = '\0';
  *cursor = end;
  return true;
}

}  // namespace pullfile
