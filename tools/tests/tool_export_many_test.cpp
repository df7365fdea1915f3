// `pullfile export` of many files and folders: one table whose rows carry
// their file, every readable file written, the others listed with their
// messages and exit status 1.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "run_tool.h"
#include "support/fixture.h"

namespace pullfile::tool::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using pullfile::test::ExamplePath;
using pullfile::test::ReadWholeFile;
using ::testing::HasSubstr;

// Binary mode keeps each "\n" a single byte on Windows too. The stream is a temporary, so the file
// is flushed and closed when the statement ends and the tool can open it at once.
void Write(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A campaign folder: two examples at different depths, a text that is no
// data file, and a load pull cut short.
struct Campaign {
  // The folders come first because copy_file does not create missing parents. The paths are kept
  // as strings to be compared with the tool's messages and its file column.
  Campaign() : root(ScratchDirectory()) {
    fs::create_directories(fs::path(root) / "dut1" / "2.14GHz");
    pull = (fs::path(root) / "dut1" / "2.14GHz" / "pull.txt").string();
    plan = (fs::path(root) / "dut1" / "plan.txt").string();
    broken = (fs::path(root) / "dut1" / "broken.txt").string();
    fs::copy_file(ExamplePath("load_pull.txt"), pull);
    fs::copy_file(ExamplePath("sweep_plan.txt"), plan);
    Write(fs::path(root) / "notes.txt", "Bench notes\nnothing to read here\n");
    // The title line marks this as a load pull file, so it is tried and counted as a failure. The
    // first line of notes.txt is no such title, so that file is passed over without a word.
    Write(broken, "Load Pull data file\n! cut short\nDate/time: now\n");
  }
  // Runs also when an ASSERT leaves the test early. The output table is written inside root, so it
  // goes with the folder.
  ~Campaign() { fs::remove_all(root); }
  std::string root, pull, plan, broken;
};

TEST(ExportMany, FolderAsOneCsvTableWithFailuresListed) {
  Campaign campaign;
  const std::string out = campaign.root + "/all.csv";
  const ToolRun run = RunTool({"export", campaign.root, "--format", "csv", "-o", out});
  EXPECT_EQ(run.exitCode, 1);
  // The failure with its message, then the count; the text file is passed over.
  EXPECT_THAT(run.err, HasSubstr(campaign.broken + ": Unexpected end of Load Pull data file"));
  EXPECT_THAT(run.err, HasSubstr("1 of 3 files could not be read; the others are written"));
  EXPECT_THAT(run.err, ::testing::Not(HasSubstr("notes.txt")));
  EXPECT_THAT(run.err, ::testing::Not(HasSubstr("export 1 of")));  // no terminal, no progress
  const std::vector<std::string> lines = Lines(ReadWholeFile(out));
  // One header, 13 load pull points and 20 plan rows. The plan's unmeasured row is written as
  // well, otherwise there would be 33 lines instead of 34.
  ASSERT_EQ(lines.size(), 1u + 13u + 20u);
  const std::vector<std::string> header = CsvCells(lines[0]);
  EXPECT_EQ(std::vector<std::string>(header.begin(), header.begin() + 3),
            (std::vector<std::string>{"file", "kind", "Valid []"}));
  // The set drops repeats, so comparing its size with the header's below shows whether a quantity
  // that both files hold, such as Pout, got one shared column or two.
  const std::set<std::string> headings(header.begin(), header.end());
  for (const char* heading :
       {"Pout [dBm]", "Tcase [degC]", "Plan_freq [GHz]", "\u0393Ld_mag [Mag]"}) {
    EXPECT_EQ(headings.count(heading), 1u) << heading;
  }
  EXPECT_EQ(headings.size(), header.size()) << "a column twice";
  std::map<std::string, int> rows;
  for (std::size_t r = 1; r < lines.size(); ++r) {
    const std::vector<std::string> cells = CsvCells(lines[r]);
    // A row has the full width of the joined header even where its own file lacks a column, such
    // as Plan_freq for the load pull.
    ASSERT_EQ(cells.size(), header.size()) << lines[r];
    ++rows[cells[0] + " " + cells[1]];
  }
  // Sorted by path: dut1/2.14GHz/pull.txt before dut1/plan.txt.
  EXPECT_EQ(rows, (std::map<std::string, int>{{campaign.pull + " load-pull", 13},
                                              {campaign.plan + " sweep-plan", 20}}));
  EXPECT_EQ(CsvCells(lines[1])[0], campaign.pull);
}

TEST(ExportMany, JsonLinesAgreeWithTheOneFileExport) {
  const std::string pull = ExamplePath("load_pull.txt");
  const std::string sweep = ExamplePath("swept_power_single.txt");
  const ToolRun run = RunTool({"export", "--format", "jsonl", pull, sweep});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 13u + 11u);
  const json one = json::parse(RunTool({"export", "--format", "json", sweep}).out);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const json row = json::parse(lines[k]);
    EXPECT_EQ(row["file"], k < 13 ? pull : sweep);
    EXPECT_EQ(row["Valid []"], 1);
    if (k >= 13) {
      const json& point = one["points"][k - 13];
      EXPECT_EQ(row["Pout [dBm]"], point["values"]["Pout"]);
      EXPECT_EQ(row["\u0393Ld_pha [Deg]"], point["values"]["\u0393Ld_pha"]);
      EXPECT_EQ(row["kind"], "swept-power-single");
    }
  }
  // One file as JSON lines: the same rows with their file.
  EXPECT_EQ(Lines(RunTool({"export", "--format", "jsonl", sweep}).out).size(), 11u);
}

