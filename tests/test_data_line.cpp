// One data line becomes the measured quantities of a point: values of the
// present quantities in one fixed order under the bench's cursor rule,
// defaults, derived gains, efficiency and C/I ratios, dB to linear, and
// magnitude/angle pairs to complex numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/catalog.h"
#include "core/data_line.h"
#include "core/header_map.h"
#include "core/quantities.h"
#include "core/text.h"
#include "support/fixture.h"

namespace pullfile {
namespace {

// Drives ParseDataLine from header text to finished point and checks its reading order, defaults,
// derived values and unit conversions. Header builds a catalog and column map from a heading line,
// and ParseWith applies them to one data line, starting from a point the test may have filled
// beforehand. Those starting values show which fields the parser resets, which it keeps and which
// it converts. Other tests compare the remembering Conversions object with the plain functions bit
// for bit. Values follow the parser's fixed order and not the header's, so a test line has to be
// written in that order.
const double kNoDbLinear = std::pow(10.0, -19.9);

// The presence flags in the catalog and the column map come from the same header line and are
// passed to the parser together; mixing those of two headers would describe neither.
struct Parsed {
  ParameterCatalog catalog;
  ColumnMap map;
};

// The catalog and map that a column header line gives.
Parsed Header(const char* line) {
  // MapColumnHeader takes an unmarked catalog besides the one it marks, so the fresh copy stays
  // separate from p.catalog.
  ParameterCatalog fresh;
  BuildParameterCatalog(&fresh);
  Parsed p;
  p.catalog = fresh;
  MapColumnHeader(fresh, line, &p.catalog, &p.map);
  return p;
}

// The point is taken by value: the caller's starting values stay unchanged, and the returned copy
// shows what one line did to them. A new Conversions each time means no result here depends on an
// earlier line.
MeasuredPoint ParseWith(const Parsed& p, const char* line, MeasuredPoint point = {}) {
  Conversions conversions;
  EXPECT_EQ(ParseDataLine(p.catalog, p.map, line, &point, conversions), 0);
  return point;
}

TEST(DataLine, NothingPresentGivesTheDefaults) {
  MeasuredPoint before{};
  before.pout = 30.0;  // kept, then converted like a dB value
  before.freq = 9.0;
  before.valid = 5;
  before.sourceGamma[0] = {0.1, 0.2};
  before.gammaIn = {3.0, 4.0};
  before.toneSep = 8.0;
  // The header names no column, so the four numbers on the line are not taken by any field.
  const MeasuredPoint p = ParseWith(Header("\n"), "1.0 2.0 3.0 4.0 ", before);
  EXPECT_EQ(p.freq, 0.0);
  EXPECT_EQ(p.reflCoef, 0.0);
  EXPECT_EQ(p.reflDb, kNoDb);
  EXPECT_EQ(p.eff, 0.0);
  EXPECT_EQ(p.cOverI3, kNoDb);
  EXPECT_EQ(p.cOverI5, kNoDb);
  EXPECT_EQ(p.cOverI7, kNoDb);
  EXPECT_EQ(p.gammaIn.re, 0.0);
  EXPECT_EQ(p.gammaIn.im, 0.0);
  // These four are reset to kNoDb and then converted, giving 10^(-199/10), whereas reflDb and the
  // C/I ratios above stay in dB and keep kNoDb itself.
  for (double linear : {p.pinAvail, p.pinDeliv, p.gt, p.gp}) {
    EXPECT_DOUBLE_EQ(linear, kNoDbLinear);
  }
  // No default is set for pout: the 30 from before the line passes through the conversion,
  // 10^(30/10) = 1000.
  EXPECT_DOUBLE_EQ(p.pout, 1000.0);
  EXPECT_DOUBLE_EQ(p.ppk, 1.0);  // 0 dB
  // Fields outside the parser's table keep what they held.
  EXPECT_EQ(p.valid, 5);
  EXPECT_EQ(p.sourceGamma[0].re, 0.1);
  EXPECT_EQ(p.toneSep, 8.0);
}

// The table of quantities says which ones a record keeps linear; the parser
// must convert exactly those.  Each dB or dBm quantity with a column of its
// own, alone on the header line, given 20: 100 when stored linear.
TEST(DataLine, StoredLinearAsTheTableOfQuantitiesSays) {
  using M = MeasuredPoint;
  const struct {
    int index;
    double M::*field;
  } fields[] = {
      {entry::kPinAvail, &M::pinAvail},
      {entry::kPinDeliv, &M::pinDeliv},
      {entry::kReflLog, &M::reflDb},
      {entry::kPout, &M::pout},
      {entry::kGt, &M::gt},
      {entry::kGp, &M::gp},
      {entry::kGtS, &M::gtS},
      {entry::kDeltaGt, &M::deltaGt},
      {entry::kSpurious, &M::spurious},
      {entry::kCarrier, &M::carrier},
      {entry::kCarrierUp, &M::carrierUp},
      {entry::kCarrierLo, &M::carrierLo},
      {entry::kI3, &M::i3},
      {entry::kI3Up, &M::i3Up},
      {entry::kI3Lo, &M::i3Lo},
      {entry::kIp3, &M::ip3},
      {entry::kI5, &M::i5},
      {entry::kI5Up, &M::i5Up},
      {entry::kI5Lo, &M::i5Lo},
      {entry::kIp5, &M::ip5},
      {entry::kI7, &M::i7},
      {entry::kI7Up, &M::i7Up},
      {entry::kI7Lo, &M::i7Lo},
      {entry::kIp7, &M::ip7},
      {entry::kC2nd, &M::c2nd},
      {entry::kC3rd, &M::c3rd},
      {entry::kPpk, &M::ppk},
      {entry::kPpkAveRat, &M::ppkAveRatio},
      {entry::kPpkMinRat, &M::ppkMinRatio},
  };
  // Counts the quantities that need a row above, so a new dB or dBm column in the table fails the
  // test until it gets one. The unit comparison is exact, which leaves the dBc quantities out.
  int decibelColumns = 0;
  for (const Quantity& q : kQuantities) {
    const bool decibels = std::strcmp(q.unit, "dB") == 0 || std::strcmp(q.unit, "dBm") == 0;
    if (decibels && q.token[0] != '\0') ++decibelColumns;
  }
  EXPECT_EQ(decibelColumns, int(std::size(fields)));
  for (const auto& f : fields) {
    // The index is used as a position, so kQuantities has to be ordered by index without gaps.
    const Quantity& q = kQuantities[f.index];
    const MeasuredPoint p = ParseWith(Header((std::string(q.token) + "\n").c_str()), "20.0 ");
    EXPECT_DOUBLE_EQ(p.*f.field, q.storedLinear ? 100.0 : 20.0) << q.token;
  }
}

TEST(DataLine, DerivedTransducerGainAndCopiedDeliveredPower) {
  // The missing gain is taken in dB, 30 - 20 = 10 dB, which is 10 linear. Delivered power has no
  // column and copies the available 20 dBm, or 100 linear. That copy does not count as a column,
  // so gp keeps its default.
  const MeasuredPoint p = ParseWith(Header("Pin_avail_dBm Pout_dBm\n"), "20.0 30.0 ");
  EXPECT_DOUBLE_EQ(p.pinAvail, 100.0);
  EXPECT_DOUBLE_EQ(p.pout, 1000.0);
  EXPECT_DOUBLE_EQ(p.gt, 10.0);
  EXPECT_DOUBLE_EQ(p.pinDeliv, 100.0);
  EXPECT_DOUBLE_EQ(p.gp, kNoDbLinear);
}

TEST(DataLine, DerivedPowerGainAndGainColumns) {
  // Here the gain is 33 - 20 = 13 dB, about 19.95 linear.
  const MeasuredPoint derived = ParseWith(Header("Pin_deliv_dBm Pout_dBm\n"), "20.0 33.0 ");
  EXPECT_NEAR(derived.gp, std::pow(10.0, 1.3), 1e-9);
  EXPECT_DOUBLE_EQ(derived.gt, kNoDbLinear);  // no "Pin_avail" in the header
  // Deriving Gt from these powers would give 10 dB; the expected 13 dB shows that a column of its
  // own takes precedence.
  const MeasuredPoint columns =
      ParseWith(Header("Pin_avail_dBm Pout_dBm Gt_dB Gp_dB\n"), "20.0 30.0 13.0 16.0 ");
  EXPECT_NEAR(columns.gt, std::pow(10.0, 1.3), 1e-9);
  EXPECT_NEAR(columns.gp, std::pow(10.0, 1.6), 1e-9);
}

TEST(DataLine, Efficiency) {
  struct Case {
    const char* header;
    const char* line;
    double eff;
  };
  // Powers are in mW: 30 dBm less 20 dBm is 1000 - 100 = 900, over 28 V times 100 mA = 2800, or
  // about 32.14 percent. Input supply adds 5 times 10 = 50. A derived result stops at 100 (the
  // third case would reach 990000) but may be negative, and zero DC power or an absent current
  // column gives 0. In the last case Eff is read after the supplies, so it takes the fifth value,
  // 250, which is not limited to 100.
  const Case cases[] = {
      {"Pin_deliv_dBm Pout_dBm Vout_v Iout_mA", "20.0 30.0 28.0 100.0 ", 900.0 * 100.0 / 2800.0},
      {"Pin_deliv_dBm Pout_dBm Vout_v Iout_mA Vin_v Iin_mA", "20.0 30.0 28.0 100.0 5.0 10.0 ",
       900.0 * 100.0 / 2850.0},
      {"Pin_deliv_dBm Pout_dBm Vout_v Iout_mA", "20.0 40.0 1.0 1.0 ", 100.0},
      {"Pin_deliv_dBm Pout_dBm Vout_v Iout_mA", "20.0 10.0 28.0 100.0 ",
       (10.0 - 100.0) * 100.0 / 2800.0},
      {"Pin_deliv_dBm Pout_dBm Vout_v Iout_mA", "20.0 30.0 0.0 100.0 ", 0.0},
      {"Pin_deliv_dBm Pout_dBm Vout_v Iout_mA", "20.0 30.0 -28.0 100.0 ",
       900.0 * 100.0 / 2800.0},  // absolute DC power
      {"Pin_deliv_dBm Pout_dBm Vout_v", "20.0 30.0 28.0 ", 0.0},
      {"Pin_deliv_dBm Pout_dBm Eff_% Vout_v Iout_mA", "20.0 30.0 28.0 100.0 250.0 ", 250.0},
  };
  for (const Case& c : cases) {
    const MeasuredPoint p = ParseWith(Header(c.header), c.line);
    EXPECT_NEAR(p.eff, c.eff, 1e-9) << c.header << " / " << c.line;
  }
}

TEST(DataLine, EfficiencyTakesTheCurrentFieldAsItStands) {
  // V_in is present without I_in: its DC power uses whatever iSupply[1]
  // held before the line.
  MeasuredPoint before{};
  // Held over, this 10 mA times 5 V adds 50 mW to the output supply's 2800; a parser that cleared
  // the field first would divide by 2800 alone.
  before.iSupply[1] = 10.0;
  const MeasuredPoint p = ParseWith(Header("Pin_deliv_dBm Pout_dBm Vout_v Iout_mA Vin_v"),
                                    "20.0 30.0 28.0 100.0 5.0 ", before);
  EXPECT_NEAR(p.eff, 900.0 * 100.0 / 2850.0, 1e-9);
}

TEST(DataLine, PolarPairsUseTheBenchsDegreeConstant) {
  Complex c{};
  PolarToRect(1.0, 90.0, &c);
  EXPECT_EQ(c.re, std::cos(90.0 / 57.29578));
  // 57.29578 is slightly more than 180/pi, so 90 degrees falls just short of a right angle and the
  // cosine is about 1.33e-8. With a full-precision constant it would be near 6e-17, and records
  // would no longer match.
  EXPECT_NEAR(c.re, 1.33e-8, 0.01e-8);
  EXPECT_NEAR(c.im, 1.0, 1e-12);
  PolarToRect(1.5, 2.5, &c);
  EXPECT_NEAR(c.re, 1.499, 0.001);
  EXPECT_NEAR(c.im, 0.065, 0.001);
  // One magnitude token stands for two values, magnitude and angle. The second-harmonic load pair
  // is read before gammaIn although the header names it last, so 0.5 at 30 degrees goes to
  // loadGamma[1].
  const MeasuredPoint p = ParseWith(Header("Gamma_in_mag Gamma_ld_2nd_mag"), "0.5 30.0 1.0 90.0 ");
  EXPECT_EQ(p.loadGamma[1].re, 0.5 * std::cos(30.0 / 57.29578));
  EXPECT_EQ(p.loadGamma[1].im, 0.5 * std::sin(30.0 / 57.29578));
  EXPECT_EQ(p.gammaIn.re, std::cos(90.0 / 57.29578));
}

// A read remembers its conversions by the bits of their argument: a value
// met again, a value whose slot another took in between, and the special
// values must all come out as the conversion itself gives them; the
// magnitude of a pair is never taken from an earlier pair of the same angle.
TEST(DataLine, RememberedConversionsAreTheConversionsBitForBit) {
  const double inf = HUGE_VAL;
  // Zero and minus zero compare equal but have different bits, and NaN is unequal even to itself,
  // so both would trip a memory that looked values up with ==.
  std::vector<double> values = {0.0,   -0.0,   inf,      -inf,  std::nan(""), -199.0, -19.9,
                                1e300, -1e300, 4.9e-324, 360.0, -90.0,        139.96, 30.0};
  test::XorShift random(7);
  for (int i = 0; i < 2000; ++i) {
    // Round values of a few decimals, as files hold them, many of them repeated.
    const double pool = double(random() % 300) / 8.0 - 10.0;
    // Every third value comes from 300 multiples of an eighth, between -10 and 27.375; 667 draws
    // from so few must repeat. The others are thousandths from -1000 to 1000, and the signed cast
    // comes before the subtraction so that they can go below zero.
    values.push_back(i % 3 == 0 ? pool : double(std::int64_t(random() % 2000001) - 1000000) / 1e3);
  }
  // The object outlives both passes, so the second pass meets every value again after the others
  // have had the chance to take its slot.
  Conversions conversions;
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < values.size(); ++i) {
      const double x = values[i];
      EXPECT_EQ(test::Bits(conversions.FromDb(x)), test::Bits(FromDb(x))) << x << " dB";
      // The second pass shifts the magnitude by one place in the list, so an angle comes back with
      // another partner; a remembered product would show up, a remembered sine or cosine would
      // not.
      const double magnitude = values[(i * 7 + pass) % values.size()];
      Complex remembered{}, direct{};
      conversions.PolarToRect(magnitude, x, &remembered);
      PolarToRect(magnitude, x, &direct);
      EXPECT_EQ(test::Bits(remembered.re), test::Bits(direct.re)) << magnitude << " at " << x;
      EXPECT_EQ(test::Bits(remembered.im), test::Bits(direct.im)) << magnitude << " at " << x;
    }
  }
}

