/*
 * Finds a keyword or name within one line and scans what follows it, writing only through the
 * caller's references, so a value set beforehand survives a miss.
 */
#include "core/line_fields.h"

#include <cstring>

#include "core/scan.h"
#include "core/text.h"

namespace pullfile {

const char* AfterKeyword(const char* text, const char* keyword) {
  const char* found = FindNoCase(text, keyword);
  return found != nullptr ? found + std::strlen(keyword) : nullptr;
}

void ScanAfterKeyword(const char* text, const char* keyword, double* value) {
  if (const char* after = AfterKeyword(text, keyword)) ScanDouble(after, value);
}

void ReadNamedGamma(const char* line, int16_t side, int16_t harmonic, int16_t& count,
                    Complex& value) {
  char name[16];
  (void)BuildHarmonicName(side, harmonic, name);
  const char* token = FindToken(line, name);
  if (token == nullptr) return;
  // Set before the pair is looked for: harmonic 1 gives 2 even without a "(".
  count = int16_t(harmonic + 1);
  if (const char* open = After(token, '(')) ScanPair(open, &value);
}

}  // namespace pullfile
