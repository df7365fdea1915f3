// The catalog's indexes, names and units are part of the host interface: a
// host finds every quantity by its index and shows the names.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/catalog.h"
#include "core/header_map.h"
#include "core/quantities.h"

namespace pullfile {
namespace {

// Holds the catalog to a hand-written table of indexes, names and units, then holds the quantity
// table to its plain-text copy and to the header mapping. BuildParameterCatalog fills a catalog,
// and FieldHolds compares its text fields byte by byte, so stale bytes after a terminator count as
// errors. Spelled and TableLine turn a row of kQuantities into the line that the text copy must
// contain. The tests share constant tables and no mutable state, so they can run in any order.
struct NamedEntry {
  int index;
  const char* name;
  const char* unit;
};

// Every named entry as the bench names it; "\xE2" is capital Gamma in code
// page 437.
const NamedEntry kEntries[] = {
    {0, "Freq", "GHz"},
    {1, "Pin_avail", "dBm"},
    {2, "Pin_deliv", "dBm"},
    {3, "Refl_coef", "Mag"},
    {4, "Refl_log", "dB"},
    {5, "Pout", "dBm"},
    {6, "Gt", "dB"},
    {7, "Gp", "dB"},
    {8, "Eff", "%"},
    {9, "Gt(s)", "dB"},
    {10, "Delta_Gt", "dB"},
    {11, "Spurious", "dB"},
    {12, "Spur_freq", "GHz"},
    {13, "Meas_freq", "GHz"},
    {14, "TMeas", "Deg"},
    {15, "tone_sep", "MHz"},
    {16, "Carrier", "dBm"},
    {17, "Carrier_up", "dBm"},
    {18, "Carrier_lo", "dBm"},
    {19, "I3", "dBm"},
    {20, "I3_up", "dBm"},
    {21, "I3_lo", "dBm"},
    {22, "C/I3", "dB"},
    {23, "Ip3", "dBm"},
    {24, "I5", "dBm"},
    {25, "I5_up", "dBm"},
    {26, "I5_lo", "dBm"},
    {27, "C/I5", "dB"},
    {28, "Ip5", "dBm"},
    {29, "I7", "dBm"},
    {30, "I7_up", "dBm"},
    {31, "I7_lo", "dBm"},
    {32, "C/I7", "dB"},
    {33, "Ip7", "dBm"},
    {34, "C_2nd", "dBm"},
    {35, "C_3rd", "dBm"},
    {36, "ACPR1_high", "dBc"},
    {37, "ACPR1_low", "dBc"},
    {38, "ACPR2_high", "dBc"},
    {39, "ACPR2_low", "dBc"},
    {40, "ACPR3_high", "dBc"},
    {41, "ACPR3_low", "dBc"},
    {42, "EVM_rms", "%"},
    {43, "EVM_peak", "Deg"},
    {44, "\xE2in_mag", "Mag"},
    {45, "\xE2in_pha", "Deg"},
    {46, "Trans_pha", "Deg"},
    {47, "am/pm", "Deg"},
    {48, "compression", "dB"},
    {49, "expansion", "dB"},
    {50, "Ppk", "dBm"},
    {51, "Ppk_ave_rat", "dB"},
    {52, "Ppk_min_rat", "dB"},
    {53, "Vantoril", ""},
    {54, "Vq_out", "V"},
    {55, "Vq_in", "V"},
    {56, "Vq_aux1", "V"},
    {57, "Vq_aux2", "V"},
    {58, "Vq_aux3", "V"},
    {59, "Vq_aux4", "V"},
    {60, "Iq_out", "mA"},
    {61, "Iq_in", "mA"},
    {62, "Iq_aux1", "mA"},
    {63, "Iq_aux2", "mA"},
    {64, "Iq_aux3", "mA"},
    {65, "Iq_aux4", "mA"},
    {66, "V_out", "V"},
    {67, "V_in", "V"},
    {68, "V_aux1", "V"},
    {69, "V_aux2", "V"},
    {70, "V_aux3", "V"},
    {71, "V_aux4", "V"},
    {72, "I_out", "mA"},
    {73, "I_in", "mA"},
    {74, "I_aux1", "mA"},
    {75, "I_aux2", "mA"},
    {76, "I_aux3", "mA"},
    {77, "I_aux4", "mA"},
    {78, "\xE2Src", "Real Imag"},
    {79, "\xE2Src_2nd", "Real Imag"},
    {80, "\xE2Src_3rd", "Real Imag"},
    {81, "\xE2Src_4th", "Real Imag"},
    {82, "\xE2Src_5th", "Real Imag"},
    {83, "\xE2Src_6th", "Real Imag"},
    {84, "\xE2Src_7th", "Real Imag"},
    {85, "\xE2Src_8th", "Real Imag"},
    {86, "\xE2Src_9th", "Real Imag"},
    {87, "\xE2Src_10th", "Real Imag"},
    {88, "\xE2Ld", "Real Imag"},
    {89, "\xE2Ld_2nd", "Real Imag"},
    {90, "\xE2Ld_3rd", "Real Imag"},
    {91, "\xE2Ld_4th", "Real Imag"},
    {92, "\xE2Ld_5th", "Real Imag"},
    {93, "\xE2Ld_6th", "Real Imag"},
    {94, "\xE2Ld_7th", "Real Imag"},
    {95, "\xE2Ld_8th", "Real Imag"},
    {96, "\xE2Ld_9th", "Real Imag"},
    {97, "\xE2Ld_10th", "Real Imag"},
    {98, "\xE2Src_2nd_mag", "Mag"},
    {99, "\xE2Src_2nd_pha", "Deg"},
    {100, "\xE2Src_3rd_mag", "Mag"},
    {101, "\xE2Src_3rd_pha", "Deg"},
    {102, "\xE2Ld_2nd_mag", "Mag"},
    {103, "\xE2Ld_2nd_pha", "Deg"},
    {104, "\xE2Ld_3rd_mag", "Mag"},
    {105, "\xE2Ld_3rd_pha", "Deg"},
};

// A 13-byte field holds its text, a terminator and zero bytes after it.
::testing::AssertionResult FieldHolds(const char (&field)[13], const char* text) {
  // The text must be at most 12 bytes to leave room for its terminator. memcpy leaves the
  // terminator out and the zero fill supplies it: "Freq" becomes four letters and nine zero bytes.
  // Comparing all 13 also catches leftovers that strcmp would not reach.
  char expected[13] = {};
  std::memcpy(expected, text, std::strlen(text));
  if (std::memcmp(field, expected, sizeof expected) == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "field holds '" << std::string(field, 13) << "'";
}

TEST(Catalog, EveryNamedEntryByIndex) {
  // The loop below walks kEntries, so a catalog entry without a row here would go untested; the
  // count check stops the build instead.
  static_assert(sizeof kEntries / sizeof kEntries[0] == PULLFILE_NAMED_PARAMETERS);
  ParameterCatalog catalog;
  BuildParameterCatalog(&catalog);
  for (const NamedEntry& e : kEntries) {
    const ParameterEntry& got = catalog.entries[e.index];
    EXPECT_TRUE(FieldHolds(got.name, e.name)) << "entry " << e.index;
    EXPECT_TRUE(FieldHolds(got.unit, e.unit)) << "entry " << e.index;
    // Indexes 78 to 97 are the twenty rows whose unit is "Real Imag"; the flag must be exactly 1
    // there and exactly 0 elsewhere.
    EXPECT_EQ(got.isComplex, e.index >= 78 && e.index <= 97 ? 1 : 0) << "entry " << e.index;
    EXPECT_EQ(got.present, 0) << "entry " << e.index;
  }
}

TEST(Catalog, UserEntriesAndCount) {
  ParameterCatalog catalog;
  BuildParameterCatalog(&catalog);
  // The count starts at zero although the user slots already carry their default names.
  EXPECT_EQ(catalog.userCount, 0);
  for (int k = 0; k < PULLFILE_USER_PARAMETERS; ++k) {
    const ParameterEntry& e = catalog.userEntries[k];
    EXPECT_TRUE(FieldHolds(e.name, ("Puser_" + std::to_string(k)).c_str())) << k;
    EXPECT_TRUE(FieldHolds(e.unit, "")) << k;
    EXPECT_EQ(e.isComplex, 0) << k;
    EXPECT_EQ(e.present, 0) << k;
  }
}

TEST(Catalog, LongestNamesFillTheField) {
  ParameterCatalog catalog;
  BuildParameterCatalog(&catalog);
  for (int i = entry::kSrc2ndMag; i <= entry::kLd3rdPha; ++i) {
    const std::size_t length = std::strlen(catalog.entries[i].name);
    // Gamma, "Src_2nd_mag" and the terminator take 1 + 11 + 1 = 13 bytes, the whole field; the
    // load names are one letter shorter. This works because Gamma is one byte in code page 437;
    // its two bytes in UTF-8 would push the terminator out.
    EXPECT_EQ(length, i < entry::kLd2ndMag ? 12u : 11u) << i;
    // Plain char may be signed, and 0xE2 would then read as -30, so the cast comes before the
    // comparison.
    EXPECT_EQ(static_cast<unsigned char>(catalog.entries[i].name[0]), 0xE2u) << i;
  }
}

TEST(Catalog, RebuildOverAMarkedCatalogGivesTheFreshBytes) {
  ParameterCatalog fresh;
  // The two catalogs start from different fill bytes, so a byte that the build leaves unwritten
  // differs between them and fails the final memcmp.
  std::memset(static_cast<void*>(&fresh), 0x5A, sizeof fresh);  // padding too
  BuildParameterCatalog(&fresh);
  ParameterCatalog marked;
  std::memset(static_cast<void*>(&marked), 0xA5, sizeof marked);
  BuildParameterCatalog(&marked);
  marked.entries[entry::kPout].present = 2;
  // Byte 11 lies beyond the terminator of "Freq", where a rebuild that copied just the text would
  // leave the 'x' standing.
  marked.entries[entry::kFreq].name[11] = 'x';
  marked.userCount = 7;
  marked.userEntries[3].present = -1;
  std::strcpy(marked.userEntries[24].unit, "mA");
  BuildParameterCatalog(&marked);
  EXPECT_EQ(std::memcmp(&fresh, &marked, sizeof fresh), 0);
}

// The table's plain-text copy, docs/catalog.tsv, is what the tool and the
// Python package are held to: it must say what the table says, line for
// line, with "\xE2" written as the letter capital Gamma.
std::string Spelled(const char* text) {
  std::string out;
  for (const char* c = text; *c != '\0'; ++c) {
    // Both sides of the comparison are plain char, so its signedness does not matter. Other
    // characters become one-letter strings to give both branches the same type.
    out += *c == '\xE2' ? std::string("\u0393") : std::string(1, *c);
  }
  return out;
}

std::string TableLine(const Quantity& q) {
  return std::to_string(q.index) + "\t" + Spelled(q.name) + "\t" + q.unit + "\t" + q.token + "\t" +
         q.alternateToken + "\t" + (q.storedLinear ? "1" : "0");
}

TEST(Catalog, PlainTextCopyOfTheTableSaysWhatTheTableSays) {
  // The path is joined from adjacent literals, so PULLFILE_DOCS must be a string literal. Binary
  // mode keeps a carriage return in the line, where it makes the comparison fail on any platform.
  std::ifstream file(PULLFILE_DOCS "/catalog.tsv", std::ios::binary);
  ASSERT_TRUE(file) << PULLFILE_DOCS "/catalog.tsv";
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  // One line more than the named entries, for the heading. A wrong count ends the test here,
  // before lines[q.index + 1] could reach past the end.
  ASSERT_EQ(lines.size(), std::size_t{PULLFILE_NAMED_PARAMETERS} + 1);
  EXPECT_EQ(lines[0], "index\tname\tunit\ttoken\talternate_token\tstored_linear");
  for (const Quantity& q : kQuantities) EXPECT_EQ(lines[q.index + 1], TableLine(q));
}

// Each token of the table, alone on a header line, marks its entry (and a
// magnitude's phase entry) present: the mapping reads the table's tokens.
TEST(Catalog, EveryTokenOfTheTableMarksItsEntry) {
  for (const Quantity& q : kQuantities) {
    for (const char* token : {q.token, q.alternateToken}) {
      if (token[0] == '\0') continue;
      // A new catalog for each token keeps a mark set by an earlier token from satisfying the
      // check.
      ParameterCatalog mapped;
      BuildParameterCatalog(&mapped);
      ColumnMap map;
      MapColumnHeader(FreshCatalog(), token, &mapped, &map);
      EXPECT_TRUE(IsPresent(mapped.entries[q.index])) << q.index << " " << token;
    }
  }
}

TEST(Catalog, RaiseAndLowerKeepValuesThatAlreadySayTheRightThing) {
  struct Case {
    int16_t before;
    int16_t raised;
    int16_t lowered;
  };
  // Raise turns -1 and 0 into 1 but keeps 1 and 2; Lower turns 1 and 2 into 0 but keeps 0 and -1.
  // Both therefore preserve a value that already has the wanted meaning, and code that compares
  // the flag with 1 alone would overlook 2.
  const Case cases[] = {{-1, 1, -1}, {0, 1, 0}, {1, 1, 0}, {2, 2, 0}};
  for (const Case& c : cases) {
    ParameterEntry up{}, down{};
    up.present = down.present = c.before;
    Raise(up);
    Lower(down);
    EXPECT_EQ(up.present, c.raised) << c.before;
    EXPECT_EQ(down.present, c.lowered) << c.before;
    EXPECT_EQ(IsPresent(up), true) << c.before;
  }
}

}  // namespace
}  // namespace pullfile