// Leading numbers remembered by their text must read as the tokens read one
// by one, whatever follows the remembered text: a longer last token, a line
// that ends early, other blanks, another count of numbers.
TEST(DataLine, RememberedLeadingNumbersAreTheTokensAsRead) {
  const std::vector<std::string> stems = {"1 0.10 0.05",
                                          "1 0.10 0.057",
                                          "0 0.10 0.05",
                                          "1 0.10 0.05x",
                                          "1  0.10 0.05",
                                          "1 0.10",
                                          "",
                                          " ",
                                          "1 0.10 0.05\t",
                                          "nan 1e3 -0",
                                          std::string(150, '9') + " 2"};
  const std::vector<std::string> tails = {"", " ", " 2.5", "7 8", "\t9 1", " 0.05 3", "\n"};
  test::XorShift random(11);
  Conversions conversions;
  // There are 11 stems, 7 tails and 4 counts, 308 combinations, so 20000 draws repeat each about
  // 65 times on average, in an order that keeps changing what was remembered last.
  for (int i = 0; i < 20000; ++i) {
    // The tail is joined without a blank: "1 0.10 0.05" and "7 8" give "1 0.10 0.057 8", whose
    // third token goes on past the text remembered from the stem.
    const std::string line = stems[random() % stems.size()] + tails[random() % tails.size()];
    const int count = 1 + int(random() % 4);
    // Both arrays start at zero, so a number that the line does not supply must leave its place
    // alike in both.
    double expected[4] = {}, values[4] = {};
    const char* expectedCursor = line.c_str();
    for (int k = 0; k < count; ++k) (void)ReadNextNumber(&expectedCursor, &expected[k]);
    const char* cursor = line.c_str();
    conversions.ReadLeadingNumbers(&cursor, values, count);
    // Both cursors point into the same string, so comparing the pointers compares positions. The
    // value check alone would not notice a cursor left on the wrong blank.
    ASSERT_EQ(cursor, expectedCursor) << "<" << line << "> " << count;
    for (int k = 0; k < count; ++k) {
      ASSERT_EQ(test::Bits(values[k]), test::Bits(expected[k])) << "<" << line << "> " << k;
    }
  }
}

