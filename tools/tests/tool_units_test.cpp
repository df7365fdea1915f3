// Kind detection and value formatting of the tool, called directly.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "columns.h"
#include "format.h"
#include "kind.h"
#include "support/fixture.h"

namespace pullfile::tool {
namespace {

using pullfile::test::ExamplePath;

// `title` is a title line in TitleKeywordsInOrder but the name of an example file in EveryExample.
struct TitleCase {
  const char* title;
  FileKind kind;
};

// Several titles contain the keywords of another kind, so the order of the tests inside DetectKind
// matters: "2nd Harmonic Load Pull" also contains "Load Pull" and must not end as the plain kind.
// The leading "Power" alone separates the two sweep plan layouts. Case is ignored, but
// "Sweptpower" run together is not recognised.
TEST(DetectKind, TitleKeywordsInOrder) {
  const TitleCase cases[] = {
      {"Power sweep plan data file", FileKind::SweepPlan},
      {"POWER SWEEP PLAN DATA FILE v2", FileKind::SweepPlan},
      {"Sweep plan data file", FileKind::SweepPlanOlder},
      {"Power vs bias data file", FileKind::PowerVsBias},
      {"power vs tone spacing data file", FileKind::PowerVsToneSpacing},
      {"Swept Power data file", FileKind::SweptPowerSingle},
      {"Swept power file", FileKind::SweptPowerSingle},
      {"2nd Harmonic Load Pull data file", FileKind::Load2ndHarmonicPull},
      {"3rd Harmonic Load Pull data file", FileKind::Load3rdHarmonicPull},
      {"2nd harmonic source pull", FileKind::Source2ndHarmonicPull},
      {"3rd Harmonic Source Pull data file", FileKind::Source3rdHarmonicPull},
      {"Load Pull data file", FileKind::LoadPull},
      {"load pull", FileKind::LoadPull},
      {"Source Pull data file", FileKind::SourcePull},
      // "Swept" wins over the pull keywords: the fixed pull reader refuses it.
      {"Swept Load Pull", FileKind::SweptPowerSingle},
      {"Sweptpower", FileKind::Unknown},
      {"Noise figure data file", FileKind::Unknown},
      {"", FileKind::Unknown},
  };
  for (const TitleCase& c : cases) {
    EXPECT_EQ(DetectKind({c.title}), c.kind) << c.title;
  }
  // A list without lines differs from a list with an empty title: there is no first element to
  // look at.
  EXPECT_EQ(DetectKind({}), FileKind::Unknown);
}

// The multi-sweep layout is known by "Max Compression" on lines 2 to 13.
TEST(DetectKind, MaxCompressionOnLines2To13) {
  // 2 and 13 are the ends of the range, 7 lies inside and 14 is the first line beyond it, where
  // the title alone decides and gives the single-sweep kind. Lines count from 1, hence the index
  // line - 1 below.
  for (const std::size_t line : {2u, 7u, 13u, 14u}) {
    std::vector<std::string> lines(14, "text");
    lines[0] = "Swept Power data file";
    lines[line - 1] = "max compression (dB): 3.0";
    const FileKind expected = line <= 13 ? FileKind::SweptPowerMulti : FileKind::SweptPowerSingle;
    EXPECT_EQ(DetectKind(lines), expected) << "line " << line;
  }
}

// swept_pull.txt is detected as SweptPowerMulti, the same as the wave data file: the first lines
// do not tell the two apart, and SweptPull is not a result expected here.
TEST(DetectKind, EveryExample) {
  const TitleCase cases[] = {
      {"load_pull.txt", FileKind::LoadPull},
      {"source_pull.txt", FileKind::SourcePull},
      {"swept_power_single.txt", FileKind::SweptPowerSingle},
      {"swept_power_multi.txt", FileKind::SweptPowerMulti},
      {"swept_pull.txt", FileKind::SweptPowerMulti},
      {"power_vs_bias.txt", FileKind::PowerVsBias},
      {"power_vs_tone_spacing.txt", FileKind::PowerVsToneSpacing},
      {"sweep_plan.txt", FileKind::SweepPlan},
      {"sweep_plan_older.txt", FileKind::SweepPlanOlder},
  };
  for (const TitleCase& c : cases) {
    const auto lines = ReadFirstLines(ExamplePath(c.title));
    // ASSERT, because the next line dereferences the result, which is empty when the file cannot
    // be read.
    ASSERT_TRUE(lines) << c.title;
    EXPECT_EQ(DetectKind(*lines), c.kind) << c.title;
  }
  EXPECT_FALSE(ReadFirstLines(ExamplePath("no_such_file.txt")));
  EXPECT_FALSE(ReadFirstLines(PULLFILE_EXAMPLES));  // a directory
}

// The digits 0 to 5 stand for the fixed pull kinds. "10" and "-1" make sure the whole text is
// compared and not one digit of it. Unlike titles, names are matched with their case, so
// "Load-Pull" is refused.
TEST(KindFromName, NamesAndNumbers) {
  EXPECT_EQ(KindFromName("0"), FileKind::SourcePull);
  EXPECT_EQ(KindFromName("5"), FileKind::Source3rdHarmonicPull);
  EXPECT_EQ(KindFromName("load-pull-2nd"), FileKind::Load2ndHarmonicPull);
  EXPECT_EQ(KindFromName("swept-pull"), FileKind::SweptPull);
  EXPECT_EQ(KindFromName("swept-power"), FileKind::SweptPowerSingle);
  for (const char* bad : {"6", "-1", "10", "unknown", "Load-Pull", ""}) {
    EXPECT_FALSE(KindFromName(bad)) << bad;
  }
  // Every name the help text offers is accepted.
  std::string names = KindNames();
  // For the last name find gives npos, which min turns into the length of the text; adding 2 then
  // moves `start` past the end and stops the loop. "a, bc" gives "a" from 0 and "bc" from 3, then
  // `start` is 7.
  for (std::size_t start = 0; start < names.size();) {
    const std::size_t end = std::min(names.find(", ", start), names.size());
    const std::string name = names.substr(start, end - start);
    // A range in the help text, not a name to be typed; the numbers are tried above.
    if (name != "0..5") {
      EXPECT_TRUE(KindFromName(name)) << name;
    }
    start = end + 2;
  }
}

// The tool keeps its own list of linear quantities and of the gains' and
// efficiency's own header tokens (it may include nothing of the library's
// inside): both must say what the library's table, docs/catalog.tsv, says.
TEST(Catalog, LinearQuantitiesAndOwnColumnTokensAsTheLibrarysTable) {
  std::ifstream file(PULLFILE_DOCS "/catalog.tsv", std::ios::binary);
  ASSERT_TRUE(file);
  std::string line;
  std::getline(file, line);  // headings
  int rows = 0, ownColumns = 0;
  while (std::getline(file, line)) {
    std::istringstream fields(line);
    std::string index, name, unit, token, alternate, linear;
    // Reading up to each tab keeps an empty field as an empty string, so the columns after it stay
    // in place. Unit and alternate are read only to get past them.
    std::getline(fields, index, '\t');
    std::getline(fields, name, '\t');
    std::getline(fields, unit, '\t');
    std::getline(fields, token, '\t');
    std::getline(fields, alternate, '\t');
    std::getline(fields, linear, '\t');
    const int i = std::stoi(index);
    // The indexes must start at 0 and rise without gaps, since the tool's functions are asked by
    // that index.
    EXPECT_EQ(i, rows++);
    EXPECT_EQ(StoredLinear(i), linear == "1") << line;
    // Null means the quantity has no header token of its own in the tool's list.
    if (const char* own = OwnColumnToken(i)) {
      ++ownColumns;
      EXPECT_EQ(own, token) << line;
    }
  }
  // The loop checks only the rows it meets, so a table cut short would pass without this count.
  EXPECT_EQ(rows, PULLFILE_NAMED_PARAMETERS);
  // Catches an entry dropped from the tool's own list, which the null test above would pass over.
  EXPECT_EQ(ownColumns, 3);
}

TEST(Format, DecibelsBackFromLinear) {
  // The power and logarithm can leave an error in the last digits, which RoundSignificant must
  // remove to give back 40.6.
  EXPECT_DOUBLE_EQ(RoundSignificant(ToDb(std::pow(10.0, 40.6 / 10))), 40.6);
  EXPECT_DOUBLE_EQ(RoundSignificant(ToDb(std::pow(10.0, -19.9))), -199.0);
  EXPECT_EQ(NumberText(ToDb(0.0)), "-inf");
  EXPECT_EQ(NumberText(std::nan("")), "nan");
}

TEST(Format, NumbersRoundTripWhateverTheLocale) {
  // Text read back must give exactly the same double, so no digit may be lost. The last two values
  // are the linear forms of 40.6 dB and -199 dB from the test above.
  for (const double value : {0.1, -2.8, 11481.536214968819, 1.2589254117941673e-20}) {
    EXPECT_EQ(std::stod(NumberText(value)), value);
  }
  EXPECT_EQ(ShortNumberText(673.9000000001), "673.9");
  // Rounded to four places the value is zero, and the minus sign must go with it: "0.0000", not
  // "-0.0000".
  EXPECT_EQ(FixedNumberText(-0.00001, 4), "0.0000");
  EXPECT_EQ(FixedNumberText(168.0, 2), "168.00");
}

TEST(Format, CodePage437ToUtf8) {
  EXPECT_EQ(FromCodePage437("\xE2Ld_mag"), "\u0393Ld_mag");
  // The literal is split because C is a hex digit and would otherwise be taken into the \xF8
  // escape.
  EXPECT_EQ(FromCodePage437("25\xF8"
                            "C"),
            "25\u00B0C");
  EXPECT_EQ(FromCodePage437("plain"), "plain");
  // Width counts characters, not bytes: the gamma takes two bytes in UTF-8, so the text is 8 bytes
  // long but 7 columns wide.
  EXPECT_EQ(DisplayWidth("\u0393Ld_mag"), 7u);
}

}  // namespace
}  // namespace pullfile::tool
