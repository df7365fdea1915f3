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

// The tests start the built program as a separate process through RunTool or RunToolInto and judge
// it by its exit code, standard output and standard error alone. Exit code 0 stands for success, 1
// for a file that cannot be read or an output that cannot be written, and 2 for a command line
// that cannot be carried out, which includes a column the file does not have. Input comes from the
// example files, one fixture and short temporary files written by the tests. The tests share this
// list but no state, so they can run in any order.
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
  // This has to be an ASSERT: with fewer than two notes the indexing below would run past the end.
  // The notes follow the order of the arguments, so the multi-sweep swept power file comes before
  // the swept pull.
  ASSERT_EQ(notes.size(), 2u) << run.err;
  EXPECT_THAT(notes[0], HasSubstr("swept_power_multi.txt: the file announces 2 sweeps"));
  EXPECT_THAT(notes[1], HasSubstr("swept_pull.txt: its Gamma_dut lines also give"));
  // One kind line for each of the nine examples. They are searched for in the whole output, so
  // this does not check which file printed which kind.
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
  const ToolRun one =
      RunTool({"info", pullfile::test::FixturePath("robustness/swept_power_multi_lsna.txt")});
  // The whole line is compared, with its two leading blanks, because a substring ending in "1
  // sideband" would also accept "1 sidebands". The fixture has one pair and one sideband to
  // exercise the singular forms.
  EXPECT_THAT(Lines(one.out),
              ::testing::Contains(std::string(
                  "  wave data: 3 points, 2 waves (1 pair), 2 spectral entries, 1 sideband")));

  const ToolRun plan = RunTool({"info", ExamplePath("sweep_plan.txt")});
  // The numbers after the colon are counts per frequency. The first frequency has 3 load states
  // with 4 drive steps, the second 2 with 4, so the plan holds 3*4 + 2*4 = 20 points, of which 19
  // were measured.
  EXPECT_THAT(plan.out, HasSubstr("sweep variable: F0 Load Gamma [Real Imag] (kind 101): 3, 2"));
  EXPECT_THAT(plan.out, HasSubstr("sweep variable: Pin_avail [dBm] (kind 2): 4, 4"));
  EXPECT_THAT(plan.out, HasSubstr("points: 20 (19 measured)"));
}