// Infinite values (1.0e999) make invalid operations: inf - inf in derived
// gains, efficiency and C/I, cosine and sine of an infinite angle, an
// infinite magnitude times a zero sine.  Their NaN has x86-64's bits on
// every target (aarch64's own is positive).
TEST(DataLine, InvalidOperationsGiveOneNaNOnEveryTarget) {
  using Get = std::function<double(const MeasuredPoint&)>;
  // The getter lets one table look at a different field of the point in each row.
  struct Case {
    const char* header;
    const char* line;
    const char* what;
    Get get;
  };
  const Case cases[] = {
      {"Pin_avail_dBm Pout_dBm", "1.0e999 1.0e999 ", "gt", [](auto& p) { return p.gt; }},
      {"Pin_deliv_dBm Pout_dBm", "1.0e999 1.0e999 ", "gp", [](auto& p) { return p.gp; }},
      {"Pin_deliv_dBm Pout_dBm Vout_v Iout_mA", "1.0e999 1.0e999 28.0 100.0 ", "eff",
       [](auto& p) { return p.eff; }},
      {"C_dBm I3_dBm", "-1.0e999 -1.0e999 ", "cOverI3", [](auto& p) { return p.cOverI3; }},
      {"Gamma_in_mag", "0.5 1.0e999 ", "gammaIn.re", [](auto& p) { return p.gammaIn.re; }},
      {"Gamma_in_mag", "0.5 -1.0e999 ", "gammaIn.im", [](auto& p) { return p.gammaIn.im; }},
      {"Gamma_in_mag", "1.0e999 0.0 ", "gammaIn.im", [](auto& p) { return p.gammaIn.im; }},
  };
  // Sign bit set, exponent all ones and the top fraction bit set: a negative quiet NaN without
  // payload.
  const std::uint64_t invalid = 0xFFF8000000000000;
  for (const Case& c : cases) {
    const double value = c.get(ParseWith(Header(c.header), c.line));
    std::uint64_t bits = 0;
    // NaN compares unequal to everything, itself included, so the bits are copied out and compared
    // as an integer.
    std::memcpy(&bits, &value, sizeof bits);
    EXPECT_EQ(bits, invalid) << c.what << " of " << c.line;
  }
}

