// What the tool reads of a file and what it says it leaves out: every sweep
// of a multi-sweep swept power file, the kind a forced --kind really read,
// and why a file could not be opened.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "run_tool.h"
#include "support/fixture.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace pullfile::tool::test {
namespace {

using nlohmann::json;
using pullfile::test::ExamplePath;
using pullfile::test::TempFile;
using ::testing::HasSubstr;
using ::testing::Not;

// Two sweeps of two points; its tuners present are the ones its Gamma_dut
// lines give, so a swept pull keeps every coefficient.
constexpr const char* kTwoSweeps =
    "Swept Power data file\n! two sweeps\nBias: mode 1 Vout= 28.0 Iout= 150.0\n"
    "Date/time: 05/15/2024 14:20:31\nFrequency 2.1400 GHz\nUser 0\n"
    "Tuner settling (ms)   : 50   harmonic tuning: no\n"
    "Power sweep start, stop, points: 16.0 18.0 2\nMax Compression (dB)          : 3.0\n"
    "Swept tuner: Load\nTuners present: Source Load\nNumber of sweeps: 2\n"
    "Gamma_dut: Source (0.5800 0.1200) Load (-0.5826 0.2121)\nSweep points = 2\n"
    "Freq Pin_avail_dBm Pout_dBm\n2.1400 16.00 30.48\n2.1400 18.00 32.46\n"
    "Gamma_dut: Source (0.5800 0.1200) Load (-0.6065 0.1289)\nSweep points = 2\n"
    "Freq Pin_avail_dBm Pout_dBm\n2.1400 16.00 30.18\n2.1400 18.00 32.16\n";

// Puts "export --format json" ahead of the caller's arguments, so that list may hold options as
// well as a path. The whole run goes back through `run`, which lets a caller check standard error
// after the JSON is parsed.
json ExportJson(const std::vector<std::string>& arguments, ToolRun* run) {
  std::vector<std::string> all{"export", "--format", "json"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  *run = RunTool(all);
  // EXPECT, since the ASSERT macros return without a value and cannot stand in a function that
  // returns json. A failed run is logged with its error text first; if its output is not JSON,
  // parse then throws and ends the test.
  EXPECT_EQ(run->exitCode, 0) << run->err;
  return json::parse(run->out);
}

// The two sweeps come out as one flat list of four points. Index 3 is the last point of the second
// sweep, hence state 1 counted from 0, Pout 32.16 and the load coefficient -0.6065 from the second
// Gamma_dut line.
TEST(MultiSweep, EverySweepAsOneStateOfTheSweptTuner) {
  TempFile two(kTwoSweeps);
  ToolRun run;
  const json exported = ExportJson({two.path()}, &run);
  EXPECT_EQ(run.err, "");  // nothing left out
  EXPECT_EQ(exported["kind"], "swept-pull");
  EXPECT_EQ(exported["announcedSweeps"], 2);
  // ASSERT, because the checks below index the array, and nlohmann's const operator[] does not
  // check the range.
  ASSERT_EQ(exported["points"].size(), 4u);
  EXPECT_EQ(exported["points"][3]["state"], 1);
  EXPECT_EQ(exported["points"][3]["values"]["Pout"], 32.16);
  EXPECT_EQ(exported["points"][3]["loadGamma"][0]["re"], -0.6065);
  const ToolRun info = RunTool({"info", two.path()});
  EXPECT_THAT(info.out, HasSubstr("sweeps: 2 announced, all read, one tuner state each"));
  EXPECT_THAT(info.out, HasSubstr("points: 4 (4 measured)"));
  // Two lines besides the points, then one line for each point.
  EXPECT_EQ(Lines(RunTool({"table", two.path()}).out).size(), 2u + 4u);

  // The example's Gamma_dut lines give a 2nd harmonic load coefficient for
  // a tuner the file does not name as present: all 18 points, and a note.
  const ToolRun pull = RunTool({"table", ExamplePath("swept_pull.txt")});
  // Coefficients beyond the tuners present are a matter for a note, not a failure: the exit status
  // stays 0 and every point is still listed.
  EXPECT_EQ(pull.exitCode, 0);
  EXPECT_EQ(Lines(pull.out).size(), 2u + 18u);
  EXPECT_THAT(pull.err, HasSubstr("also give load coefficients up to harmonic 2"));
}

// The first `count` lines of an example, with their line ends.
std::string FirstLines(const std::string& name, int count) {
  // The text must not begin with an empty line and `count` must be at least 1, since the search
  // for the first line end starts at offset 1.
  const std::string text = pullfile::test::ReadWholeFile(ExamplePath(name));
  std::size_t end = 0;
  // Each search starts just after the line end found before: for "ab\ncd\nef" and a count of 2,
  // `end` goes 2, then 5, and six characters are kept. The npos test must come before the next
  // search, because npos + 1 wraps to 0 and would start again from the top. A count beyond the
  // last line gives the whole text.
  for (int i = 0; i < count && end != std::string::npos; ++i) end = text.find('\n', end + 1);
  return text.substr(0, end == std::string::npos ? end : end + 1);
}

// An example, the number of its lines to keep, and the texts the tool must then give. An empty
// `note` marks the row where nothing is missing.
struct CutCase {
  const char* example;
  int lines;
  std::string sweeps;  // info's line
  std::string note;    // on standard error of every sub-command, exit status 0
};

// A multi-sweep file cut short: what the record holds, sweep by sweep,
// against what the file announces.
TEST(MultiSweep, FileCutShortSaysWhatIsMissing) {
  // After 30 lines the third sweep has not begun, so sweeps are missing. After 40 lines all three
  // have begun and only points are missing, which changes the wording of the note. The wave data
  // file is counted within its first sweep alone. The 1000-line row keeps the whole example and
  // shows that a complete file draws no such note.
  const CutCase cases[] = {
      {"swept_pull.txt", 30,
       "3 announced, 2 read, one tuner state each; the file ends in sweep 2, after 1 of its 6 "
       "points",
       "the file holds fewer sweeps than it announces: 3 sweeps announced, 2 read; the file ends "
       "in sweep 2, after 1 of its 6 points"},
      {"swept_pull.txt", 40,
       "3 announced, 3 read, one tuner state each; the file ends in sweep 3, after 1 of its 6 "
       "points",
       "the file holds fewer points than it announces: the file ends in sweep 3, after 1 of its "
       "6 points"},
      {"swept_power_multi.txt", 22,
       "2 announced, only the first read; sweep 1 holds 2 of its 9 points",
       "the file holds fewer points than it announces: sweep 1 holds 2 of its 9 points"},
      {"swept_pull.txt", 1000, "3 announced, all read, one tuner state each", ""},
  };
  for (const CutCase& c : cases) {
    TempFile cut(FirstLines(c.example, c.lines), pullfile::test::LineEnds::Lf);
    const std::string where = std::string(c.example) + " cut to " + std::to_string(c.lines);
    const ToolRun info = RunTool({"info", cut.path()});
    EXPECT_EQ(info.exitCode, 0) << where;
    // Contains compares whole lines, so the two leading spaces and the exact end of the text
    // count. A complaint added to the line of a complete file would fail here.
    EXPECT_THAT(Lines(info.out), ::testing::Contains("  sweeps: " + c.sweeps)) << where;
    // The same note is due whether the points go out as a table, CSV or JSON. The last argument
    // serves as the label in failures: the path for table, the format for export.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"table", cut.path()},
          std::vector<std::string>{"export", cut.path(), "--format", "csv"},
          std::vector<std::string>{"export", cut.path(), "--format", "json"}}) {
      const ToolRun run = RunTool(arguments);
      EXPECT_EQ(run.exitCode, 0) << where << " " << arguments.back();
      const std::string note = std::string("pullfile: ") + cut.path() + ": " + c.note;
      if (c.note.empty()) {
        // Only the word "fewer" is ruled out, not all error output: swept_pull.txt still draws the
        // note on its harmonic load coefficients, as the table run in the test above shows.
        EXPECT_THAT(run.err, Not(HasSubstr("fewer"))) << where;
      } else {
        EXPECT_THAT(Lines(run.err), ::testing::Contains(note)) << where << " " << arguments.back();
      }
    }
  }
}