// On a terminal (a pseudo-terminal of script(1)) standard error shows the
// progress, rewritten in place, and the messages on lines of their own.
TEST(ExportMany, ProgressLineOnATerminal) {
#ifdef _WIN32
  GTEST_SKIP() << "script(1) gives a terminal to Linux programs only";
#endif
  if (!fs::exists("/usr/bin/script")) GTEST_SKIP() << "no script(1) for a terminal";
  // The command below starts the tool directly, without the launcher, so a tool that needs one is
  // skipped.
  if (std::string(PULLFILE_TOOL_LAUNCHER) != "") GTEST_SKIP() << "a cross build's tool";
  const std::string scratch = ScratchDirectory();
  const std::string command = std::string(PULLFILE_TOOL) + " export --format csv -o " + scratch +
                              "/out.csv " + ExamplePath("load_pull.txt") + " " +
                              ExamplePath("no_such_file.txt") + " " +
                              ExamplePath("source_pull.txt");
  // With -e script(1) returns the exit status of its command, so the 1 is the tool's own. The
  // pseudo-terminal joins both output streams, which is why the messages are looked for in
  // run.out; the typescript goes to /dev/null.
  const ToolRun run = RunToolCommand("/usr/bin/script", {"-qec", command, "/dev/null"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_THAT(run.out, HasSubstr("\rpullfile: export 1 of 3 files"));
  EXPECT_THAT(run.out, HasSubstr("\rpullfile: export 3 of 3 files"));
  EXPECT_THAT(run.out, HasSubstr("\rpullfile: " + ExamplePath("no_such_file.txt") +
                                 ": cannot open the file"));
  // The missing file stands between the two good ones: 27 lines show that the export went on to
  // the third after the failure.
  EXPECT_EQ(Lines(ReadWholeFile(scratch + "/out.csv")).size(), 1u + 13u + 13u);
  fs::remove_all(scratch);
}

TEST(ExportMany, UsageAndEmptyFolders) {
  const ToolRun json = RunTool(
      {"export", "--format", "json", ExamplePath("load_pull.txt"), ExamplePath("source_pull.txt")});
  // Status 2 is for a request the tool refuses, here one JSON document for two files; status 1,
  // below, is for a proper request that found nothing to read.
  EXPECT_EQ(json.exitCode, 2);
  EXPECT_THAT(json.err, HasSubstr("--format jsonl or csv writes many"));
  const std::string empty = ScratchDirectory();
  const ToolRun none = RunTool({"export", "--format", "csv", empty});
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_THAT(none.err, HasSubstr("no data file found"));
  fs::remove_all(empty);
}

}  // namespace
}  // namespace pullfile::tool::test