TEST(DataLine, CursorRule) {
  // One row holds a data line and what the three targets contain afterwards. A target that still
  // has its starting value was not written, which is how a lost cursor shows.
  struct Case {
    const char* line;
    double freq, reflCoef, reflDb;
  };
  // Targets start at 7, 8, 9 (reflDb is 9 too: its row reads when present).
  const Case cases[] = {
      {"5 1.0 2.0 3.0 ", 5.0, 2.0, 3.0},   // no point: the next value is skipped
      {"1.0\t2.0\t3.0 ", 1.0, 8.0, 9.0},   // a tab loses the cursor
      {"1.5e1 2.0 3.0 ", 15.0, 2.0, 3.0},  // exponents keep the cursor in step
      {"x 2.0 3.0 4.0 ", 7.0, 3.0, 4.0},   // text: target kept, next skipped
      {"1.0 2.0 3.0", 1.0, 2.0, 3.0},      // last value read, then the cursor is lost
      {"1.0 2.0", 1.0, 2.0, 9.0},         {"", 7.0, 8.0, 9.0},
  };
  const Parsed header = Header("Freq Refl_coef Refl_dB");
  for (const Case& c : cases) {
    // The starting values differ from one another and from the numbers on the lines, so a kept
    // target cannot be mistaken for one that was read.
    MeasuredPoint before{};
    before.freq = 7.0;
    before.reflCoef = 8.0;
    before.reflDb = 9.0;
    const MeasuredPoint p = ParseWith(header, c.line, before);
    EXPECT_EQ(p.freq, c.freq) << c.line;
    EXPECT_EQ(p.reflCoef, c.reflCoef) << c.line;
    EXPECT_EQ(p.reflDb, c.reflDb) << c.line;
  }
}

