// The pullfile program as a user meets it: info and table on the example
// files, error messages and exit codes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "format.h"
#include "run_tool.h"
#include "support/fixture.h"

namespace pullfile::tool::test {
namespace {

using pullfile::test::ExamplePath;
using pullfile::test::TempFile;
using ::testing::HasSubstr;

const char* const kExamples[] = {"load_pull.txt",
                                 "source_pull.txt",
                                 "swept_power_single.txt",
                                 "swept_power_multi.txt",
                                 "swept_pull.txt",
                                 "power_vs_bias.txt",
                                 "power_vs_tone_spacing.txt",
                                 "sweep_plan.txt",
                                 "sweep_plan_older.txt"};

TEST(Info, EveryExampleInOneCall) {
  std::vector<std::string> arguments{"info"};
  for (const char* name : kExamples) arguments.push_back(ExamplePath(name));
  const ToolRun run = RunTool(arguments);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // Notes only on what the two multi-sweep files leave out.
  const std::vector<std::string> notes = Lines(run.err);
  ASSERT_EQ(notes.size(), 2u) << run.err;
  EXPECT_THAT(notes[0], HasSubstr("swept_power_multi.txt: the file announces 2 sweeps"));
  EXPECT_THAT(notes[1], HasSubstr("swept_pull.txt: its Gamma_dut lines also give"));
  for (const char* kind :
       {"kind: load pull (fixed pull kind 1)", "kind: source pull (fixed pull kind 0)",
        "kind: swept power, single-sweep layout", "kind: swept power, multi-sweep layout",
        "kind: swept pull", "kind: power vs bias", "kind: power vs tone spacing",
        "kind: sweep plan, current layout", "kind: sweep plan, older layout"}) {
    EXPECT_THAT(run.out, HasSubstr(kind));
  }
}

TEST(Info, HeaderQuantitiesAndCounts) {
  const ToolRun pull = RunTool({"info", ExamplePath("load_pull.txt")});
  EXPECT_THAT(pull.out, HasSubstr("date/time: 05/14/2024 10:42:17"));
  EXPECT_THAT(pull.out, HasSubstr("frequency: 2.14 GHz"));
  EXPECT_THAT(pull.out, HasSubstr("bias: mode 1, Vout 28 V, Iout 150 mA, Vin -2.8 V"));
  EXPECT_THAT(pull.out, HasSubstr("user parameters: Tcase [degC]"));
  EXPECT_THAT(pull.out, HasSubstr("Pout [dBm], Gt [dB]"));
  EXPECT_THAT(pull.out, HasSubstr("points: 13 (13 measured)"));
  EXPECT_THAT(pull.out, HasSubstr("wave data: none"));

  const ToolRun multi = RunTool({"info", ExamplePath("swept_power_multi.txt")});
  EXPECT_THAT(multi.out, HasSubstr("wave data: 9 points, 4 waves (2 pairs), 3 spectral entries"));
  EXPECT_THAT(multi.out, HasSubstr("load fundamental to harmonic 2"));

  const ToolRun plan = RunTool({"info", ExamplePath("sweep_plan.txt")});
  EXPECT_THAT(plan.out, HasSubstr("sweep variable: F0 Load Gamma [Real Imag] (kind 101): 3, 2"));
  EXPECT_THAT(plan.out, HasSubstr("sweep variable: Pin_avail [dBm] (kind 2): 4, 4"));
  EXPECT_THAT(plan.out, HasSubstr("points: 20 (19 measured)"));
}

TEST(Table, AlignedInFileUnits) {
  const ToolRun run = RunTool({"table", ExamplePath("load_pull.txt")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 2u + 13u);  // names, units, 13 positions
  EXPECT_THAT(lines[0], HasSubstr("\u0393Ld_mag"));
  EXPECT_THAT(lines[0], HasSubstr("Pout"));
  EXPECT_THAT(lines[1], HasSubstr("[dBm]"));
  // The first position: 0.62 at 168 degrees, 40.60 dBm out.
  EXPECT_THAT(lines[2], HasSubstr("0.6200   168.00"));
  EXPECT_THAT(lines[2], HasSubstr("40.6"));
  for (const std::string& line : lines) EXPECT_EQ(DisplayWidth(line), DisplayWidth(lines[0]));

  const ToolRun linear = RunTool({"table", "--linear", ExamplePath("load_pull.txt")});
  EXPECT_THAT(Lines(linear.out)[1], HasSubstr("[mW]"));
  EXPECT_THAT(Lines(linear.out)[2], HasSubstr("11481.5"));
}

TEST(Table, UnmeasuredPlanPointsShowNoValues) {
  const ToolRun run = RunTool({"table", ExamplePath("sweep_plan.txt")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 2u + 20u);
  // Frequency 1, load state 1, drive step 3 was not measured.
  EXPECT_THAT(lines.back(), HasSubstr("  -  "));
  EXPECT_THAT(lines.back(), ::testing::StartsWith("20"));
}

TEST(Kind, OptionOverridesTheTitle) {
  // A swept power file read as a swept pull: one state per sweep.
  const ToolRun pull = RunTool({"--kind", "swept-pull", "info", ExamplePath("swept_pull.txt")});
  EXPECT_EQ(pull.exitCode, 0) << pull.err;
  EXPECT_THAT(pull.out, HasSubstr("kind: swept pull"));
  EXPECT_THAT(pull.out, HasSubstr("points: 18 (18 measured)"));
  // The option may also follow the sub-command.
  const ToolRun after = RunTool({"info", "--kind", "swept-power", ExamplePath("swept_pull.txt")});
  EXPECT_THAT(after.err, HasSubstr("only the first is shown"));
  EXPECT_THAT(after.out, HasSubstr("kind: swept power, multi-sweep layout"));
  // A 2nd harmonic load pull title also passes as a plain load pull.
  TempFile second(
      "2nd Harmonic Load Pull data file\n! h2\nDate/time: now\nFrequency 4.2800\n"
      "positions: 1\nGamma_dut Source (0.1 0.1) Load (0.2 0.2)\nFreq Pout_dBm\n"
      "0.5000 0.1000 4.28 30.00\n");
  EXPECT_THAT(RunTool({"info", second.path()}).out, HasSubstr("kind: 2nd harmonic load pull"));
  EXPECT_THAT(RunTool({"--kind", "1", "info", second.path()}).out,
              HasSubstr("kind: load pull (fixed pull kind 1)"));
}

struct ErrorCase {
  std::vector<std::string> arguments;
  int exitCode;
  std::string message;  // expected in standard error
};

TEST(Errors, MessagesAndExitCodes) {
  const std::string missing = ExamplePath("no_such_file.txt");
  const std::string single = ExamplePath("swept_power_single.txt");
  TempFile unknown("Noise figure data file\n1.0 2.0\n");
  TempFile truncated("Load Pull data file\n! cut short\nDate/time: now\n");
  const ErrorCase cases[] = {
      {{"info", missing}, 1, missing + ": cannot open the file: No such file or directory"},
      {{"table", PULLFILE_EXAMPLES}, 1, "is a directory"},
      {{"info", unknown.path()}, 1, "the title line names no known file kind"},
      {{"--kind", "load-pull", "info", single},
       1,
       "File <" + single + "> is not a Load Pull data file"},
      {{"--kind", "power-vs-bias", "table", single}, 1, "is not a power vs bias file"},
      {{"export", truncated.path(), "--format", "csv"},
       1,
       std::string(truncated.path()) + ": Unexpected end of Load Pull data file <"},
      {{"export", single, "--format", "json", "-o", "/no/such/directory/out.json"},
       1,
       "/no/such/directory/out.json: cannot write the output file"},
      {{}, 2, "A subcommand is required"},
      {{"convert", single}, 2, "A subcommand is required"},
      {{"table"}, 2, "FILE is required"},
      {{"export", single}, 2, "--format is required"},
      {{"export", single, "--format", "xml"}, 2, "xml"},
      {{"--kind", "noise", "info", single}, 2, "unknown kind 'noise'"},
      {{"table", single, ExamplePath("load_pull.txt")}, 2, "load_pull.txt"},
  };
  for (const ErrorCase& c : cases) {
    std::string shown;
    for (const std::string& argument : c.arguments) shown += argument + " ";
    const ToolRun run = RunTool(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << shown << "\n" << run.err;
    EXPECT_THAT(run.err, HasSubstr(c.message)) << shown;
    if (c.exitCode == 1) {
      EXPECT_EQ(run.out, "") << shown;
    }
  }
}

TEST(Errors, OneBadFileDoesNotStopTheOthers) {
  const std::string missing = ExamplePath("no_such_file.txt");
  const ToolRun run = RunTool({"info", missing, ExamplePath("load_pull.txt")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_THAT(run.err, HasSubstr(missing));
  EXPECT_THAT(run.out, HasSubstr("kind: load pull"));
}

TEST(Usage, HelpAndVersion) {
  const ToolRun help = RunTool({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  for (const char* word : {"info", "table", "export", "--kind", "--version"}) {
    EXPECT_THAT(help.out, HasSubstr(word));
  }
  const ToolRun exportHelp = RunTool({"export", "--help"});
  EXPECT_EQ(exportHelp.exitCode, 0);
  EXPECT_THAT(exportHelp.out, HasSubstr("--linear"));
  const ToolRun version = RunTool({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_THAT(version.out, HasSubstr("pullfile 1."));
}

}  // namespace
}  // namespace pullfile::tool::test