// The arguments follow ExportJson's own, so they hold just the path and any --kind option.
struct FirstSweepCase {
  std::vector<std::string> arguments;
  std::size_t points;
  std::string note;  // on standard error, exit status 0
};

// Leaving out sweeps is allowed only if the user is told. Forced to the power sweep record,
// swept_pull.txt gives the 6 points of its first sweep instead of all 18.
TEST(MultiSweep, FirstSweepOnlyIsSaid) {
  const std::string wave = ExamplePath("swept_power_multi.txt");
  const std::string pull = ExamplePath("swept_pull.txt");
  // Wave data: the swept pull reader refuses the file, the power sweep
  // record holds its first sweep.  --kind swept-power asks for that record.
  const FirstSweepCase cases[] = {
      {{wave}, 9, "the file announces 2 sweeps; only the first is shown"},
      {{"--kind", "swept-power", pull}, 6, "the file announces 3 sweeps; only the first is shown"},
      {{"--kind", "swept-power-multi", pull}, 6, "announces 3 sweeps"},
  };
  for (const FirstSweepCase& c : cases) {
    ToolRun run;
    const json exported = ExportJson(c.arguments, &run);
    EXPECT_EQ(exported["points"].size(), c.points) << c.arguments.back();
    EXPECT_THAT(run.err, HasSubstr(c.note)) << c.arguments.back();
    // The exported kind names the layout that was read, not the option: --kind swept-power also
    // comes out as swept-power-multi here.
    EXPECT_EQ(exported["kind"], "swept-power-multi");
  }
  const ToolRun info = RunTool({"info", wave});
  EXPECT_EQ(info.exitCode, 0);
  EXPECT_THAT(info.out, HasSubstr("sweeps: 2 announced, only the first read"));
  EXPECT_THAT(info.err, HasSubstr("announces 2 sweeps"));
}