TEST(DataLine, UserValuesOfPresentEntriesOnly) {
  Parsed p = Header("Freq");
  // The flags are set by hand because this header names no user column. Freq takes 1.0, user[0]
  // takes 2.0, and the absent user[1] uses up no value, so user[2] gets 3.0. Slot 3 lies beyond
  // the count and 4.0 is left over.
  p.catalog.userCount = 3;
  p.catalog.userEntries[0].present = 1;
  p.catalog.userEntries[2].present = 1;
  MeasuredPoint before{};
  before.user[1] = -5.0;
  const MeasuredPoint point = ParseWith(p, "1.0 2.0 3.0 4.0 ", before);
  EXPECT_EQ(point.user[0], 2.0);
  EXPECT_EQ(point.user[1], -5.0);
  EXPECT_EQ(point.user[2], 3.0);
  EXPECT_EQ(point.user[3], 0.0);
}

TEST(DataLine, UserLoopStopsAt25WhateverTheCount) {
  Parsed p = Header("");
  p.catalog.userCount = 300;
  for (auto& e : p.catalog.userEntries) e.present = 1;
  std::string line;
  // Forty values are more than the 25 slots, so the loop cannot be ending merely because the line
  // ran out. No other column is present, so user[k] receives k + 0.5.
  for (int i = 0; i < 40; ++i) line += std::to_string(i) + ".5 ";
  MeasuredPoint point{};
  point.lsna.realParam = 1.0;
  Conversions conversions;
  ParseDataLine(p.catalog, p.map, line.c_str(), &point, conversions);
  EXPECT_EQ(point.user[24], 24.5);
  EXPECT_EQ(point.lsna.realParam, 1.0);  // nothing written past user[24]
}

