// Keyword search and small text operations on single-byte text.  Case
// folding touches the ASCII letters only; every other byte (0xE2, the
// capital Gamma of the catalog names, among them) compares as itself.
// None of them allocates.
#pragma once

#include <cstdint>

namespace pullfile {

// First case-insensitive occurrence of pattern in text, or null.  An empty
// pattern is found at the start.  The result points into text.
const char* FindNoCase(const char* text, const char* pattern);
inline char* FindNoCase(char* text, const char* pattern) {
  return const_cast<char*>(FindNoCase(static_cast<const char*>(text), pattern));
}
inline bool Contains(const char* text, const char* pattern) {
  return FindNoCase(text, pattern) != nullptr;
}

// First token of text (delimiters: blank, comma, tab, newline) equal to
// name ignoring case, or null.  A CR LF line end ends the text before the
// CR; a carriage return anywhere else is a token character.
const char* FindToken(const char* text, const char* name);

// Number of runs of non-white-space characters; 0 for null.
int CountWords(const char* text);

// Converts the next white-space-delimited token with "%lf"; *value becomes
// 0.0 first.  0 when a value was converted, 1 at the end of the text or
// when the token is not a number (the cursor still moves past it).
[[nodiscard]] int16_t ReadNextNumber(const char** cursor, double* value);

// Copies source into destination of capacity bytes (terminator included).
// 0 when it fitted, 1 when it was cut (or capacity is 0: nothing written).
[[nodiscard]] int16_t CopyBounded(char* destination, const char* source, std::uint64_t capacity);

// "Source"/"Load" (side 0/1, nothing for others) followed by the suffix of
// harmonic index 0..9 ("", "_2nd", ..., "_10th").  1 for other indexes, the
// prefix alone then.  name needs 12 bytes.
[[nodiscard]] int16_t BuildHarmonicName(int16_t side, int16_t harmonic, char* name);

// Copies at most capacity - 1 characters of source, stopping before the
// first line feed or carriage return; always terminates.
void CopyLineText(char* destination, const char* source, std::size_t capacity);

// Next white-space-delimited token after *cursor, cut to capacity - 1
// characters into destination.  false (destination and cursor untouched)
// when no token is left.
[[nodiscard]] bool TakeToken(const char** cursor, char* destination, std::size_t capacity);

}  // namespace pullfile
