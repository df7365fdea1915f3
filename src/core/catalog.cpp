#include "core/catalog.h"

#include <cstddef>

#include "core/quantities.h"

namespace pullfile {
namespace {

// Copies text into a field, cut to its size less the terminator (every
// catalog name and unit fits).
template <std::size_t N>
constexpr void SetText(char (&field)[N], const char* text) {
  for (std::size_t k = 0; k + 1 < N && text[k] != '\0'; ++k) field[k] = text[k];
}

constexpr void SetEntry(ParameterEntry& e, const char* name, const char* unit) {
  SetText(e.name, name);
  SetText(e.unit, unit);
}

// "Puser_0" .. "Puser_24".
constexpr void SetUserEntry(ParameterEntry& e, int k) {
  char name[9] = "Puser_";
  std::size_t n = 6;
  if (k >= 10) name[n++] = char('0' + k / 10);
  name[n] = char('0' + k % 10);
  SetText(e.name, name);
}

constexpr ParameterCatalog MakeCatalog() {
  ParameterCatalog catalog{};
  for (const Quantity& q : kQuantities) {
    ParameterEntry& e = catalog.entries[q.index];
    SetEntry(e, q.name, q.unit);
    e.isComplex =
        q.index >= entry::kSourceGamma && q.index < entry::kLoadGamma + PULLFILE_GAMMA_HARMONICS;
  }
  for (int k = 0; k < PULLFILE_USER_PARAMETERS; ++k) SetUserEntry(catalog.userEntries[k], k);
  return catalog;
}

// Built once, by the compiler: a read call copies it.
constexpr ParameterCatalog kCatalog = MakeCatalog();

}  // namespace

const ParameterCatalog& FreshCatalog() { return kCatalog; }

void BuildParameterCatalog(ParameterCatalog* catalog) { *catalog = kCatalog; }

}  // namespace pullfile
