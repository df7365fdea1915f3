// The column header line decides which quantities each data line carries.
// Every header name is checked alone against the whole set of flags, then
// the derived quantities, the flag arithmetic and what the mapping must
// leave alone.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/catalog.h"
#include "core/header_map.h"

namespace pullfile {
namespace {

// Runs header lines through MapColumnHeader and compares the presence flags and column map that
// come out with expected ones. Map supplies a fresh output catalog and a prefilled column map, and
// ExpectMapping checks the result of one table row over the named entries. The first two tests are
// tables fed through that pair. The later ones alter the source catalog before mapping, or prefill
// the output themselves, to tell what is copied, what is recomputed and what stays untouched.
struct HeaderCase {
  const char* line;
  std::set<int> present;  // entries 0..105 expected present, all others absent
  // Expected gtColumn, gpColumn and effColumn in that order, so {1, 0, 0} is a line with its own
  // Gt_dB column and {} is a line with none of the three.
  ColumnMap map;
};

struct Mapped {
  ParameterCatalog catalog;
  ColumnMap map;
};

// Each call builds an independent catalog, so a test can change flags or names in its copy without
// affecting another case.
ParameterCatalog FreshCatalog() {
  ParameterCatalog c;
  BuildParameterCatalog(&c);
  return c;
}

// The output catalog starts fresh even when a test passes an altered source, so an altered value
// seen in the result must have come through the mapping.
Mapped Map(const char* line, const ParameterCatalog& source = FreshCatalog()) {
  Mapped m;
  m.catalog = FreshCatalog();
  // A field the mapping skipped would still hold 7 and fail against the expected 0 or 1.
  m.map.gtColumn = m.map.gpColumn = m.map.effColumn = 7;  // all three must be written
  MapColumnHeader(source, line, &m.catalog, &m.map);
  return m;
}

void ExpectMapping(const HeaderCase& c) {
  const Mapped m = Map(c.line);
  // Compares in both directions: a missing flag fails, and so does an extra one raised by a name
  // that should not touch that entry. The expectations are non-fatal, so one run reports every
  // failing row.
  for (int i = 0; i < PULLFILE_NAMED_PARAMETERS; ++i) {
    EXPECT_EQ(IsPresent(m.catalog.entries[i]), c.present.count(i) == 1)
        << "entry " << i << " for '" << c.line << "'";
  }
  EXPECT_EQ(m.map.gtColumn, c.map.gtColumn) << c.line;
  EXPECT_EQ(m.map.gpColumn, c.map.gpColumn) << c.line;
  EXPECT_EQ(m.map.effColumn, c.map.effColumn) << c.line;
}

TEST(HeaderMap, EveryHeaderNameAlone) {
  // Two spellings may share an entry (acp_adj_up and ACPR1_high both give 36), and one magnitude
  // name may raise two (Gamma_in_mag gives 44 and 45). Pout_dBm alone must raise 5 without 6, 7 or
  // 8, since those need further columns.
  const HeaderCase cases[] = {
      {"Freq\n", {0}, {}},
      {"Pin_avail_dBm\n", {1}, {}},
      {"Pin_deliv_dBm\n", {2}, {}},
      {"Refl_coef\n", {3}, {}},
      {"Refl_dB\n", {4}, {}},
      {"Pout_dBm\n", {5}, {}},
      {"Gt_dB\n", {6}, {1, 0, 0}},
      {"Gp_dB\n", {7}, {0, 1, 0}},
      {"Eff_%\n", {8}, {0, 0, 1}},
      {"Vq_out_v\n", {54}, {}},
      {"Vq_in_v\n", {55}, {}},
      {"Vq_aux1_v\n", {56}, {}},
      {"Vq_aux2_v\n", {57}, {}},
      {"Vq_aux3_v\n", {58}, {}},
      {"Vq_aux4_v\n", {59}, {}},
      {"Iq_out_mA\n", {60}, {}},
      {"Iq_in_mA\n", {61}, {}},
      {"Iq_aux1_mA\n", {62}, {}},
      {"Iq_aux2_mA\n", {63}, {}},
      {"Iq_aux3_mA\n", {64}, {}},
      {"Iq_aux4_mA\n", {65}, {}},
      {"Vout_v\n", {66}, {}},
      {"Vin_v\n", {67}, {}},
      {"Vaux1_v\n", {68}, {}},
      {"Vaux2_v\n", {69}, {}},
      {"Vaux3_v\n", {70}, {}},
      {"Vaux4_v\n", {71}, {}},
      {"Iout_mA\n", {72}, {}},
      {"Iin_mA\n", {73}, {}},
      {"Iaux1_mA\n", {74}, {}},
      {"Iaux2_mA\n", {75}, {}},
      {"Iaux3_mA\n", {76}, {}},
      {"Iaux4_mA\n", {77}, {}},
      {"Tone_sep_MHz\n", {15}, {}},
      {"C_dBm\n", {16}, {}},
      {"C_up_dBm\n", {17}, {}},
      {"C_lo_dBm\n", {18}, {}},
      {"I3_dBm\n", {19}, {}},
      {"I3_up_dBm\n", {20}, {}},
      {"I3_lo_dBm\n", {21}, {}},
      {"IP3_dBm\n", {23}, {}},
      {"I5_dBm\n", {24}, {}},
      {"I5_up_dBm\n", {25}, {}},
      {"I5_lo_dBm\n", {26}, {}},
      {"IP5_dBm\n", {28}, {}},
      {"I7_dBm\n", {29}, {}},
      {"I7_up_dBm\n", {30}, {}},
      {"I7_lo_dBm\n", {31}, {}},
      {"IP7_dBm\n", {33}, {}},
      {"Gamma_s_2nd_mag\n", {98, 99}, {}},
      {"Gamma_s_3rd_mag\n", {100, 101}, {}},
      {"Gamma_ld_2nd_mag\n", {102, 103}, {}},
      {"Gamma_ld_3rd_mag\n", {104, 105}, {}},
      {"C_2nd\n", {34}, {}},
      {"C_3rd\n", {35}, {}},
      {"Gt(s)\n", {9}, {}},
      {"Delta_Gt\n", {10}, {}},
      {"Spurious\n", {11}, {}},
      {"Spur_freq\n", {12}, {}},
      {"acp_adj_up\n", {36}, {}},
      {"ACPR1_high\n", {36}, {}},
      {"acp_adj_lo\n", {37}, {}},
      {"ACPR1_low\n", {37}, {}},
      {"acp_alt_up\n", {38}, {}},
      {"ACPR2_high\n", {38}, {}},
      {"acp_alt_lo\n", {39}, {}},
      {"ACPR2_low\n", {39}, {}},
      {"acp_alt2_u\n", {40}, {}},
      {"ACPR3_high\n", {40}, {}},
      {"acp_alt2_l\n", {41}, {}},
      {"ACPR3_low\n", {41}, {}},
      {"acp_ve_rms\n", {42}, {}},
      {"EVM_rms\n", {42}, {}},
      {"acp_phase_err\n", {43}, {}},
      {"EVM_peak\n", {43}, {}},
      {"meas_freq\n", {13}, {}},
      {"trans_phase\n", {46}, {}},
      {"Gamma_in_mag\n", {44, 45}, {}},
      {"Ppk_dBm\n", {50}, {}},
      {"Ppk_ave_ratio\n", {51}, {}},
      {"Ppk_min_ratio\n", {52}, {}},
  };
  for (const HeaderCase& c : cases) ExpectMapping(c);
}

TEST(HeaderMap, DerivedAndCombinedColumns) {
  // Derived entries have no column of their own, so Pin_avail_dBm with Pout_dBm raises 6 while the
  // map stays {}. Efficiency, entry 8, needs Pout_dBm, Vout_v and Iout_mA together; dropping one
  // leaves it absent. C_dBm adds 22, 27 or 32 beside I3_dBm, I5_dBm or I7_dBm. Because the gain
  // test looks for substrings, "xPout_long Pin_availy" raises 6 although neither word is a known
  // column name.
  const HeaderCase cases[] = {
      // Gt from the substring test on "Pout" and "Pin_avail".
      {"Freq Pin_avail_dBm Pout_dBm\n", {0, 1, 5, 6}, {}},
      {"Freq Pin_deliv_dBm Pout_dBm\n", {0, 2, 5, 7}, {}},
      {"Pout_dBm Vout_v Iout_mA\n", {5, 8, 66, 72}, {}},
      {"Pout_dBm Vout_v\n", {5, 66}, {}},
      {"Vout_v Iout_mA\n", {66, 72}, {}},
      {"FREQ,POUT_DBM\n", {0, 5}, {}},
      {"Freqs Pout_dBmX\n", {}, {}},  // a known name with one letter more
      {"xPout_long Pin_availy\n", {6}, {}},
      {"pout pin_avail\n", {6}, {}},
      {"C_dBm I3_dBm I5_dBm\n", {16, 19, 22, 24, 27}, {}},
      {"I3_dBm\n", {19}, {}},
      {"C_dBm I7_dBm\n", {16, 29, 32}, {}},
      {"Gt_dB Gp_dB Eff_%\n", {6, 7, 8}, {1, 1, 1}},
      {"Pin_avail_dBm Pout_dBm Gt_dB\n", {1, 5, 6}, {1, 0, 0}},
      {"Freq\tPout_dBm\r\n", {0, 5}, {}},
      {"\n", {}, {}},
      {"", {}, {}},
      {"Unknown Names Only\n", {}, {}},
  };
  for (const HeaderCase& c : cases) ExpectMapping(c);
}

// A source flag is rewritten only when it disagrees with the line: 2 stays 2 for a listed column
// and -1 stays -1 for an unlisted one, but -1 becomes 1 once Pin_avail_dBm appears.
TEST(HeaderMap, FlagsKeepValuesThatAlreadySayTheRightThing) {
  ParameterCatalog source = FreshCatalog();
  source.entries[entry::kFreq].present = 2;       // present column
  source.entries[entry::kPout].present = -1;      // absent column
  source.entries[entry::kPinAvail].present = -1;  // present column
  const Mapped m = Map("Freq Pin_avail_dBm\n", source);
  EXPECT_EQ(m.catalog.entries[entry::kFreq].present, 2);
  EXPECT_EQ(m.catalog.entries[entry::kPout].present, -1);
  EXPECT_EQ(m.catalog.entries[entry::kPinAvail].present, 1);
}

// The trans_phase column can only let this flag stand. Without it a source of 1 drops to 0; with
// it a source of 0 remains 0, and 2 passes through unchanged.
TEST(HeaderMap, AmPmIsNeverRaised) {
  struct Case {
    int16_t source;
    const char* line;
    int16_t expected;
  };
  const Case cases[] = {
      {1, "trans_phase\n", 1}, {1, "Freq\n", 0},   {0, "trans_phase\n", 0},
      {2, "trans_phase\n", 2}, {-1, "Freq\n", -1},
  };
  for (const Case& c : cases) {
    // Rebuilt for each case so that the flag set for one does not carry into the next.
    ParameterCatalog source = FreshCatalog();
    source.entries[entry::kAmPm].present = c.source;
    const Mapped m = Map(c.line, source);
    EXPECT_EQ(m.catalog.entries[entry::kAmPm].present, c.expected) << c.source << c.line;
  }
}

TEST(HeaderMap, HandledEntriesAreCopiedFromTheSource) {
  ParameterCatalog source = FreshCatalog();
  std::strcpy(source.entries[entry::kPout].unit, "W");
  std::strcpy(source.entries[entry::kEvmRms].name, "renamed");
  source.entries[entry::kGammaInPha].isComplex = 3;
  ParameterCatalog output;
  // With the output zeroed, any text or number found in it afterwards must have been copied from
  // the source. The cast to void* keeps compilers from warning about memset on a class type.
  std::memset(static_cast<void*>(&output), 0, sizeof output);
  ColumnMap map;
  MapColumnHeader(source, "Pout_dBm Gamma_in_mag\n", &output, &map);
  EXPECT_STREQ(output.entries[entry::kPout].unit, "W");
  EXPECT_STREQ(output.entries[entry::kPout].name, "Pout");
  // The line does not name this column, so the copy happens for absent columns as well as present
  // ones.
  EXPECT_STREQ(output.entries[entry::kEvmRms].name, "renamed");
  EXPECT_EQ(output.entries[entry::kGammaInPha].isComplex, 3);
  EXPECT_STREQ(output.entries[entry::kFreq].name, "Freq");
  EXPECT_STREQ(output.entries[entry::kLd3rdPha].unit, "Deg");
}

TEST(HeaderMap, UnhandledEntriesAndUserEntriesAreLeftAlone) {
  ParameterCatalog output;
  // A non-zero filler makes any write visible, including one that stores zero.
  std::memset(static_cast<void*>(&output), 0x77, sizeof output);
  const ParameterCatalog before = output;
  ColumnMap map;
  // Includes words such as TMeas, compression and Source, so the entries checked below must stay
  // untouched even when the line is full of names.
  const std::string everything =
      "Freq Pin_avail_dBm Pin_deliv_dBm Refl_coef Refl_dB Pout_dBm Gt_dB Gp_dB Eff_% "
      "Gamma_s_2nd_mag Gamma_in_mag trans_phase meas_freq TMeas compression expansion "
      "Vantoril Source Load\n";
  MapColumnHeader(FreshCatalog(), everything.c_str(), &output, &map);
  for (int i : {14, 48, 49, 53}) {
    EXPECT_EQ(std::memcmp(&output.entries[i], &before.entries[i], sizeof(ParameterEntry)), 0) << i;
  }
  // The upper bound is exclusive: kSrc2ndMag is the first entry after this untouched run and
  // belongs to the mapped ones.
  for (int i = entry::kSourceGamma; i < entry::kSrc2ndMag; ++i) {
    EXPECT_EQ(std::memcmp(&output.entries[i], &before.entries[i], sizeof(ParameterEntry)), 0) << i;
  }
  EXPECT_EQ(output.userCount, before.userCount);
  // Compares the whole array rather than the first userCount elements, because userCount itself
  // holds filler here.
  EXPECT_EQ(std::memcmp(output.userEntries, before.userEntries, sizeof output.userEntries), 0);
  // Every other entry was written from the fresh source.
  EXPECT_STREQ(output.entries[entry::kAmPm].name, "am/pm");
  EXPECT_STREQ(output.entries[entry::kPpkMinRat].name, "Ppk_min_rat");
}

}  // namespace
}  // namespace pullfile