TEST(Table, AlignedInFileUnits) {
  const ToolRun run = RunTool({"table", ExamplePath("load_pull.txt")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  // The lines are indexed from here on, so a wrong count must end the test.
  ASSERT_EQ(lines.size(), 2u + 13u);  // names, units, 13 positions
  EXPECT_THAT(lines[0], HasSubstr("\u0393Ld_mag"));
  EXPECT_THAT(lines[0], HasSubstr("Pout"));
  EXPECT_THAT(lines[1], HasSubstr("[dBm]"));
  // The first position: 0.62 at 168 degrees, 40.60 dBm out.
  EXPECT_THAT(lines[2], HasSubstr("0.6200   168.00"));
  EXPECT_THAT(lines[2], HasSubstr("40.6"));
  // The last column is right-aligned too, so no line may be shorter than another. Display width is
  // compared because the line of names holds Greek letters, which take more bytes than places.
  for (const std::string& line : lines) EXPECT_EQ(DisplayWidth(line), DisplayWidth(lines[0]));

  const ToolRun linear = RunTool({"table", "--linear", ExamplePath("load_pull.txt")});
  EXPECT_THAT(Lines(linear.out)[1], HasSubstr("[mW]"));
  // 40.60 dBm is 10^(40.60/10) mW, which is about 11481.5 mW.
  EXPECT_THAT(Lines(linear.out)[2], HasSubstr("11481.5"));
}

// Each column has one number of decimals: its cells end in the same place
// and carry as many digits after the point.
TEST(Table, EveryColumnAlignedOnItsDecimalPoint) {
  for (const char* name : kExamples) {
    const ToolRun run = RunTool({"table", ExamplePath(name)});
    ASSERT_EQ(run.exitCode, 0) << name << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    // Filled from the first data row, then used as the pattern that every later row of the same
    // file has to match.
    std::vector<std::pair<std::size_t, std::size_t>> first;  // cell end, decimals
    // Starts at 2 to pass over the names and the units, which have no decimal points to align.
    for (std::size_t r = 2; r < lines.size(); ++r) {
      std::size_t c = 0;
      for (std::size_t at = lines[r].find_first_not_of(' '); at != std::string::npos; ++c) {
        // After the last cell find returns npos, the largest value of its type, so min turns it
        // into the end of the line.
        const std::size_t end = std::min(lines[r].find(' ', at), lines[r].size());
        const std::string cell = lines[r].substr(at, end - at);
        const auto point = cell.find('.');
        const std::size_t decimals = point == std::string::npos ? 0 : cell.size() - point - 1;
        if (r == 2) first.emplace_back(end, decimals);
        // A row with more cells than the first one stops the test here, before first[c] would be
        // read out of range.
        ASSERT_LT(c, first.size()) << name << " row " << r;
        EXPECT_EQ(end, first[c].first) << name << " row " << r << " column " << c;
        // A dash marks an unmeasured point. It must end where the numbers end, but it has no
        // decimals to compare.
        if (cell != "-") {
          EXPECT_EQ(decimals, first[c].second) << name << " row " << r << " column " << c;
        }
        // When end is already the end of the line this gives npos, which finishes the inner loop.
        at = lines[r].find_first_not_of(' ', end);
      }
    }
  }
  // 40.60 and 39.01 dBm: two decimals for the whole column.
  EXPECT_THAT(RunTool({"table", ExamplePath("load_pull.txt")}).out, HasSubstr("  40.60  "));
}

TEST(Table, ColumnsPickedByName) {
  const ToolRun run = RunTool(
      {"table", "--columns", "pout,GammaLd_mag,Bias_Iq_out", ExamplePath("power_vs_bias.txt")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  // The lower-case "pout" and the spelled-out "GammaLd_mag" both find their columns, and the
  // heading shows the file's own names in the order asked for. MatchesRegex has to match the whole
  // line, so an extra column would fail.
  EXPECT_THAT(lines[0], ::testing::MatchesRegex(" #   Pout  \u0393Ld_mag  Bias_Iq_out"));
  // 40.2 is printed as 40.20 because another row of the column needs two decimals, while the
  // reflection magnitude has a fixed four. Bias_Iq_out is 11 places wide, so 50 gets nine blanks
  // of padding after the two that separate columns.
  EXPECT_EQ(lines[2], " 1  40.20   0.6200           50");
  const ToolRun unknown =
      RunTool({"table", "--columns", "Pout,ACPR1_high", ExamplePath("load_pull.txt")});
  // A column that the file lacks counts as a usage error, hence 2 and not 1, although the file
  // itself was read: the message lists its columns.
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_THAT(unknown.err, HasSubstr("no column 'ACPR1_high'; the columns are \u0393Src_mag"));
  // Blanks after the commas are no part of the names.
  const ToolRun blanks =
      RunTool({"table", "--columns", "Pout, Gt ,Eff", ExamplePath("load_pull.txt")});
  ASSERT_EQ(blanks.exitCode, 0) << blanks.err;
  EXPECT_THAT(Lines(blanks.out)[0], ::testing::MatchesRegex(" # +Pout +Gt +Eff"));
  // A derived quantity asked for by name says why it is not there.
  const std::string tone = ExamplePath("power_vs_tone_spacing.txt");
  const ToolRun derived = RunTool({"table", "--columns", "Pout,C/I3", tone});
  // The same exit code as for an unknown name, but the message must point to the option that makes
  // the column available, which the next call then uses.
  EXPECT_EQ(derived.exitCode, 2);
  EXPECT_THAT(derived.err, HasSubstr("column 'C/I3' is derived by the library, not read from "
                                     "the file; add --derived to show it"));
  const ToolRun asked = RunTool({"table", "--derived", "--columns", "Pout,C/I3", tone});
  ASSERT_EQ(asked.exitCode, 0) << asked.err;
  EXPECT_THAT(Lines(asked.out)[2], ::testing::MatchesRegex(" 1 +37.02 +30.65"));
}

// The setting and extra fields by what they are, the swept bias by the
// quiescent name the file gives it, a swept power file's bias line as
// written, what the library derived marked.
TEST(Info, WordsOfTheFile) {
  // Split into lines so that each expected text has to be a complete line, indentation included; a
  // substring would let trailing words slip through.
  const std::vector<std::string> multi =
      Lines(RunTool({"info", ExamplePath("swept_power_multi.txt")}).out);
  for (const char* line : {"  tuner settling: 50 ms", "  harmonic tuning: yes",
                           "  max compression: 3 dB", "  bias: mode 1 Vout= 28.0 Iout= 150.0"}) {
    EXPECT_THAT(multi, ::testing::Contains(std::string(line)));
  }
  EXPECT_THAT(Lines(RunTool({"info", ExamplePath("swept_power_single.txt")}).out),
              ::testing::Contains(std::string("  bias: Vout= 28.0 V, Iq_out= 150.0 mA")));
  // The swept current is listed with all its values behind one name and one unit, while the
  // constant voltage is given once.
  const ToolRun bias = RunTool({"info", ExamplePath("power_vs_bias.txt")});
  EXPECT_THAT(bias.out,
              HasSubstr("bias: mode 1, Vq_out 28 V, Iq_out 50, 100, 150, 200, 250, 300 mA"));
  EXPECT_THAT(RunTool({"info", ExamplePath("sweep_plan_older.txt")}).out,
              HasSubstr("bias: mode 1, Vq_out 28 V, Iq_out 100, 200 mA"));
  EXPECT_THAT(RunTool({"info", ExamplePath("power_vs_tone_spacing.txt")}).out,
              HasSubstr("Pout [dBm], Gt [dB] (derived), Carrier [dBm]"));
}

TEST(Table, UnmeasuredPlanPointsShowNoValues) {
  const ToolRun run = RunTool({"table", ExamplePath("sweep_plan.txt")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  // An unmeasured point keeps its row, so all 20 planned points are counted and not just the 19
  // measured ones.
  ASSERT_EQ(lines.size(), 2u + 20u);
  // Frequency 1, load state 1, drive step 3 was not measured.
  EXPECT_THAT(lines.back(), HasSubstr("  -  "));
  // The indices in the comment above count from 0: 12 points of the first frequency, 4 of load
  // state 0 and 3 earlier drive steps come before this one, which makes it row 20. Two digits fill
  // the number column, so there is no leading blank.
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
  // Forcing the swept power reading on a swept pull file keeps only its first sweep. The reading
  // still succeeds, and the loss is reported as a note on standard error.
  EXPECT_THAT(after.err, HasSubstr("only the first is shown"));
  EXPECT_THAT(after.out, HasSubstr("kind: swept power, multi-sweep layout"));
  // A 2nd harmonic load pull title also passes as a plain load pull.
  TempFile second(
      "2nd Harmonic Load Pull data file\n! h2\nDate/time: now\nFrequency 4.2800\n"
      "positions: 1\nGamma_dut Source (0.1 0.1) Load (0.2 0.2)\nFreq Pout_dBm\n"
      "0.5000 0.1000 4.28 30.00\n");
  // Without the option the title decides. The next call passes the number 1 in place of a kind
  // name and gets the plain load pull reading of the same file; neither expected text is contained
  // in the other.
  EXPECT_THAT(RunTool({"info", second.path()}).out, HasSubstr("kind: 2nd harmonic load pull"));
  EXPECT_THAT(RunTool({"--kind", "1", "info", second.path()}).out,
              HasSubstr("kind: load pull (fixed pull kind 1)"));
}

// One failing command line and what it must produce. The message is matched as a substring, so it
// may leave out the parts that vary, such as a temporary path.
struct ErrorCase {
  std::vector<std::string> arguments;
  int exitCode;
  std::string message;  // expected in standard error
};

TEST(Errors, MessagesAndExitCodes) {
  const std::string missing = ExamplePath("no_such_file.txt");
  const std::string single = ExamplePath("swept_power_single.txt");
  TempFile unknown("Noise figure data file\n1.0 2.0\n");
  // The title is a valid one, so the reader is chosen and then runs out of lines after the date.
  // The unknown file above fails earlier, at the title.
  TempFile truncated("Load Pull data file\n! cut short\nDate/time: now\n");
  // The cases with exit code 1 have a well-formed command line and fail on a file or directory;
  // those with 2 fail on the command line itself. An unknown sub-command is reported like a
  // missing one, and table rejects a second file by naming it.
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
    // The joined arguments only label a failure, since all cases run through the same lines of
    // code.
    std::string shown;
    for (const std::string& argument : c.arguments) shown += argument + " ";
    const ToolRun run = RunTool(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << shown << "\n" << run.err;
    EXPECT_THAT(run.err, HasSubstr(c.message)) << shown;
    // A failed single-file run must leave standard output empty, so that a script reading it gets
    // no partial result. Usage errors are not held to this here.
    if (c.exitCode == 1) {
      EXPECT_EQ(run.out, "") << shown;
    }
  }
}

// Every sub-command fails with a message when its output cannot be
// written in full: a full device as standard output or as the output file.
TEST(Errors, OutputThatCannotBeWritten) {
#ifdef _WIN32
  GTEST_SKIP() << "no /dev/full";
#else
  // /dev/full is a Linux device on which every write fails for lack of space. Other systems may
  // not have it, so the test is skipped there.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const std::string pull = ExamplePath("load_pull.txt");
  const std::string plan = ExamplePath("sweep_plan.txt");
  // Even the shortest output belongs here: it can fit into the stream's buffer, and then the
  // failure shows only when the buffer is flushed, so checking the single writes would miss it.
  const std::vector<std::string> toStandardOutput[] = {
      {"info", pull},
      {"table", pull},
      {"export", pull, "--format", "csv"},
      {"export", pull, "--format", "json"},
      {"export", pull, plan, "--format", "csv"},
      {"export", pull, "--format", "jsonl"},
      {"--help"},
  };
  for (const auto& arguments : toStandardOutput) {
    const ToolRun run = RunToolInto("/dev/full", arguments);
    EXPECT_EQ(run.exitCode, 1) << arguments.front() << " " << arguments.back();
    // Comparing the full list of lines also demands that the message appears once and that nothing
    // else is reported with it.
    EXPECT_EQ(Lines(run.err),
              std::vector<std::string>{"pullfile: cannot write the standard output"})
        << arguments.front() << " " << arguments.back();
  }
  // With -o the message has to name the output path instead of the standard output. Two input
  // files are exported into the one output.
  for (const char* format : {"csv", "jsonl"}) {
    const ToolRun run = RunTool({"export", pull, plan, "--format", format, "-o", "/dev/full"});
    EXPECT_EQ(run.exitCode, 1) << format;
    EXPECT_EQ(run.err, "pullfile: /dev/full: cannot write the output file\n") << format;
  }
#endif
}

TEST(Errors, OneBadFileDoesNotStopTheOthers) {
  const std::string missing = ExamplePath("no_such_file.txt");
  // The missing file is placed first on purpose: a program that stopped at it would never print
  // the load pull. The later success must not reset the exit code to 0 either.
  const ToolRun run = RunTool({"info", missing, ExamplePath("load_pull.txt")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_THAT(run.err, HasSubstr(missing));
  EXPECT_THAT(run.out, HasSubstr("kind: load pull"));
}

TEST(Usage, HelpAndVersion) {
  const ToolRun help = RunTool({"--help"});
  // Help that was asked for is a success, unlike a call without arguments, which ends with exit
  // code 2.
  EXPECT_EQ(help.exitCode, 0);
  for (const char* word : {"info", "table", "export", "--kind", "--version"}) {
    EXPECT_THAT(help.out, HasSubstr(word));
  }
  const ToolRun exportHelp = RunTool({"export", "--help"});
  EXPECT_EQ(exportHelp.exitCode, 0);
  EXPECT_THAT(exportHelp.out, HasSubstr("--linear"));
  const ToolRun version = RunTool({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  // Only the major number is fixed, so a new minor version does not break the test.
  EXPECT_THAT(version.out, HasSubstr("pullfile 1."));
}

}  // namespace
}  // namespace pullfile::tool::test