// Here the arguments are the complete command line, sub-command included, unlike those of
// FirstSweepCase.
struct ForcedCase {
  std::vector<std::string> arguments;
  int exitCode;
  std::string out;   // in standard output
  std::string note;  // in standard error; empty: nothing there
};

TEST(ForcedKind, NeverMislabels) {
  const std::string older = ExamplePath("sweep_plan_older.txt");
  const std::string current = ExamplePath("sweep_plan.txt");
  const std::string single = ExamplePath("swept_power_single.txt");
  const std::string load = ExamplePath("load_pull.txt");
  // Only the title speaks against --kind load-pull here. The body announces one position and holds
  // one, so the reader gets through and the note on the title can be checked.
  TempFile second(
      "2nd Harmonic Load Pull data file\n! h2\nDate/time: now\nFrequency 4.2800\n"
      "positions: 1\nGamma_dut Source (0.1 0.1) Load (0.2 0.2)\nFreq Pout_dBm\n"
      "0.5000 0.1000 4.28 30.00\n");
  // Both cut files have a title that names their kind and then end, so the kind is known but the
  // reader fails.
  TempFile cut("Load Pull data file\n! cut short\n");
  TempFile cutOlder("Sweep plan data file\n! cut short\n");
  // A forced kind does not always fail on another kind's file: swept-pull on the older sweep plan
  // succeeds and is reported as that sweep plan, while on the single-sweep file it ends with
  // status 1.
  const ForcedCase cases[] = {
      {{"--kind", "sweep-plan", "info", older},
       0,
       "kind: sweep plan, older layout",
       "read as sweep plan, older layout, not as --kind sweep-plan"},
      {{"--kind", "sweep-plan-older", "info", current},
       0,
       "kind: sweep plan, current layout",
       "not as --kind sweep-plan-older"},
      {{"--kind", "swept-pull", "info", older}, 0, "kind: sweep plan, older layout", "not as"},
      {{"--kind", "sweep-plan-older", "info", older}, 0, "kind: sweep plan, older layout", ""},
      // The single-sweep layout keeps its coefficients whatever --kind says.
      {{"--kind", "swept-power-multi", "info", single},
       0,
       "reflection coefficients: source fundamental; load fundamental",
       "read as swept power, single-sweep layout, not as --kind swept-power-multi"},
      {{"--kind", "swept-power", "info", single}, 0, "single-sweep layout", ""},
      {{"--kind", "load-pull", "info", second.path()},
       0,
       "kind: load pull (fixed pull kind 1)",
       "its title names a 2nd harmonic load pull; read as load pull as --kind asks"},
      {{"--kind", "sweep-plan", "info", load},
       1,
       "",
       "not a sweep plan file (--kind sweep-plan): File <"},
      {{"--kind", "swept-pull", "info", single},
       1,
       "",
       "not a multi-sweep swept power file (--kind swept-pull): Error reading sweep plan"},
      {{"--kind", "power-vs-bias", "info", load},
       1,
       "",
       "not a power vs bias file (--kind power-vs-bias): File <"},
      // A file of the kind asked for that its reader refuses is not called
      // another kind: the library's message alone.
      {{"--kind", "load-pull", "info", cut.path()},
       1,
       "",
       ": Unexpected end of Load Pull data file <"},
      {{"--kind", "sweep-plan", "info", cutOlder.path()},
       1,
       "",
       ": Error reading sweep plan data file <"},
  };
  for (const ForcedCase& c : cases) {
    const ToolRun run = RunTool(c.arguments);
    // Each row must begin with --kind and its value, because the label takes the value from index
    // 1 and the file from the end.
    const std::string shown = c.arguments[1] + " " + c.arguments.back();
    EXPECT_EQ(run.exitCode, c.exitCode) << shown << "\n" << run.err;
    EXPECT_THAT(run.out, HasSubstr(c.out)) << shown;
    if (c.note.empty()) {
      // An empty note is a check of its own: nothing at all may be written to standard error when
      // the file is what --kind asked for.
      EXPECT_EQ(run.err, "") << shown;
    } else {
      EXPECT_THAT(run.err, HasSubstr(c.note)) << shown;
    }
    // Picks the failing rows that expect the library's message alone. HasSubstr would still pass
    // if the tool put its own "not a ... file (--kind ...)" before that message, so its absence is
    // checked here.
    if (c.exitCode == 1 && c.note.find("(--kind") == std::string::npos) {
      EXPECT_THAT(run.err, Not(HasSubstr("(--kind"))) << shown;
    }
    // No row is really read as a swept pull, not even those that ask for one. A new row that is
    // read as one may not fit this check.
    EXPECT_THAT(run.out, Not(HasSubstr("swept pull"))) << shown;
  }
}