// Every quantity present: the values are taken in the fixed order, whatever
// order the header names them in.
TEST(DataLine, FixedReadingOrderWithEveryColumn) {
  // The names run in exactly the reverse of the reading order; a parser that followed the header
  // would put the first value into ppkMinRatio instead of freq.
  const char* header =
      "Ppk_min_ratio Ppk_ave_ratio Ppk_dBm Gamma_in_mag trans_phase meas_freq acp_phase_err "
      "acp_ve_rms acp_alt2_l acp_alt2_u acp_alt_lo acp_alt_up acp_adj_lo acp_adj_up Spur_freq "
      "Spurious Delta_Gt Gt(s) C_3rd C_2nd Gamma_ld_3rd_mag Gamma_ld_2nd_mag Gamma_s_3rd_mag "
      "Gamma_s_2nd_mag IP7_dBm I7_lo_dBm I7_up_dBm I7_dBm IP5_dBm I5_lo_dBm I5_up_dBm I5_dBm "
      "IP3_dBm I3_lo_dBm I3_up_dBm I3_dBm C_lo_dBm C_up_dBm C_dBm Tone_sep_MHz Eff_% "
      "Iaux4_mA Vaux4_v Iaux3_mA Vaux3_v Iaux2_mA Vaux2_v Iaux1_mA Vaux1_v Iin_mA Vin_v "
      "Iout_mA Vout_v Iq_aux4_mA Vq_aux4_v Iq_aux3_mA Vq_aux3_v Iq_aux2_mA Vq_aux2_v "
      "Iq_aux1_mA Vq_aux1_v Iq_in_mA Vq_in_v Iq_out_mA Vq_out_v Gp_dB Gt_dB Pout_dBm Refl_dB "
      "Refl_coef Pin_deliv_dBm Pin_avail_dBm Freq\n";
  Parsed parsed = Header(header);
  parsed.catalog.userCount = 2;
  parsed.catalog.userEntries[0].present = 1;
  parsed.catalog.userEntries[1].present = 1;

  using Get = std::function<double(const MeasuredPoint&)>;
  // One value on the line: a label for the messages, a getter for its field, and whether the field
  // ends up linear. The getter is null for the two halves of a polar pair, which have no field of
  // their own.
  struct Slot {
    const char* what;
    Get get;
    bool fromDb;
  };
  std::vector<Slot> order = {
      {"freq", [](auto& p) { return p.freq; }, false},
      {"pinAvail", [](auto& p) { return p.pinAvail; }, true},
      {"pinDeliv", [](auto& p) { return p.pinDeliv; }, true},
      {"reflCoef", [](auto& p) { return p.reflCoef; }, false},
      {"reflDb", [](auto& p) { return p.reflDb; }, false},
      {"pout", [](auto& p) { return p.pout; }, true},
      {"gt", [](auto& p) { return p.gt; }, true},
      {"gp", [](auto& p) { return p.gp; }, true},
  };
  // Voltage and current alternate supply by supply, with all the quiescent pairs before the
  // operating ones. Capturing s by value keeps each getter on its own supply after the loop has
  // moved on.
  for (int s = 0; s < kSupplies; ++s) {
    order.push_back({"vqSupply", [s](auto& p) { return p.vqSupply[s]; }, false});
    order.push_back({"iqSupply", [s](auto& p) { return p.iqSupply[s]; }, false});
  }
  for (int s = 0; s < kSupplies; ++s) {
    order.push_back({"vSupply", [s](auto& p) { return p.vSupply[s]; }, false});
    order.push_back({"iSupply", [s](auto& p) { return p.iSupply[s]; }, false});
  }
  const std::vector<Slot> rest = {
      {"eff", [](auto& p) { return p.eff; }, false},
      {"toneSep", [](auto& p) { return p.toneSep; }, false},
      {"carrier", [](auto& p) { return p.carrier; }, false},
      {"carrierUp", [](auto& p) { return p.carrierUp; }, false},
      {"carrierLo", [](auto& p) { return p.carrierLo; }, false},
      {"i3", [](auto& p) { return p.i3; }, false},
      {"i3Up", [](auto& p) { return p.i3Up; }, false},
      {"i3Lo", [](auto& p) { return p.i3Lo; }, false},
      {"ip3", [](auto& p) { return p.ip3; }, false},
      {"i5", [](auto& p) { return p.i5; }, false},
      {"i5Up", [](auto& p) { return p.i5Up; }, false},
      {"i5Lo", [](auto& p) { return p.i5Lo; }, false},
      {"ip5", [](auto& p) { return p.ip5; }, false},
      {"i7", [](auto& p) { return p.i7; }, false},
      {"i7Up", [](auto& p) { return p.i7Up; }, false},
      {"i7Lo", [](auto& p) { return p.i7Lo; }, false},
      {"ip7", [](auto& p) { return p.ip7; }, false},
      {"src2nd mag", nullptr, false},
      {"src2nd deg", nullptr, false},
      {"src3rd mag", nullptr, false},
      {"src3rd deg", nullptr, false},
      {"ld2nd mag", nullptr, false},
      {"ld2nd deg", nullptr, false},
      {"ld3rd mag", nullptr, false},
      {"ld3rd deg", nullptr, false},
      {"c2nd", [](auto& p) { return p.c2nd; }, false},
      {"c3rd", [](auto& p) { return p.c3rd; }, false},
      {"gtS", [](auto& p) { return p.gtS; }, false},
      {"deltaGt", [](auto& p) { return p.deltaGt; }, false},
      {"spurious", [](auto& p) { return p.spurious; }, false},
      {"spurFreq", [](auto& p) { return p.spurFreq; }, false},
      {"acpr1High", [](auto& p) { return p.acpr1High; }, false},
      {"acpr1Low", [](auto& p) { return p.acpr1Low; }, false},
      {"acpr2High", [](auto& p) { return p.acpr2High; }, false},
      {"acpr2Low", [](auto& p) { return p.acpr2Low; }, false},
      {"acpr3High", [](auto& p) { return p.acpr3High; }, false},
      {"acpr3Low", [](auto& p) { return p.acpr3Low; }, false},
      {"evmRms", [](auto& p) { return p.evmRms; }, false},
      {"evmPeak", [](auto& p) { return p.evmPeak; }, false},
      {"measFreq", [](auto& p) { return p.measFreq; }, false},
      {"transPhase", [](auto& p) { return p.transPhase; }, false},
      {"gammaIn mag", nullptr, false},
      {"gammaIn deg", nullptr, false},
      {"ppk", [](auto& p) { return p.ppk; }, true},
      {"ppkAveRatio", [](auto& p) { return p.ppkAveRatio; }, true},
      {"ppkMinRatio", [](auto& p) { return p.ppkMinRatio; }, true},
      {"user[0]", [](auto& p) { return p.user[0]; }, false},
      {"user[1]", [](auto& p) { return p.user[1]; }, false},
  };
  order.insert(order.end(), rest.begin(), rest.end());

  // Value i is i + 1 and a half: distinct, with a point, blank-separated.
  std::string line;
  for (std::size_t i = 0; i < order.size(); ++i) line += std::to_string(i + 1) + ".5 ";
  const MeasuredPoint p = ParseWith(parsed, line.c_str());
  double carrier = 0.0, i3 = 0.0, i5 = 0.0, i7 = 0.0;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const double value = double(i + 1) + 0.5;
    const std::string what = order[i].what;
    if (what == "carrier") carrier = value;
    if (what == "i3") i3 = value;
    if (what == "i5") i5 = value;
    if (what == "i7") i7 = value;
    if (!order[i].get) continue;  // pairs are checked below
    // For example freq is 1.5 as read, while pinAvail reads 2.5 dBm and becomes 10^0.25, about
    // 1.778.
    const double expected = order[i].fromDb ? std::pow(10.0, value / 10.0) : value;
    EXPECT_DOUBLE_EQ(order[i].get(p), expected) << what << " is value " << i;
  }
  // With six supplies the carrier is 35.5 and I3 is 38.5, so C/I3 is -3; I5 and I7 give -7 and
  // -11. The subtraction is in dB because these fields are not converted.
  EXPECT_EQ(p.cOverI3, carrier - i3);
  EXPECT_EQ(p.cOverI5, carrier - i5);
  EXPECT_EQ(p.cOverI7, carrier - i7);
  // Rebuilds the expected complex number from a magnitude slot and the slot after it, its angle:
  // "src2nd mag" is 50.5 at 51.5 degrees. This relies on the angle directly following its
  // magnitude in the order, and an unknown label yields zero.
  auto polarAt = [&](const char* magnitudeSlot) {
    for (std::size_t i = 0; i < order.size(); ++i) {
      if (std::strcmp(order[i].what, magnitudeSlot) == 0) {
        Complex c{};
        PolarToRect(double(i + 1) + 0.5, double(i + 2) + 0.5, &c);
        return c;
      }
    }
    return Complex{};
  };
  struct PairSlot {
    const char* what;
    Complex got;
  };
  // Element 1 holds the second harmonic and element 2 the third; element 0 is left out because the
  // line has no pair for it.
  const PairSlot pairs[] = {{"src2nd mag", p.sourceGamma[1]},
                            {"src3rd mag", p.sourceGamma[2]},
                            {"ld2nd mag", p.loadGamma[1]},
                            {"ld3rd mag", p.loadGamma[2]},
                            {"gammaIn mag", p.gammaIn}};
  for (const PairSlot& pair : pairs) {
    const Complex expected = polarAt(pair.what);
    EXPECT_EQ(pair.got.re, expected.re) << pair.what;
    EXPECT_EQ(pair.got.im, expected.im) << pair.what;
  }
}

TEST(DataLine, MeasFreqIsTakenBetweenEvmAndTransmissionPhase) {
  const Parsed header = Header("EVM_peak meas_freq trans_phase Ppk_dBm");
  // Ppk comes last to expose a shift: were meas_freq not read at this place, 2.25 would land in
  // transPhase and 45 in ppk. As it is, ppk gets 10 dBm, which is also 10 linear.
  const MeasuredPoint p = ParseWith(header, "1.5 2.25 45.0 10.0 ");
  EXPECT_EQ(p.evmPeak, 1.5);
  EXPECT_EQ(p.measFreq, 2.25);
  EXPECT_EQ(p.transPhase, 45.0);
  EXPECT_DOUBLE_EQ(p.ppk, 10.0);
}

}  // namespace
}  // namespace pullfile
