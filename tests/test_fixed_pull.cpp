// Fixed pull files end to end through ReadFixedPullFile and
// FreeFixedPullData: the six kinds, the header block variants, the gamma
// line forms, the data entries, the wave data and every failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/catalog.h"
#include "core/data_line.h"
#include "core/memory.h"
#include "pullfile/pullfile.h"
#include "support/fixture.h"

namespace pullfile {
namespace {

using test::FixturePath;
using test::LineEnds;
using test::TempFile;

// One read and its record, released when it goes.
struct PullRead {
  // Starts at -1, a value the tests never expect, so a record whose read never ran cannot pass for
  // success (0) or failure (1).
  int32_t result = -1;
  FixedPullData data{};
  std::string error;
  // Runs after failed reads too, so the reader has to leave a record that can be released on those
  // paths as well. Tests that release by hand count on a second release being harmless, because
  // this one still follows.
  ~PullRead() { FreeFixedPullData(&data); }
};

// Does the one real call to ReadFixedPullFile; the other helpers end here. The record lives on the
// heap behind a unique_ptr, so it is not copied on its way to the test and its points are released
// by one owner.
std::unique_ptr<PullRead> ReadPath(int32_t kind, const std::string& path) {
  auto read = std::make_unique<PullRead>();
  // The buffer starts with text in it, so a test that expects an empty error after a good read
  // proves that the reader writes the buffer on success too.
  char error[PULLFILE_ERROR_TEXT_SIZE] = "stale message";
  // Fills the record with non-zero bytes, the points pointer included. The reader must therefore
  // clear the record itself and must not treat the incoming pointers as something to release.
  // Without this fill the Cleared checks would pass even if the reader touched nothing.
  std::memset(static_cast<void*>(&read->data), 0x5A, sizeof read->data);
  read->result = ReadFixedPullFile(kind, path.c_str(), &read->data, error);
  read->error = error;
  return read;
}

// The TempFile ends with this function, so its path is gone when the result comes back. Tests that
// look for the path in the error text make their own TempFile and call ReadPath.
std::unique_ptr<PullRead> ReadText(int32_t kind, const std::string& text,
                                   LineEnds ends = LineEnds::CrLf) {
  TempFile file(text, ends);
  return ReadPath(kind, file.path());
}

// A fixture with its CR LF line ends or turned into LF ones.
std::unique_ptr<PullRead> ReadFixture(int32_t kind, const std::string& name, LineEnds ends) {
  // The CR LF case reads the stored fixture in place. The LF case goes through memory and a
  // temporary file, so both runs see the same lines and must give the same record.
  if (ends == LineEnds::CrLf) return ReadPath(kind, FixturePath("fixed_pull/" + name));
  std::string text = test::ReadWholeFile(FixturePath("fixed_pull/" + name));
  std::string lf;
  for (char c : text) {
    if (c != '\r') lf += c;
  }
  return ReadText(kind, lf, LineEnds::Lf);
}

// Replaces the first match only. In kBase "Load Pull" therefore means the title, and " 1.5 2.5 \n"
// the end of the first data line. A missing pattern is reported but does not stop the test, which
// then goes on with the text unchanged.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Looks at raw bytes, so padding, the tail of a text array behind its NUL and pointers count as
// well. A negative zero would fail, as its sign bit is set.
bool AllZero(const void* bytes, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  for (std::size_t i = 0; i < size; ++i) {
    if (p[i] != 0) return false;
  }
  return true;
}

// Stricter than comparing members: after the 0x5A fill, bytes between the members must be zero
// too, so the reader has to clear the record as one block.
bool Cleared(const FixedPullData& data) { return AllZero(&data, sizeof data); }

// A point the file did not supply: all zero but for lsna.realParam 1.0.
bool ClearedPoint(const MeasuredPoint& point) {
  // The memset matters although the object is value-initialised: memcmp below compares padding
  // bytes too, and these must be known to be zero on the expected side.
  MeasuredPoint expected{};
  std::memset(static_cast<void*>(&expected), 0, sizeof expected);
  expected.lsna.realParam = 1.0;
  return std::memcmp(&point, &expected, sizeof point) == 0;
}

// Compares to within a few units in the last place, which leaves room for the rounding of text
// conversion and polar conversion. A mismatch does not stop the test, so the caller's text in
// where has to say which case it was.
void ExpectPair(const Complex& c, double re, double im, const std::string& where) {
  EXPECT_DOUBLE_EQ(c.re, re) << where;
  EXPECT_DOUBLE_EQ(c.im, im) << where;
}

// The header block a test varies; two points on two data lines.
const std::string kBase =
    "Load Pull data file\n"
    "  label text\n"
    "Bias: mode 2 Vout=28.0 Iout=150 Vin=-2.5 Iin=0.1\n"
    "Date/time: 05/14/2011 10:00\n"
    "Frequency 2.140\n"
    "User params = 2\n"
    "User names: Vd Id\n"
    "User units: V mA\n"
    "positions: 2\n"
    "Source: 0.10 0.20 Load: 0.30 0.40 Load_2nd: 0.50 0.60\n"
    "Freq Pin_avail_dBm Pout_dBm\n"
    "0.35 -0.12 1.900 20.00 30.00 1.5 2.5 \n"
    "! comment between positions\n"
    "0.40 -0.11 2.000 21.00 32.00 3.5 4.5 \n";

// --- The six kinds ---------------------------------------------------------

struct KindCase {
  // Value passed to the reader and expected back in pullKind.
  int32_t kind;
  const char* title;
  // True when the pulled pair is stored in loadGamma, false when it is stored in sourceGamma.
  bool load;     // pulled side
  int harmonic;  // slot the data line's pair goes to
};

const KindCase kKinds[] = {
    {0, "Source Pull data file", false, 0},
    {1, "Load Pull data file", true, 0},
    {2, "2nd Harmonic Load Pull data file", true, 1},
    {3, "3rd Harmonic Load pull data file", true, 2},
    {4, "2nd Harmonic Source Pull data file", false, 1},
    {5, "3rd Harmonic Source pull data file", false, 2},
};

// Runs one text under six titles. The gamma line fills sourceGamma[0], loadGamma[0] and
// loadGamma[1]; the pair that opens each data line then lands in one slot chosen by the kind. For
// kind 2 that is loadGamma[1], so 0.50 0.60 is replaced by 0.35 -0.12 at the first point while
// loadGamma[0] keeps 0.30 0.40.
TEST(FixedPull, EveryKindWithBothLineEnds) {
  for (const KindCase& k : kKinds) {
    for (LineEnds ends : {LineEnds::CrLf, LineEnds::Lf}) {
      const std::string where = std::string(k.title) + (ends == LineEnds::Lf ? " (LF)" : "");
      const auto r = ReadText(k.kind, Replace(kBase, "Load Pull data file", k.title), ends);
      ASSERT_EQ(r->result, 0) << where << ": " << r->error;
      EXPECT_EQ(r->error, "") << where;
      EXPECT_EQ(r->data.pullKind, k.kind) << where;
      ASSERT_EQ(r->data.pointCount, 2) << where;
      // The first two numbers of the two data lines in kBase, in point order.
      const double pairs[2][2] = {{0.35, -0.12}, {0.40, -0.11}};
      for (int p = 0; p < 2; ++p) {
        const MeasuredPoint& point = r->data.points[p];
        const Complex* pulled = k.load ? point.loadGamma : point.sourceGamma;
        ExpectPair(pulled[k.harmonic], pairs[p][0], pairs[p][1], where);
        // The fixed coefficients of the gamma line stay where the pair
        // does not go.
        if (!(k.load && k.harmonic == 0)) ExpectPair(point.loadGamma[0], 0.30, 0.40, where);
        if (!(k.load && k.harmonic == 1)) ExpectPair(point.loadGamma[1], 0.50, 0.60, where);
        if (!(!k.load && k.harmonic == 0)) ExpectPair(point.sourceGamma[0], 0.10, 0.20, where);
        EXPECT_EQ(point.valid, 1) << where;
        // The counts are the same for the six kinds: they follow the gamma line, not the pulled
        // slot. Kind 5 writes sourceGamma[2] and still reports 1, kind 3 writes loadGamma[2] and
        // still reports 2.
        EXPECT_EQ(point.sourceGammaCount, 1) << where;
        EXPECT_EQ(point.loadGammaCount, 2) << where;
      }
      // Comes from the Freq column of the second data line and not from the header's Frequency
      // line, which holds 2.14.
      EXPECT_DOUBLE_EQ(r->data.points[1].freq, 2.0) << where;
      // Powers are given in dBm and stored as linear milliwatts: 32.00 dBm becomes 10^3.2, about
      // 1584.9.
      EXPECT_DOUBLE_EQ(r->data.points[1].pout, std::pow(10.0, 3.2)) << where;
      EXPECT_STREQ(r->data.label, "label text") << where;
      // The leading blank belongs to the expected text, since the date is taken from right behind
      // the colon and is not trimmed.
      EXPECT_STREQ(r->data.dateTime, " 05/14/2011 10:00") << where;
    }
  }
}

// The title is searched for the keyword of the requested kind without regard to case. Kind 1
// accepts a 2nd harmonic title because "Load Pull" occurs inside it, whereas kind 2 refuses a
// plain load pull title. The word "swept", before or after the keyword, makes the file a different
// type and refuses it.
TEST(FixedPull, TitleKeywords) {
  struct Case {
    int32_t kind;
    const char* title;
    bool accepted;
  };
  const Case cases[] = {
      {2, "Load Pull data file", false},
      {1, "2nd Harmonic Load Pull data file", true},
      {0, "2nd Harmonic Source Pull", true},
      {3, "3RD HARMONIC LOAD PULL", true},
      {1, "load pull", true},
      {1, "Swept Load Pull data file", false},
      {0, "Source Pull (swept)", false},
      {5, "3rd Harmonic Source pull SWEPT", false},
      {4, "2nd Harmonic Source Pul", false},
      {1, "", false},
  };
  for (const Case& c : cases) {
    const auto r = ReadText(c.kind, Replace(kBase, "Load Pull data file", c.title));
    EXPECT_EQ(r->result, c.accepted ? 0 : 1) << c.title << " as " << c.kind;
    if (!c.accepted) {
      // A refused title must leave no trace in the record, not even the pull kind.
      EXPECT_TRUE(Cleared(r->data)) << c.title;
    }
  }
}

// 65536 is 0x10000, whose low 16 bits are 0, a source pull; 65537 gives 1, a load pull. The record
// holds the reduced number and not the one passed in.
TEST(FixedPull, PullKindUsesTheLow16Bits) {
  const auto source = ReadText(65536, Replace(kBase, "Load Pull", "Source Pull"));
  EXPECT_EQ(source->result, 0) << source->error;
  EXPECT_EQ(source->data.pullKind, 0);
  const auto load = ReadText(65537, kBase);
  EXPECT_EQ(load->result, 0) << load->error;
  EXPECT_EQ(load->data.pullKind, 1);
}

// --- The whole record of three fixtures --------------------------------------

TEST(FixedPull, LoadPullFixtureFieldByField) {
  // Both line ends run through the same expectations, so a CR left at the end of a label, date or
  // last name would show up as a text mismatch.
  for (LineEnds ends : {LineEnds::CrLf, LineEnds::Lf}) {
    const auto r = ReadFixture(1, "load_pull.txt", ends);
    ASSERT_EQ(r->result, 0) << r->error;
    const FixedPullData& d = r->data;
    EXPECT_STREQ(d.label, "Device 42, 2.14 GHz load pull");
    EXPECT_STREQ(d.dateTime, " 05/14/2011 10:00");
    EXPECT_EQ(d.pullKind, 1);
    EXPECT_DOUBLE_EQ(d.frequency, 2.14);
    EXPECT_EQ(d.biasMode, 2);
    EXPECT_DOUBLE_EQ(d.biasVout, 28.0);
    EXPECT_DOUBLE_EQ(d.biasIout, 150.0);
    EXPECT_DOUBLE_EQ(d.biasVin, -2.5);
    EXPECT_DOUBLE_EQ(d.biasIin, 0.1);
    ASSERT_EQ(d.pointCount, 3);

    // Catalog image: the columns of the header, the derived power gain, and
    // the three user parameters.
    const std::vector<int> present = {0, 1, 2, 5, 6, 7, 8, 44, 45, 46, 66, 72};
    // Walks through the whole catalog and not just the listed entries, so a column marked by
    // mistake fails as surely as one that was missed.
    for (int i = 0; i < PULLFILE_NAMED_PARAMETERS; ++i) {
      const bool expected = std::find(present.begin(), present.end(), i) != present.end();
      EXPECT_EQ(d.catalog.entries[i].present, expected ? 1 : 0) << "entry " << i;
    }
    EXPECT_STREQ(d.catalog.entries[entry::kPout].name, "Pout");
    // The unit is the one of the file's column, although the values in the points are stored in
    // linear form.
    EXPECT_STREQ(d.catalog.entries[entry::kPout].unit, "dBm");
    // Entries the mapping leaves alone keep the zero bytes of the cleared
    // record.
    for (int i : {14, 48, 49, 53, 78, 87, 88, 97}) {
      EXPECT_TRUE(AllZero(&d.catalog.entries[i], sizeof(ParameterEntry))) << "entry " << i;
    }
    EXPECT_EQ(d.catalog.userCount, 3);
    const char* names[3] = {"Vd", "Id", "Pdc"};
    const char* units[3] = {"V", "mA", "W"};
    for (int k = 0; k < 3; ++k) {
      EXPECT_STREQ(d.catalog.userEntries[k].name, names[k]);
      EXPECT_STREQ(d.catalog.userEntries[k].unit, units[k]);
      EXPECT_EQ(d.catalog.userEntries[k].present, 1);
    }
    // The entries behind userCount must stay zero bytes, not merely be marked absent.
    for (int k = 3; k < PULLFILE_USER_PARAMETERS; ++k) {
      EXPECT_TRUE(AllZero(&d.catalog.userEntries[k], sizeof(ParameterEntry))) << k;
    }

    const MeasuredPoint& p = d.points[0];
    EXPECT_EQ(p.valid, 1);
    EXPECT_EQ(p.sourceGammaCount, 1);
    EXPECT_EQ(p.loadGammaCount, 2);
    ExpectPair(p.sourceGamma[0], 0.10, 0.20, "source");
    ExpectPair(p.loadGamma[0], 0.35, -0.12, "pulled");
    ExpectPair(p.loadGamma[1], 0.50, 0.60, "load 2nd");
    EXPECT_DOUBLE_EQ(p.freq, 2.14);
    // The powers and gains are linear and agree with each other: pout 1000 over pinAvail 100 is
    // the gt of 10, and pout over the pinDeliv of 10^1.95 is the gp of 10^1.05, about 11.22.
    EXPECT_DOUBLE_EQ(p.pinAvail, 100.0);
    EXPECT_DOUBLE_EQ(p.pinDeliv, std::pow(10.0, 1.95));
    EXPECT_DOUBLE_EQ(p.pout, 1000.0);
    EXPECT_DOUBLE_EQ(p.gt, 10.0);
    EXPECT_DOUBLE_EQ(p.gp, std::pow(10.0, 1.05));
    EXPECT_DOUBLE_EQ(p.vSupply[0], 28.0);
    EXPECT_DOUBLE_EQ(p.iSupply[0], 100.0);
    EXPECT_DOUBLE_EQ(p.eff, 32.14);
    EXPECT_DOUBLE_EQ(p.transPhase, 12.5);
    Complex gammaIn{};
    // The expected value goes through the library's own PolarToRect, so this checks that the right
    // magnitude and phase reach gammaIn, not the conversion itself.
    PolarToRect(0.5, 30.0, &gammaIn);
    ExpectPair(p.gammaIn, gammaIn.re, gammaIn.im, "gammaIn");
    EXPECT_DOUBLE_EQ(p.user[0], 28.1);
    EXPECT_DOUBLE_EQ(p.user[1], 101.5);
    EXPECT_DOUBLE_EQ(p.user[2], 3.2);
    // A user slot without a catalog entry stays at exactly 0, hence the exact comparison.
    EXPECT_EQ(p.user[3], 0.0);
    // In a supplied point these two read kNoDb when the file has no figure for them. That differs
    // from a point the file did not supply, which ClearedPoint expects to be zero bytes there.
    EXPECT_EQ(p.cOverI3, kNoDb);
    EXPECT_EQ(p.reflDb, kNoDb);
    // The neutral value 1.0 also holds when a file carries no wave data.
    EXPECT_EQ(p.lsna.realParam, 1.0);
    EXPECT_EQ(p.lsna.waves, nullptr);

    const MeasuredPoint& last = d.points[2];
    EXPECT_EQ(last.valid, 1);
    ExpectPair(last.loadGamma[0], 0.45, -0.10, "pulled, last");
    // This pair is given once, in the header block. Finding it in the last point shows that the
    // fixed coefficients are carried to the later points and not just to the first.
    ExpectPair(last.loadGamma[1], 0.50, 0.60, "load 2nd, last");
    ExpectPair(last.sourceGamma[0], 0.10, 0.20, "source, last");
    EXPECT_EQ(last.loadGammaCount, 2);
    EXPECT_DOUBLE_EQ(last.pout, std::pow(10.0, 3.2));
    EXPECT_DOUBLE_EQ(last.user[2], 4.4);
  }
}

TEST(FixedPull, GammaDutPointLinesWithThreeHarmonics) {
  for (LineEnds ends : {LineEnds::CrLf, LineEnds::Lf}) {
    const auto r = ReadFixture(1, "load_pull_dut.txt", ends);
    ASSERT_EQ(r->result, 0) << r->error;
    const FixedPullData& d = r->data;
    EXPECT_EQ(d.biasMode, -1);  // no bias line: the third line is the date line
    // Without a bias line the four bias values stay 0, while the mode is -1, so "no mode given"
    // cannot be mistaken for a mode 0.
    EXPECT_EQ(d.biasVout, 0.0);
    EXPECT_STREQ(d.dateTime, " 06/01/2012 14:30");
    EXPECT_DOUBLE_EQ(d.frequency, 1.8);
    EXPECT_EQ(d.catalog.userCount, 0);
    ASSERT_EQ(d.pointCount, 2);
    // Real and imaginary parts in turn: harmonic j of a point sits at 2j and 2j+1, so point 1 has
    // 0.35 and 0.45 for its 2nd harmonic (j = 1).
    const double gammas[2][6] = {{0.1, 0.2, 0.3, 0.4, 0.5, 0.6},
                                 {0.15, 0.25, 0.35, 0.45, 0.55, 0.65}};
    for (int k = 0; k < 2; ++k) {
      const MeasuredPoint& p = d.points[k];
      EXPECT_EQ(p.valid, 1);
      EXPECT_EQ(p.loadGammaCount, 3) << k;
      EXPECT_EQ(p.sourceGammaCount, 1) << k;
      for (int j = 0; j < 3; ++j) {
        ExpectPair(p.loadGamma[j], gammas[k][2 * j], gammas[k][2 * j + 1],
                   "point " + std::to_string(k) + " harmonic " + std::to_string(j));
      }
      ExpectPair(p.sourceGamma[0], 0.10, 0.20, "fixed source");
      // The data line is parsed from its first character.
      EXPECT_DOUBLE_EQ(p.freq, 1.8);
      // Point 0 is 30 dBm and point 1 is 31 dBm: one dB more adds 0.1 to the exponent.
      EXPECT_DOUBLE_EQ(p.pout, std::pow(10.0, 3.0 + 0.1 * k));
      EXPECT_EQ(p.lsna.realParam, 1.0);  // "pairs = 0": no wave data
      EXPECT_EQ(p.lsna.pairCount, 0);
      EXPECT_EQ(p.lsna.waves, nullptr);
    }
  }
}

TEST(FixedPull, SourcePullWithWaveDataAndHarmonicColumns) {
  for (LineEnds ends : {LineEnds::CrLf, LineEnds::Lf}) {
    const auto r = ReadFixture(0, "source_pull_waves.txt", ends);
    ASSERT_EQ(r->result, 0) << r->error;
    const FixedPullData& d = r->data;
    EXPECT_EQ(d.biasMode, 1);
    EXPECT_EQ(d.catalog.userCount, 1);  // 'User 1'
    EXPECT_STREQ(d.catalog.userEntries[0].name, "Tcase");
    EXPECT_STREQ(d.catalog.userEntries[0].unit, "degC");
    ASSERT_EQ(d.pointCount, 2);
    for (int k = 0; k < 2; ++k) {
      const MeasuredPoint& p = d.points[k];
      // One source coefficient on the gamma line and a 3rd harmonic
      // magnitude column: three coefficients, on every point.
      EXPECT_EQ(p.sourceGammaCount, 3) << k;
      EXPECT_EQ(p.loadGammaCount, 1) << k;
      ExpectPair(p.sourceGamma[0], 0.11 + 0.01 * k, 0.21 + 0.01 * k, "pulled");
      Complex third{};
      // Magnitude and angle differ per point, 0.5 at 45 and then 0.6 at 90, so a value merely
      // copied over from the first point would be noticed.
      PolarToRect(0.5 + 0.1 * k, 45.0 * (k + 1), &third);
      ExpectPair(p.sourceGamma[2], third.re, third.im, "3rd harmonic from its columns");
      EXPECT_DOUBLE_EQ(p.user[0], 25.0 + k);
      const LsnaData& l = p.lsna;
      EXPECT_DOUBLE_EQ(l.frequency, 0.9);
      EXPECT_DOUBLE_EQ(l.realParam, 1.5);
      // The three counts give the extents walked below: one pair makes two waves, harmonicCount 1
      // gives the indexes 0 and 1, and sidebandCount 1 gives 2 * 1 + 1 = 3 lines.
      EXPECT_EQ(l.pairCount, 1);
      EXPECT_EQ(l.harmonicCount, 1);
      EXPECT_EQ(l.sidebandCount, 1);
      // Has to stop the test on failure, since the loops below read through this pointer.
      ASSERT_NE(l.waves, nullptr);
      // Index 1 is the centre line, 0 the lower and 2 the upper sideband.
      const int lineOfIndex[3] = {1, 0, 2};
      for (int w = 0; w < 2; ++w) {
        for (int h = 0; h < 2; ++h) {
          for (int i = 0; i < 3; ++i) {
            // Encodes the position in the number itself. Point 1, wave 1, harmonic 1, index 2 must
            // read 1112.25 and -1112.25, so a swapped index or a shifted section shows in the
            // value that comes out.
            const double v = k * 1000 + w * 100 + h * 10 + lineOfIndex[i] + 0.25;
            ExpectPair(l.waves[w][h][i], v, -v,
                       "point " + std::to_string(k) + " wave " + std::to_string(w));
          }
        }
      }
    }
  }
}

// --- Header block variants ---------------------------------------------------

TEST(FixedPull, LabelLine) {
  struct Case {
    std::string line;
    const char* label;
  };
  // Three characters more than the label can keep.
  const std::string seventyFive(75, 'L');
  const Case cases[] = {
      {"  label text", "label text"},
      {"xyabc", "abc"},
      {"ab", ""},
      {"a", ""},
      {"", ""},
      {"  a\rb", "a"},                  // a lone CR ends the label as well
      {std::string("!\0text", 6), ""},  // the text ends at the NUL
      {std::string("\0 text", 6), ""},
      {std::string("! ab\0cd", 7), "ab"},
  };
  // The label begins at the third character of the second line, and the two before it are dropped
  // whatever they are: "xyabc" gives "abc". Lines of two characters or fewer give an empty label
  // but still count as the label line, so the bias line behind them is found.
  for (const Case& c : cases) {
    // The cases with a NUL are built with an explicit length, so the NUL and the text after it
    // really reach the file.
    const auto r = ReadText(1, Replace(kBase, "  label text", c.line));
    ASSERT_EQ(r->result, 0) << c.line;
    EXPECT_STREQ(r->data.label, c.label) << c.line;
  }
  // The line has 77 characters; two are skipped, 75 are left and the first 72 are kept.
  const auto r = ReadText(1, Replace(kBase, "  label text", "  " + seventyFive));
  EXPECT_EQ(std::string(r->data.label), std::string(72, 'L'));
}

// The mode is read only when a blank follows the word: "mode 2" gives 2, "mode=2" and "mode:3"
// give -1. The four values need their "=", may have blanks after it and are found in either case.
// A value that is missing or is no number, such as "Iout=x", reads 0 and is not an error.
TEST(FixedPull, BiasLine) {
  struct Case {
    const char* line;
    int16_t mode;
    double vout, iout, vin, iin;
  };
  const Case cases[] = {
      {"Bias: mode 2 Vout=28.0 Iout=150 Vin=-2.5 Iin=0.1", 2, 28.0, 150.0, -2.5, 0.1},
      {"Bias: mode=2 Vout=28.0", -1, 28.0, 0.0, 0.0, 0.0},
      {"Bias: mode:3 Iin=2", -1, 0.0, 0.0, 0.0, 2.0},
      {"BIAS MODE 7 vin=1.5", 7, 0.0, 0.0, 1.5, 0.0},
      {"bias settings", -1, 0.0, 0.0, 0.0, 0.0},
      {"Bias: Vout= 12 Iout=x", -1, 12.0, 0.0, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    const auto r =
        ReadText(1, Replace(kBase, "Bias: mode 2 Vout=28.0 Iout=150 Vin=-2.5 Iin=0.1", c.line));
    ASSERT_EQ(r->result, 0) << c.line;
    EXPECT_EQ(r->data.biasMode, c.mode) << c.line;
    EXPECT_DOUBLE_EQ(r->data.biasVout, c.vout) << c.line;
    EXPECT_DOUBLE_EQ(r->data.biasIout, c.iout) << c.line;
    EXPECT_DOUBLE_EQ(r->data.biasVin, c.vin) << c.line;
    EXPECT_DOUBLE_EQ(r->data.biasIin, c.iin) << c.line;
    // Shows that the line was taken as the bias line, even for "bias settings" with no values in
    // it. Otherwise it would have been used up as the date line and the date would be empty.
    EXPECT_STREQ(r->data.dateTime, " 05/14/2011 10:00") << c.line;
  }
  // Without a bias line the third line is the date line.
  const auto r =
      ReadText(1, Replace(kBase, "Bias: mode 2 Vout=28.0 Iout=150 Vin=-2.5 Iin=0.1\n", ""));
  ASSERT_EQ(r->result, 0) << r->error;
  EXPECT_EQ(r->data.biasMode, -1);
  EXPECT_STREQ(r->data.dateTime, " 05/14/2011 10:00");
  EXPECT_DOUBLE_EQ(r->data.frequency, 2.14);
}

// Both lines are read by position: the text starts at index 10, behind the ten characters of
// "Date/time:" or of "Frequency" and one separator. "Freq=1.5" has 8 characters and so gives 0.
// The long date is cut to 35 characters, its leading blank included. Lines that start with "!"
// between the two are skipped.
TEST(FixedPull, DateAndFrequencyLines) {
  struct Case {
    const char* lines;  // in place of the date and frequency lines
    const char* date;
    double frequency;
  };
  const Case cases[] = {
      {"Date/time: 05/14/2011 10:00\nFrequency 2.140\n", " 05/14/2011 10:00", 2.14},
      {"Date/time:X1\n! a\n!\n! b\nFrequency 3.5\n", "X1", 3.5},
      {"Date/time\nFrequency 2.140\n", "", 2.14},     // line ends before the start
      {"no date here\nFrequency 2.140\n", "", 2.14},  // consumed all the same
      {"Date/time: 05/14\r10:00\nFrequency 2.140\n", " 05/14", 2.14},
      {"Date/time: 0123456789012345678901234567890123456789\nFrequency 1.0\n",
       " 0123456789012345678901234567890123", 1.0},
      {"Date/time: x\nFreq=1.5\n", " x", 0.0},  // shorter than 10 characters
      {"Date/time: x\nFrequency:   4.25 GHz\n", " x", 4.25},
  };
  for (const Case& c : cases) {
    const auto r =
        ReadText(1, Replace(kBase, "Date/time: 05/14/2011 10:00\nFrequency 2.140\n", c.lines));
    ASSERT_EQ(r->result, 0) << c.lines << r->error;
    EXPECT_STREQ(r->data.dateTime, c.date) << c.lines;
    EXPECT_DOUBLE_EQ(r->data.frequency, c.frequency) << c.lines;
  }
}

struct UserCase {
  const char* lines;  // in place of the three user lines
  // Expected userCount; names and units hold this many texts, and the entries after them are
  // expected to be empty.
  int16_t count;
  std::vector<std::string> names;
  std::vector<std::string> units;
  // 0 for the "Measured Parameters" form, where the names are counted but the entries are not
  // marked present, so no values are read for them.
  int16_t present;
};

// The count comes from "User params = n", from "User n" or, under "Measured Parameters", from the
// number of names. With no names line the entries are called User_1, User_2 and so on; with too
// few names the rest stay empty. Names and units are cut to 12 characters, and a negative or
// unreadable count gives 0.
TEST(FixedPull, UserParameterBlock) {
  const UserCase cases[] = {
      {"User params = 3\nUser names: Vd Id Pdc\nUser units: V mA W\n",
       3,
       {"Vd", "Id", "Pdc"},
       {"V", "mA", "W"},
       1},
      {"User params = 2\n", 2, {"User_1", "User_2"}, {"", ""}, 1},
      {"Measured Parameters\nUser names: a b c\n", 3, {"a", "b", "c"}, {"", "", ""}, 0},
      {"User 3\nUser units: V\n", 3, {"User_1", "User_2", "User_3"}, {"V", "", ""}, 1},
      {"User params = 3\nUser names: only\n", 3, {"only", "", ""}, {"", "", ""}, 1},
      {"User params = 1\nUser names: AVeryLongName13 x\nUser units: Milliamperes_x\n",
       1,
       {"AVeryLongNam"},
       {"Milliampere"
        "s"},
       1},
      {"User params = -2\n", 0, {}, {}, 0},
      {"User params 4\n", 0, {}, {}, 0},  // no "=": nothing to convert
      {"", 0, {}, {}, 0},
  };
  for (const UserCase& c : cases) {
    // The outer replacement adds a third user value, 3.5, to the first data line, so the cases
    // with a count of 3 find a number for each user entry.
    const std::string text =
        Replace(Replace(kBase, "User params = 2\nUser names: Vd Id\nUser units: V mA\n", c.lines),
                " 1.5 2.5 \n", " 1.5 2.5 3.5 \n");
    const auto r = ReadText(1, text);
    ASSERT_EQ(r->result, 0) << c.lines << r->error;
    const ParameterCatalog& cat = r->data.catalog;
    EXPECT_EQ(cat.userCount, c.count) << c.lines;
    for (int k = 0; k < PULLFILE_USER_PARAMETERS; ++k) {
      const ParameterEntry& e = cat.userEntries[k];
      const bool counted = k < int(c.names.size());
      EXPECT_STREQ(e.name, counted ? c.names[k].c_str() : "") << c.lines << " user " << k;
      EXPECT_STREQ(e.unit, counted ? c.units[k].c_str() : "") << c.lines << " user " << k;
      EXPECT_EQ(e.present, counted ? c.present : 0) << c.lines << " user " << k;
    }
    // Present user entries take their values after the measured ones.
    const MeasuredPoint& p = r->data.points[0];
    // Checks that the values follow the catalog: when the entries are not marked present, 1.5
    // still stands in the data line but must not reach user[0].
    if (c.present == 1 && c.count >= 1) {
      EXPECT_DOUBLE_EQ(p.user[0], 1.5) << c.lines;
      if (c.count >= 2) {
        EXPECT_DOUBLE_EQ(p.user[1], 2.5) << c.lines;
      }
    } else {
      EXPECT_EQ(p.user[0], 0.0) << c.lines;
    }
  }
}

TEST(FixedPull, TwentyFiveUsersFitTwentySixAreRefused) {
  const std::string block = "User params = 2\nUser names: Vd Id\nUser units: V mA\n";
  std::string names = "User names:";
  // Makes u0 to u24, so the last of the 25 names sits at index 24.
  for (int i = 0; i < 25; ++i) names += " u" + std::to_string(i);
  const auto fits = ReadText(1, Replace(kBase, block, "User params = 25\n" + names + "\n"));
  ASSERT_EQ(fits->result, 0) << fits->error;
  EXPECT_EQ(fits->data.catalog.userCount, 25);
  EXPECT_STREQ(fits->data.catalog.userEntries[24].name, "u24");

  // Reaches past the limit in three ways: a count of 26, the short form with a far larger number,
  // and 26 names counted from the line itself, where u25 is the 26th.
  const std::string refused[] = {
      "User params = 26\n",
      "User 300\n",
      "Measured Parameters\n" + names + " u25\n",
  };
  for (const std::string& lines : refused) {
    TempFile file(Replace(kBase, block, lines));
    const auto r = ReadPath(1, file.path());
    EXPECT_EQ(r->result, 1) << lines;
    EXPECT_NE(r->error.find(file.path()), std::string::npos) << r->error;
    EXPECT_EQ(r->data.points, nullptr) << lines;
    EXPECT_EQ(r->data.pointCount, 0) << lines;
    // A failed read must not leave a count larger than the entry array, or a caller that loops up
    // to userCount would run past its end.
    EXPECT_LE(r->data.catalog.userCount, 25) << lines;
  }
}

// --- Gamma lines -------------------------------------------------------------

struct GammaCase {
  const char* line;
  // The highest harmonic named on the line for each side, not the number of pairs: Source and
  // Source_10th alone give 10.
  int16_t sourceCount, loadCount;
  std::vector<std::pair<int, Complex>> source, load;  // index and value
};

// Covers the two spellings, "Name: re im" and, behind Gamma_dut, "Name (re im)", with blanks or
// commas between the items. The suffix selects the slot: Load_3rd goes to index 2 and raises the
// load count to 3, although the two slots below it were not given.
TEST(FixedPull, GammaLineForms) {
  const GammaCase cases[] = {
      {"Source: 0.10 0.20 Load: 0.30 0.40 Load_2nd: 0.50 0.60",
       1,
       2,
       {{0, {0.10, 0.20}}},
       {{0, {0.30, 0.40}}, {1, {0.50, 0.60}}}},
      {"Gamma_dut Source (0.10 0.20) Load (0.30 0.40) Load_2nd (0.50 0.60)",
       1,
       2,
       {{0, {0.10, 0.20}}},
       {{0, {0.30, 0.40}}, {1, {0.50, 0.60}}}},
      {"Gamma_dut,Source,(0.1 0.2),Source_10th (0.9 1.0)",
       10,
       0,
       {{0, {0.1, 0.2}}, {9, {0.9, 1.0}}},
       {}},
      {"Gamma_dut Load_3rd (0.7 0.8)", 0, 3, {}, {{2, {0.7, 0.8}}}},
      {"Gamma_dut Load", 0, 1, {}, {}},               // no "(": count only
      {"Gamma_dut Source: (0.1 0.2)", 0, 0, {}, {}},  // "Source:" is no token "Source"
      {"source: 0.1 0.2 LOAD_5TH: 0.3 0.4", 1, 5, {{0, {0.1, 0.2}}}, {{4, {0.3, 0.4}}}},
      {"Load_2nd: 0.5 0.6", 0, 2, {}, {{1, {0.5, 0.6}}}},
      {"nothing here", 0, 0, {}, {}},
  };
  for (const GammaCase& c : cases) {
    // A source pull file: the pulled pair goes to sourceGamma[0], whose
    // count starts at 1 (no "harmonics:" line).
    std::string text = Replace(kBase, "Load Pull", "Source Pull");
    text = Replace(text, "Source: 0.10 0.20 Load: 0.30 0.40 Load_2nd: 0.50 0.60", c.line);
    const auto r = ReadText(0, text);
    ASSERT_EQ(r->result, 0) << c.line << r->error;
    // Uses the second point, so the pairs are checked after they have been carried over from the
    // first one.
    const MeasuredPoint& p = r->data.points[1];
    // A source pull file supplies a fundamental source coefficient in its data lines, so the count
    // is 1 even when the gamma line names no source.
    EXPECT_EQ(p.sourceGammaCount, c.sourceCount == 0 ? 1 : c.sourceCount) << c.line;
    EXPECT_EQ(p.loadGammaCount, c.loadCount) << c.line;
    for (const auto& [index, value] : c.source) {
      if (index == 0) continue;  // the pulled slot
      ExpectPair(p.sourceGamma[index], value.re, value.im, c.line);
    }
    for (const auto& [index, value] : c.load)
      ExpectPair(p.loadGamma[index], value.re, value.im, c.line);
    // The pulled pair of the second data line replaces whatever the gamma line put in slot 0.
    ExpectPair(p.sourceGamma[0], 0.40, -0.11, c.line);
  }
}

// A 2nd or 3rd harmonic magnitude column raises a count of 1 to 2 or 3, because its coefficient
// then fills that slot. A count that is already 2 is left as it is, even by a 3rd harmonic column.
TEST(FixedPull, HarmonicColumnsRaiseAFundamentalOnlyCount) {
  struct Case {
    const char* columns;
    int16_t sourceCount, loadCount;
  };
  const Case cases[] = {
      {"Freq Pin_avail_dBm Pout_dBm", 1, 2},
      {"Freq Pin_avail_dBm Pout_dBm Gamma_s_3rd_mag", 3, 2},
      {"Freq Pin_avail_dBm Pout_dBm Gamma_s_2nd_mag", 2, 2},
      {"Freq Pin_avail_dBm Pout_dBm Gamma_s_2nd_mag Gamma_s_3rd_mag", 3, 2},
      // The load count is 2 from the gamma line, so its columns change it not.
      {"Freq Pin_avail_dBm Pout_dBm Gamma_ld_3rd_mag", 1, 2},
  };
  for (const Case& c : cases) {
    // The data lines are not extended, so an added column takes a number meant for a user value.
    // Only the counts are checked here for that reason.
    const auto r = ReadText(1, Replace(kBase, "Freq Pin_avail_dBm Pout_dBm", c.columns));
    ASSERT_EQ(r->result, 0) << c.columns;
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(r->data.points[k].sourceGammaCount, c.sourceCount) << c.columns << k;
      EXPECT_EQ(r->data.points[k].loadGammaCount, c.loadCount) << c.columns << k;
    }
  }
  const std::string oneLoad =
      Replace(kBase, "Source: 0.10 0.20 Load: 0.30 0.40 Load_2nd: 0.50 0.60", "Load: 0.3 0.4");
  const auto r = ReadText(1, Replace(oneLoad, "Freq Pin_avail_dBm Pout_dBm",
                                     "Freq Pin_avail_dBm Pout_dBm Gamma_ld_2nd_mag"));
  ASSERT_EQ(r->result, 0);
  EXPECT_EQ(r->data.points[1].loadGammaCount, 2);
  // The gamma line names no source and no source column was added, so the count stays at 0.
  EXPECT_EQ(r->data.points[1].sourceGammaCount, 0);
}

TEST(FixedPull, HarmonicCountLine) {
  const std::string gammaLine = "Source: 0.10 0.20 Load: 0.30 0.40 Load_2nd: 0.50 0.60\n";
  // Here each point takes two lines: the pulled pairs stand on the Gamma_dut line, and the data
  // line starts straight with the frequency.
  const std::string dut =
      "Freq Pin_avail_dBm Pout_dBm\n"
      "Gamma_dut: 0.11 0.21 0.31 0.41 \n1.900 20.00 30.00 \n"
      "Gamma_dut: 0.12 0.22\t0.32\t0.42\n2.000 21.00 32.00 \n";
  // Keeps the header block of kBase up to the column header, puts the new points behind it, and
  // sets the harmonics line just before the gamma line.
  const std::string text = Replace(kBase.substr(0, kBase.find("Freq Pin")) + dut, gammaLine,
                                   "harmonics: 2\n" + gammaLine);
  const auto r = ReadText(1, text);
  ASSERT_EQ(r->result, 0) << r->error;
  // The gamma line's highest load harmonic is the 2nd: count 2 either way.
  EXPECT_EQ(r->data.points[0].loadGammaCount, 2);
  ExpectPair(r->data.points[0].loadGamma[0], 0.11, 0.21, "first pair");
  ExpectPair(r->data.points[0].loadGamma[1], 0.31, 0.41, "second pair");
  // A tab loses the cursor before the second pair: it keeps the value
  // copied from the first point.
  ExpectPair(r->data.points[1].loadGamma[0], 0.12, 0.22, "first pair, point 1");
  ExpectPair(r->data.points[1].loadGamma[1], 0.31, 0.41, "second pair, point 1");
  EXPECT_DOUBLE_EQ(r->data.points[1].freq, 2.0);

  // Ten is the most a side can hold, matching Source_10th at index 9. Eleven is refused as an
  // error and not cut down to ten.
  const auto fits = ReadText(1, Replace(kBase, gammaLine, "harmonics: 10\n" + gammaLine));
  EXPECT_EQ(fits->result, 0) << fits->error;
  TempFile eleven(Replace(kBase, gammaLine, "harmonics: 11\n" + gammaLine));
  const auto refused = ReadPath(1, eleven.path());
  EXPECT_EQ(refused->result, 1);
  EXPECT_NE(refused->error.find(eleven.path()), std::string::npos) << refused->error;
  EXPECT_EQ(refused->data.points, nullptr);
  EXPECT_EQ(refused->data.pointCount, 0);
}

// --- Data entries --------------------------------------------------------------

TEST(FixedPull, MeasFreqColumnKeepsTheLaterValuesInStep) {
  // The column header and both data lines change together. The first line then reads as Freq
  // 1.900, EVM_rms 3.50, meas_freq 2.25, trans_phase 45.00 and the user values 1.5 and 2.5.
  const std::string text = Replace(
      Replace(Replace(kBase, "Freq Pin_avail_dBm Pout_dBm", "Freq EVM_rms meas_freq trans_phase"),
              "1.900 20.00 30.00 ", "1.900 3.50 2.25 45.00 "),
      "2.000 21.00 32.00 ", "2.000 3.60 2.26 46.00 ");
  const auto r = ReadText(1, text);
  ASSERT_EQ(r->result, 0) << r->error;
  EXPECT_EQ(r->data.catalog.entries[entry::kMeasFreq].present, 1);
  const MeasuredPoint& p = r->data.points[0];
  EXPECT_DOUBLE_EQ(p.evmRms, 3.5);
  EXPECT_DOUBLE_EQ(p.measFreq, 2.25);
  // If meas_freq were marked but its number not consumed, this would read 2.25 and the first user
  // value 45.
  EXPECT_DOUBLE_EQ(p.transPhase, 45.0);
  EXPECT_DOUBLE_EQ(p.user[0], 1.5);
  EXPECT_DOUBLE_EQ(r->data.points[1].measFreq, 2.26);
}

// Reading the pair and finding where the columns start are separate steps. With a tab between the
// two numbers the pair is still right, but no column value is read and freq stays 0. The point
// counts as valid all the same, and so does one whose line ends before all its columns have a
// value.
TEST(FixedPull, PulledPairAndCursor) {
  struct Case {
    const char* line;
    double re, im, freq;
  };
  const Case cases[] = {
      {"0.35 -0.12 1.900 20.50 30.00 ", 0.35, -0.12, 1.9},
      {"0.35 -0.12 1.900 ", 0.35, -0.12, 1.9},
      {"35 -0.12 1.900 20.50 30.00 ", 35.0, -0.12, 20.5},  // no point: one value skipped
      {"0.35\t-0.12 1.900 ", 0.35, -0.12, 0.0},            // cursor lost: nothing read
  };
  for (const Case& c : cases) {
    const auto r = ReadText(1, Replace(kBase, "0.35 -0.12 1.900 20.00 30.00 1.5 2.5 ", c.line));
    ASSERT_EQ(r->result, 0) << c.line;
    const MeasuredPoint& p = r->data.points[0];
    ExpectPair(p.loadGamma[0], c.re, c.im, c.line);
    EXPECT_DOUBLE_EQ(p.freq, c.freq) << c.line;
    EXPECT_EQ(p.valid, 1) << c.line;
  }
  // In a 2nd harmonic load pull the same pair goes to loadGamma[1].
  const auto r = ReadText(2, Replace(kBase, "Load Pull", "2nd Harmonic Load Pull"));
  ExpectPair(r->data.points[0].loadGamma[1], 0.35, -0.12, "2nd harmonic slot");
  ExpectPair(r->data.points[0].loadGamma[0], 0.30, 0.40, "fundamental kept");
}

TEST(FixedPull, ZeroPositions) {
  const std::string text = Replace(kBase, "positions: 2", "positions: 0");
  // The harmonics line and the gamma line would normally be stored in the first point. With no
  // points there is nowhere to put them, and reading them must still work.
  const auto r = ReadText(1, Replace(text, "Source: 0.10", "harmonics: 3\nSource: 0.10"));
  ASSERT_EQ(r->result, 0) << r->error;
  EXPECT_EQ(r->data.pointCount, 0);
  EXPECT_EQ(r->data.points, nullptr);
  // The gamma and header lines were still consumed: the header marks its
  // columns.
  EXPECT_EQ(r->data.catalog.entries[entry::kPout].present, 1);
  EXPECT_EQ(r->data.catalog.userCount, 2);
  // Releasing a record without points is a success too.
  EXPECT_EQ(FreeFixedPullData(&r->data), 0);
}

// Up to about 1 MiB of points is granted whatever the file's size: a cut
// file keeps the points it supplies and the others stay cleared.
TEST(FixedPull, PositionsBeyondTheLinesButWithinTheFloor) {
  // The largest whole number of points that fits the allowance; the division rounds down, so the
  // request never exceeds kSlack.
  const int granted = int(AllocationBudget::kSlack / sizeof(MeasuredPoint));
  const int sizes[] = {800, granted};
  for (int positions : sizes) {
    // The file still has just two data lines, so the points from index 2 on are not supplied.
    const auto r =
        ReadText(1, Replace(kBase, "positions: 2", "positions: " + std::to_string(positions)));
    ASSERT_EQ(r->result, 0) << positions << ": " << r->error;
    EXPECT_EQ(r->data.pointCount, positions);
    EXPECT_EQ(r->data.points[1].valid, 1);
    EXPECT_EQ(r->data.points[2].valid, 0);
    // Reads the last point of the array, so the memory must have been both granted in full and
    // cleared to its end.
    EXPECT_EQ(r->data.points[positions - 1].valid, 0);
    EXPECT_EQ(FreeFixedPullData(&r->data), 0);
  }
}

TEST(FixedPull, EndOfFileInTheDataEntries) {
  struct Case {
    const char* name;
    std::string text;
    // Number of points at the front of the array that must come out valid. A Gamma_dut line counts
    // for nothing without the data line behind it.
    int supplied;
  };
  // Everything up to and including the column header, without any data entry.
  const std::string head = kBase.substr(0, kBase.find("0.35 -0.12"));
  const std::string threePositions = Replace(head, "positions: 2", "positions: 3");
  const Case cases[] = {
      {"no data line at all", threePositions, 0},
      {"comments only", threePositions + "! one\n! two\n", 0},
      {"one of three", threePositions + "0.35 -0.12 1.900 20.00 30.00 1.5 2.5 \n! end\n", 1},
      {"last line without line end", threePositions + "0.35 -0.12 1.900 20.00 30.00 1.5 2.5 ", 1},
      {"Gamma_dut line without its data line",
       threePositions + "0.35 -0.12 1.900 20.00 30.00 1.5 2.5 \nGamma_dut: 0.5 0.5 \n", 1},
      {"waves announced",
       Replace(threePositions, "positions:",
               "LSNA data: pairs = 1 harmonics = 0 sidebands = 0 "
               "scale = 2.0\npositions:") +
           "0.35 -0.12 1.900 20.00 30.00 1.5 2.5 \n",
       1},
  };
  for (const Case& c : cases) {
    const auto r = ReadText(1, c.text);
    ASSERT_EQ(r->result, 0) << c.name << ": " << r->error;
    EXPECT_EQ(r->error, "") << c.name;
    ASSERT_EQ(r->data.pointCount, 3) << c.name;
    for (int k = 0; k < 3; ++k) {
      const MeasuredPoint& p = r->data.points[k];
      EXPECT_EQ(p.valid, k < c.supplied ? 1 : 0) << c.name << " point " << k;
      if (k >= c.supplied) {
        EXPECT_EQ(p.lsna.realParam, 1.0) << c.name << " point " << k;
        EXPECT_EQ(p.lsna.waves, nullptr) << c.name << " point " << k;
        EXPECT_EQ(p.freq, 0.0) << c.name << " point " << k;
        // The stale last line is not taken as this point's data.
        if (k > 0) {
          EXPECT_TRUE(ClearedPoint(p)) << c.name << " point " << k;
        }
      }
    }
    if (c.supplied > 0) {
      EXPECT_DOUBLE_EQ(r->data.points[0].freq, 1.9) << c.name;
    }
    // The supplied point's waves, whose sections the file lacks, read 0.
    const LsnaData& waves = r->data.points[0].lsna;
    if (waves.pairCount > 0) {
      // realParam takes the scale of the LSNA line, 2.0 here and not the default 1.0.
      EXPECT_EQ(waves.realParam, 2.0) << c.name;
      ASSERT_NE(waves.waves, nullptr) << c.name;
      // With no harmonics and no sidebands each wave is a single coefficient, so [1][0][0] is the
      // second and last one.
      ExpectPair(waves.waves[1][0][0], 0.0, 0.0, c.name);
    }
  }
}

TEST(FixedPull, FirstPointKeepsTheFixedGammasWhenTheFileEndsInItsEntry) {
  // Whether the file ends in the comments before the first entry or after
  // its "Gamma_dut:" line, the first point is not valid and still holds the
  // fixed tuner setting of the gamma line.
  const std::string head = kBase.substr(0, kBase.find("0.35 -0.12"));
  for (const std::string& tail :
       {std::string("! only a comment\n"), std::string("Gamma_dut: 0.9 0.9 \n")}) {
    // In the second case the pair 0.9 0.9 must not show up: a Gamma_dut line takes effect only
    // once its data line has been read.
    const auto r = ReadText(1, head + tail);
    ASSERT_EQ(r->result, 0) << tail << r->error;
    const MeasuredPoint& p = r->data.points[0];
    EXPECT_EQ(p.valid, 0) << tail;
    EXPECT_EQ(p.loadGammaCount, 2) << tail;
    ExpectPair(p.loadGamma[0], 0.30, 0.40, tail);
    ExpectPair(p.loadGamma[1], 0.50, 0.60, tail);
    EXPECT_EQ(p.lsna.realParam, 1.0) << tail;
    EXPECT_TRUE(ClearedPoint(r->data.points[1])) << tail;
  }
}

// --- Failures ------------------------------------------------------------------

TEST(FixedPull, FailureMessages) {
  struct Case {
    const char* name;
    int32_t kind;
    std::string text;     // file content; empty name below means no file
    std::string message;  // "%s" stands for the path
  };
  const std::string longUsers = Replace(kBase, "User params = 2", "User params = 26");
  // The number in the memory messages is the pull kind, not a count of points, hence 4 and 1
  // below. Kind 65535 is reduced to 16 signed bits and reported as -1. A negative number of
  // positions is reported as lack of memory and not as a format error.
  const Case cases[] = {
      {"kind 6", 6, kBase, "Error pull tuner <6>"},
      {"kind -1", -1, kBase, "Error pull tuner <-1>"},
      {"kind 65535", 65535, kBase, "Error pull tuner <-1>"},
      {"title without keyword", 1, Replace(kBase, "Load Pull", "Noise figure"),
       "File <%s> is not a Load Pull data file"},
      {"Swept title", 0, Replace(kBase, "Load Pull", "Swept Source Pull"),
       "File <%s> is not a Source Pull data file"},
      {"empty file", 3, "", "File <%s> is not a 3rd Harmonic Load pull data file"},
      {"negative positions", 4,
       Replace(Replace(kBase, "positions: 2", "positions: -3"), "Load Pull",
               "2nd Harmonic Source Pull"),
       "Not enough memory for 4 data"},
      {"no positions keyword", 1, Replace(kBase, "positions: 2", "points: 2"),
       "Error reading Load Pull data file <%s>: no \"positions:\" line"},
      // One label line as long as five lines: the lines the header needs
      // come from it, the positions line among them.
      {"a label of 5000 characters", 1, "Load Pull data file\n" + std::string(5000, 'x') + "\n",
       "Error reading Load Pull data file <%s>: no \"positions:\" line"},
      // Points far beyond what a file of a few hundred bytes could hold
      // (each takes a line) are refused before the 39 MB they would take.
      {"positions far beyond the file", 1, Replace(kBase, "positions: 2", "positions: 32767"),
       "Not enough memory for 1 data"},
  };
  for (const Case& c : cases) {
    TempFile file(c.text);
    const auto r = ReadPath(c.kind, file.path());
    EXPECT_EQ(r->result, 1) << c.name;
    // The path of the temporary file is known only now, so it is put into the expected message for
    // each case and the whole text is compared.
    const std::string expected = test::WithPath(c.message, file.path());
    EXPECT_EQ(r->error, expected) << c.name;
    EXPECT_EQ(r->data.points, nullptr) << c.name;
    EXPECT_EQ(r->data.pointCount, 0) << c.name;
  }
  const auto empty = ReadPath(1, "");
  EXPECT_EQ(empty->result, 1);
  EXPECT_EQ(empty->error, "Filename not specified");
  EXPECT_TRUE(Cleared(empty->data));
  // A file that cannot be opened gives the plain reading message, with the title text of its kind
  // and the path but without further detail.
  const auto missing = ReadPath(5, "/nonexistent/dir/pull.txt");
  EXPECT_EQ(missing->result, 1);
  EXPECT_EQ(missing->error,
            "Error reading 3rd Harmonic Source pull data file </nonexistent/dir/pull.txt>");
  EXPECT_TRUE(Cleared(missing->data));
  // The pull kind is checked before the path.
  EXPECT_EQ(ReadPath(9, "")->error, "Error pull tuner <9>");
}

TEST(FixedPull, FailuresBeforeTheHeaderFieldsLeaveTheRecordCleared) {
  // An empty file and a swept title both fail at the first line, before any header field is
  // stored. Together with the fill in ReadPath this proves that the record is cleared first.
  for (const std::string& text : {std::string(), Replace(kBase, "Load Pull", "Swept Load Pull")}) {
    const auto r = ReadText(1, text);
    EXPECT_EQ(r->result, 1);
    EXPECT_TRUE(Cleared(r->data));
  }
  const auto tuner = ReadText(7, kBase);
  EXPECT_TRUE(Cleared(tuner->data));
}

TEST(FixedPull, FileEndingBeforeTheColumnHeaderFails) {
  // Cut the file after every line up to the column header: each read fails
  // with a message that names the file and holds no points.
  std::vector<std::string> lines;
  // Splits kBase into lines that keep their newline. Because kBase ends with one, find succeeds in
  // each round and the loop ends exactly at the end of the text.
  for (std::size_t at = 0, next; at < kBase.size(); at = next + 1) {
    next = kBase.find('\n', at);
    lines.push_back(kBase.substr(at, next - at + 1));
  }
  std::size_t header = 0;
  while (lines[header].rfind("Freq Pin", 0) != 0) ++header;
  std::string text;
  // Grows the file by one line per round, from the title alone up to the gamma line. The column
  // header at index header is never written.
  for (std::size_t n = 0; n < header; ++n) {
    text += lines[n];
    TempFile file(text);
    const auto r = ReadPath(1, file.path());
    EXPECT_EQ(r->result, 1) << "after line " << n;
    EXPECT_NE(r->error.find(file.path()), std::string::npos) << "after line " << n << r->error;
    EXPECT_EQ(r->data.points, nullptr) << "after line " << n;
    EXPECT_EQ(r->data.pointCount, 0) << "after line " << n;
  }
  // While the comments before the frequency line are skipped.
  TempFile comments(kBase.substr(0, kBase.find("Frequency")) + "! a\n! b\n");
  const auto r = ReadPath(1, comments.path());
  EXPECT_EQ(r->result, 1);
  EXPECT_NE(r->error.find(comments.path()), std::string::npos) << r->error;
  EXPECT_EQ(r->data.points, nullptr);
}

TEST(FixedPull, WaveAllocationFailureReleasesTheRecord) {
  // The counts ask for 65534 waves of 32768 harmonics with 65535 lines each, about 1.4e14
  // coefficients. That goes far beyond 32 bits, so the size must not wrap round to a small number
  // that could be granted.
  const auto r = ReadText(
      1, Replace(kBase, "positions:",
                 "LSNA data: pairs = 32767 harmonics = 32767 sidebands = 32767 scale = 1.0\n"
                 "positions:"));
  EXPECT_EQ(r->result, 1);
  EXPECT_EQ(r->error, "Not enough memory for the LSNA data");
  // The whole record is zero again, including the label, bias and date that had been read by then.
  EXPECT_TRUE(Cleared(r->data));
}

TEST(FixedPull, ErrorTextIsBoundedForAVeryLongPath) {
  const std::string path = "/nonexistent/" + std::string(5000, 'p') + ".txt";
  const auto r = ReadPath(1, path);
  EXPECT_EQ(r->result, 1);
  // The path is longer than the buffer, so this fails if the text is written without a bound or
  // without its closing NUL.
  EXPECT_LT(r->error.size(), std::size_t(PULLFILE_ERROR_TEXT_SIZE));
  EXPECT_EQ(r->error.rfind("Error reading Load Pull data file </nonexistent/ppp", 0), 0u);
  EXPECT_EQ(r->error.back(), '>');  // the fixed text stays whole, the path is cut
  // The cut path fills the buffer to the last character before the NUL, so no more of the path is
  // lost than needed.
  EXPECT_EQ(r->error.size(), std::size_t(PULLFILE_ERROR_TEXT_SIZE - 1));
}

// --- Release and state between calls -----------------------------------------------

TEST(FixedPull, ReleaseClearsAndIsHarmlessTwice) {
  // Takes the fixture with wave data, so that the release has both the points and the wave arrays
  // inside them to deal with.
  auto r = ReadFixture(0, "source_pull_waves.txt", LineEnds::CrLf);
  ASSERT_EQ(r->result, 0) << r->error;
  EXPECT_EQ(FreeFixedPullData(&r->data), 0);
  EXPECT_TRUE(Cleared(r->data));
  // Works because the first call cleared the record and left points null. The destructor of
  // PullRead makes a third call on the same record.
  EXPECT_EQ(FreeFixedPullData(&r->data), 0);
  EXPECT_TRUE(Cleared(r->data));
  FixedPullData cleared{};
  std::memset(static_cast<void*>(&cleared), 0, sizeof cleared);
  std::strcpy(cleared.label, "kept");  // null points: the record is left untouched
  EXPECT_EQ(FreeFixedPullData(&cleared), 0);
  EXPECT_STREQ(cleared.label, "kept");
}

TEST(FixedPull, NoStateSurvivesACall) {
  // An empty file read after a good one fails the title check: no line of
  // the earlier call is seen again.
  const auto good = ReadText(1, kBase);
  ASSERT_EQ(good->result, 0);
  const auto empty = ReadText(1, "");
  EXPECT_EQ(empty->result, 1);
  EXPECT_NE(empty->error.find("is not a Load Pull data file"), std::string::npos);
}

// Eight threads read one file 25 times each while they share the reference record, which is only
// read. Any buffer or line kept between calls inside the reader would mix the records up.
TEST(FixedPull, ConcurrentReadsGiveTheSameRecords) {
  const auto reference = ReadFixture(0, "source_pull_waves.txt", LineEnds::CrLf);
  ASSERT_EQ(reference->result, 0);
  const std::string path = FixturePath("fixed_pull/source_pull_waves.txt");
  std::vector<std::thread> threads;
  // One counter per thread, so the threads write to separate elements and need no lock. The checks
  // themselves are made after the join, on the main thread.
  std::vector<int> mismatches(8, 0);
  for (int t = 0; t < 8; ++t) {
    // t is captured by value because the loop changes it while the threads are running.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 25; ++i) {
        const auto r = ReadPath(0, path);
        const MeasuredPoint& a = r->data.points[1];
        const MeasuredPoint& b = reference->data.points[1];
        // Compares single values of the point and not its bytes, since each read has its own wave
        // pointers. The catalog holds the same bytes on every read and can be compared as a block.
        if (r->result != 0 || a.sourceGamma[2].re != b.sourceGamma[2].re ||
            a.lsna.waves[1][1][2].re != b.lsna.waves[1][1][2].re ||
            std::memcmp(&r->data.catalog, &reference->data.catalog, sizeof r->data.catalog) != 0) {
          ++mismatches[t];
        }
      }
    });
  }
  // Must come before the counters are read and before path and reference go out of scope, since
  // the threads use them by reference.
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

}  // namespace
}  // namespace pullfile