TEST(OpenFailures, EachWithItsOwnReason) {
  const std::string missing = ExamplePath("no_such_file.txt");
  EXPECT_THAT(RunTool({"info", missing}).err,
              HasSubstr(missing + ": cannot open the file: No such file or directory"));
  // The examples directory itself is given as the file.
  EXPECT_THAT(RunTool({"table", PULLFILE_EXAMPLES}).err,
              HasSubstr(": is a directory, not a data file"));
#ifndef _WIN32
  // Root passes over permission bits, so the last check could not fail as expected. The skip
  // leaves the test at once and therefore stands before the scratch directory is made; the two
  // checks above have already run.
  if (geteuid() == 0) GTEST_SKIP() << "root reads a file without read permission";
  const std::string scratch = ScratchDirectory();
  const std::string locked = scratch + "/locked.txt";
  { std::ofstream(locked) << "Load Pull data file\n"; }
  // Permissions go only after the file is written and its stream closed by the inner block.
  std::filesystem::permissions(locked, std::filesystem::perms::none);
  EXPECT_THAT(RunTool({"info", locked}).err, HasSubstr("cannot open the file: Permission denied"));
  // Removing a file needs write permission on its directory, not on the file, so the locked file
  // is no obstacle.
  std::filesystem::remove_all(scratch);
#endif
}

}  // namespace
}  // namespace pullfile::tool::test
