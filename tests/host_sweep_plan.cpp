// The three sweep plan readers as a host sees them: through the shared
// library, whatever numeric locale the host has set.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "pullfile/pullfile.h"
#include "support/fixture.h"
#include "support/plan_read.h"

namespace pullfile::test {
namespace {

struct Sample {
  const char* fixture;
  int32_t layout;
};
const Sample kSamples[] = {{"sweep_plan/current_two_frequencies.txt", PULLFILE_PLAN_CURRENT},
                           {"sweep_plan/older_two_frequencies.txt", PULLFILE_PLAN_OLDER},
                           {"sweep_plan/swept_pull.txt", PULLFILE_PLAN_OLDER}};

// A few values of the record that depend on number conversion.
std::string Digest(const PlanRead& read) {
  char text[256];
  if (read.layout == PULLFILE_PLAN_CURRENT) {
    const MeasuredPoint& p = read.At(1, 0, 3);
    std::snprintf(text, sizeof text, "%.17g %.17g %.17g %d", read.data.frequencies[1], p.pout,
                  p.loadGamma[0].re, read.data.stepCounts[1][1]);
  } else {
    const int t = read.old.tunerSwept[TunerLoad] ? TunerLoad : TunerSource;
    const MeasuredPoint& p = read.OldAt(t, 0, 1, 0, 0);
    std::snprintf(text, sizeof text, "%.17g %.17g %.17g %.17g", read.old.frequencies[0],
                  read.old.powerValues[0], p.pout, p.loadGamma[0].im);
  }
  return text;
}

TEST(HostSweepPlan, ReadsEveryLayoutThroughTheSharedLibrary) {
  for (const Sample& s : kSamples) {
    PlanRead read(FixturePath(s.fixture));
    ASSERT_EQ(read.status, 0) << s.fixture << ": " << read.Error();
    EXPECT_EQ(read.layout, s.layout) << s.fixture;
    EXPECT_EQ(read.Error(), "") << s.fixture;
  }
}

// A decimal-comma locale installed on this machine, or null.
const char* CommaLocale() {
  const char* commaLocale = nullptr;
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8"}) {
    if (std::setlocale(LC_ALL, name) != nullptr && std::localeconv()->decimal_point[0] == ',') {
      commaLocale = name;
      break;
    }
  }
  std::setlocale(LC_ALL, "C");
  return commaLocale;
}

// A host may run under a decimal-comma locale; the files are written with
// decimal points all the same.
TEST(HostSweepPlan, NumbersDoNotFollowTheHostLocale) {
  const char* commaLocale = CommaLocale();
  if (commaLocale == nullptr) GTEST_SKIP() << "no decimal-comma locale installed";
  for (const Sample& s : kSamples) {
    PlanRead inC(FixturePath(s.fixture));
    std::setlocale(LC_ALL, commaLocale);
    PlanRead inComma(FixturePath(s.fixture));
    std::setlocale(LC_ALL, "C");  // the digests print with decimal points
    ASSERT_EQ(inComma.status, 0) << s.fixture << ": " << inComma.Error();
    EXPECT_EQ(Digest(inComma), Digest(inC)) << s.fixture;
  }
}

// The mismatch message prints the block's frequency with a decimal point
// under any host locale, as the frequency stands in the file.
TEST(HostSweepPlan, MismatchMessageShowsADecimalPoint) {
  const char* commaLocale = CommaLocale();
  if (commaLocale == nullptr) GTEST_SKIP() << "no decimal-comma locale installed";
  const std::string plan = ReadWholeFile(FixturePath("sweep_plan/current_two_frequencies.txt"));
  const std::size_t at = plan.find("Frequency = 2.100");
  ASSERT_NE(at, std::string::npos);
  TempFile file(std::string(plan).replace(at, 17, "Frequency = 2.25"), LineEnds::Lf);
  std::setlocale(LC_ALL, commaLocale);
  PlanRead read(file.path());
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(read.status, 1);
  EXPECT_EQ(read.Error(), "Frequency mismatch at 2.2500 GHz in sweep plan data file <" +
                              std::string(file.path()) + ">");
}

}  // namespace
}  // namespace pullfile::test
