// Counts that a file gives for 16-bit fields.  A count written beyond what
// its field holds is refused, never wrapped: the read fails, the message
// names the path, the count as written and the limit, and nothing is held
// between the read and its release.  Counts within the range still read as
// before, and negative wave data counts are refused as memory that cannot
// be had.  Each case edits one line of a fixture of its kind.
#include <gtest/gtest.h>

#include <string>

#include "robustness/read_kinds.h"
#include "support/fixture.h"

namespace pullfile::test {
namespace {

struct EditCase {
  const char* kind;
  const char* fixture;
  const char* from;
  const char* to;
  const char* message;  // "%s" stands for the path
};

void PrintTo(const EditCase& c, std::ostream* out) {
  *out << c.fixture << " with '" << c.to << "' read as " << c.kind;
}

std::string Edited(const EditCase& c) {
  std::string text = ReadWholeFile(FixturePath(std::string("robustness/") + c.fixture));
  const auto at = text.find(c.from);
  EXPECT_NE(at, std::string::npos) << c.from;
  if (at != std::string::npos) text.replace(at, std::string(c.from).size(), c.to);
  return text;
}

class CountLimits : public ::testing::TestWithParam<EditCase> {};

TEST_P(CountLimits, OutOfRangeCountsAreRefusedHoldingNothing) {
  const EditCase& c = GetParam();
  TempFile file(Edited(c), LineEnds::Lf);
  const ReadOutcome outcome = FindReadKind(c.kind).read(file.path());
  EXPECT_EQ(outcome.result, 1);
  EXPECT_EQ(outcome.message, WithPath(c.message, file.path()));
  EXPECT_EQ(outcome.heldAfterRead, 0);
}

#define LOAD_PULL(from, to, tail)                                                                \
  EditCase {                                                                                     \
    "load pull", "load_pull_lsna.txt", from, to, "Error reading Load Pull data file <%s>: " tail \
  }
#define SWEPT(kind, fixture, prefix, from, to, tail) \
  EditCase { kind, fixture, from, to, "Error reading " prefix " <%s>: " tail }
#define PLAN(fixture, from, to, tail) \
  EditCase { "sweep plan", fixture, from, to, "Error reading sweep plan data file <%s>: " tail }

const EditCase kOutOfRange[] = {
    // Fixed pull: 70000 wrapped to 4464 points, 65536 to none, 32768 to a
    // negative count.
    LOAD_PULL("positions: 3", "positions: 70000", "70000 positions, at most 32767"),
    LOAD_PULL("positions: 3", "positions: 65536", "65536 positions, at most 32767"),
    LOAD_PULL("positions: 3", "positions: 32768", "32768 positions, at most 32767"),
    LOAD_PULL("positions: 3", "positions: -32769", "-32769 positions, at least -32768"),
    LOAD_PULL("positions: 3", "positions: +0000065539", "+0000065539 positions, at most 32767"),
    LOAD_PULL("positions: 3", "positions: 99999999999999999999999",
              "99999999999999999999999 positions, at most 32767"),
    LOAD_PULL("harmonics: 1", "harmonics: 65537", "65537 harmonics, at most 10"),
    LOAD_PULL("User params = 1", "User params = 65537", "65537 user parameters, at most 25"),
    LOAD_PULL("pairs = 1", "pairs = 65537", "65537 LSNA pairs, at most 32767"),
    LOAD_PULL("harmonics = 1", "harmonics = 65538", "65538 LSNA harmonics, at most 32767"),
    LOAD_PULL("sidebands = 1", "sidebands = -70000", "-70000 LSNA sidebands, at least -32768"),
    EditCase{"source pull", "source_pull_lsna.txt", "positions: 3", "positions: 70000",
             "Error reading Source Pull data file <%s>: 70000 positions, at most 32767"},
    // Swept power, both layouts, power versus bias and tone spacing.
    SWEPT("swept power", "swept_power_single.txt", "swept power file",
          "Power sweep (dBm):     0.0 10.0 3", "Power sweep (dBm):     0.0 10.0 65539",
          "65539 points, at most 101"),
    SWEPT("swept power", "swept_power_multi_lsna.txt", "swept power file", "0.0 10.0 3",
          "0.0 10.0 65539", "65539 points, at most 32767"),
    SWEPT("swept power", "swept_power_multi_lsna.txt", "swept power file", "Number of sweeps: 2",
          "Number of sweeps: 65538", "65538 sweeps, at most 32767"),
    SWEPT("swept power", "swept_power_multi_lsna.txt", "swept power file", "Number of pts =  3",
          "Number of pts =  65539", "65539 points, at most 101"),
    SWEPT("swept power", "swept_power_multi_lsna.txt", "swept power file", "User 1", "User 65537",
          "65537 user parameters, at most 25"),
    SWEPT("swept power", "swept_power_multi_lsna.txt", "swept power file", "pairs = 1",
          "pairs = 70000", "70000 LSNA pairs, at most 32767"),
    SWEPT("power vs bias", "bias_sweep_lsna.txt", "power vs bias file", "Swept V_in, 3",
          "Swept V_in, 65539", "65539 points, at most 51"),
    SWEPT("power vs bias", "bias_sweep_lsna.txt", "power vs bias file", "User params = 1",
          "User params = -65535", "-65535 user parameters, at least -32768"),
    SWEPT("power vs bias", "bias_sweep_lsna.txt", "power vs bias file", "sidebands = 1",
          "sidebands = 65537", "65537 LSNA sidebands, at most 32767"),
    SWEPT("power vs tone spacing", "tone_sweep_lsna.txt", "power vs tone spacing file",
          "Points = 3", "Points = 65539", "65539 points, at most 101"),
    SWEPT("power vs tone spacing", "tone_sweep_lsna.txt", "power vs tone spacing file",
          "User params = 1", "User params = 65537", "65537 user parameters, at most 25"),
    // Sweep plans of the current layout.
    PLAN("sweep_plan_lsna.txt", "Number of frequencies = 2", "Number of frequencies = 65538",
         "65538 frequencies, at most 401"),
    PLAN("sweep_plan_lsna.txt", "Number of sweeps = 2", "Number of sweeps = 65538",
         "65538 sweep variables, at most 6"),
    PLAN("sweep_plan_lsna.txt", "2.000 2 2", "2.000 70000 2", "70000 steps, at most 32767"),
    PLAN("sweep_plan_lsna.txt", "2.000 2 2", "2.000 2 -4e4", "-4e4 steps, at least -32768"),
    PLAN("sweep_plan_lsna.txt", "User params = 1", "User params = 65537",
         "65537 user parameters, at most 25"),
    PLAN("sweep_plan_lsna.txt", "source = 1", "source = 65537",
         "65537 source gamma pairs, at most 10"),
    PLAN("sweep_plan_lsna.txt", "load = 1", "load = 65537", "65537 load gamma pairs, at most 10"),
    PLAN("sweep_plan_lsna.txt", "harmonics = 1", "harmonics = 65537",
         "65537 LSNA harmonics, at most 32767"),
    // ... of the older layout.
    PLAN("sweep_plan_older_lsna.txt", "Frequencies, 1", "Frequencies, 65537",
         "65537 frequencies, at most 32767"),
    PLAN("sweep_plan_older_lsna.txt", "2.140, 2", "2.140, 65538", "65538 states, at most 32767"),
    PLAN("sweep_plan_older_lsna.txt", "-2.3, 2", "-2.3, 65538", "65538 bias values, at most 32767"),
    PLAN("sweep_plan_older_lsna.txt", "10.0, 3", "10.0, 65539",
         "65539 power values, at most 32767"),
    PLAN("sweep_plan_older_lsna.txt", "User 1", "User 65537", "65537 user parameters, at most 25"),
    PLAN("sweep_plan_older_lsna.txt", "Points = 2", "Points = 65538", "65538 points, at most 3"),
    PLAN("sweep_plan_older_lsna.txt", "pairs = 1", "pairs = 65537",
         "65537 LSNA pairs, at most 32767"),
    // ... and swept power files read as swept pulls.
    PLAN("swept_power_multi.txt", "0.0 10.0 3", "0.0 10.0 65539",
         "65539 drive levels, at most 32767"),
    PLAN("swept_power_multi.txt", "Number of sweeps: 2", "Number of sweeps: 65538",
         "65538 sweeps, at most 32767"),
    PLAN("swept_power_multi.txt", "Number of pts =  3", "Number of pts =  65539",
         "65539 points, at most 3"),
    PLAN("swept_power_multi.txt", "User 1", "User 65537", "65537 user parameters, at most 25"),
};

INSTANTIATE_TEST_SUITE_P(EveryReader, CountLimits, ::testing::ValuesIn(kOutOfRange));

// The ends of the range still convert: -32768 users declare none, as any
// negative count does, and a count written with a sign or leading zeros
// reads as "%hd" reads it.  Each of these reads holds points or wave data.
TEST(CountLimitsInRange, TheEndsOfTheRangeStillRead) {
  const EditCase cases[] = {
      {"load pull", "load_pull_lsna.txt", "User params = 1", "User params = -32768", ""},
      {"load pull", "load_pull_lsna.txt", "positions: 3", "positions: +0003", ""},
      {"swept power", "swept_power_multi_lsna.txt", "User 1", "User -32768", ""},
      {"sweep plan", "sweep_plan_lsna.txt", "User params = 1", "User params = -32768", ""},
  };
  for (const EditCase& c : cases) {
    TempFile file(Edited(c), LineEnds::Lf);
    const ReadOutcome outcome = FindReadKind(c.kind).read(file.path());
    EXPECT_EQ(outcome.result, 0) << c.to << ": " << outcome.message;
    EXPECT_GT(outcome.heldAfterRead, 0) << c.to;  // the count of held blocks works
  }
}

// sidebands = -1 and harmonics below -1 describe no wave arrays: every
// reader refuses them as it refuses arrays it cannot have, holding none.
TEST(NegativeWaveDataCounts, AreRefusedHoldingNothing) {
  const char* edits[][2] = {{"sidebands = 1", "sidebands = -1"},
                            {"harmonics = 1 sidebands", "harmonics = -2 sidebands"}};
  for (const KindFile& kindFile : WaveDataFiles()) {
    for (const auto& edit : edits) {
      const EditCase c{kindFile.kind.c_str(), kindFile.fixture.c_str(), edit[0], edit[1], ""};
      TempFile file(Edited(c), LineEnds::Lf);
      const ReadOutcome outcome = FindReadKind(c.kind).read(file.path());
      EXPECT_EQ(outcome.result, 1) << c.fixture << " " << edit[1];
      EXPECT_EQ(outcome.message, "Not enough memory for the LSNA data") << c.fixture;
      EXPECT_EQ(outcome.heldAfterRead, 0) << c.fixture << " " << edit[1];
    }
  }
}

}  // namespace
}  // namespace pullfile::test
