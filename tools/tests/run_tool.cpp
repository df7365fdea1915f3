#include "run_tool.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>

#include "support/fixture.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace pullfile::tool::test {
namespace {

#ifdef _WIN32
// cmd.exe takes arguments in double quotes (the test arguments hold none).
std::string Quoted(const std::string& argument) { return "\"" + argument + "\""; }

// cmd.exe strips the first and the last quote of a line that starts with
// one: the whole line goes in one more pair.
std::string ShellLine(const std::string& command) { return "\"" + command + "\""; }
#else
std::string Quoted(const std::string& argument) {
  std::string quoted = "'";
  for (const char c : argument) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string ShellLine(const std::string& command) { return command; }
#endif

// The launcher of a cross build's tool (its words separated by spaces),
// then the tool itself.
std::string ToolCommand() {
  std::string command;
  std::istringstream launcher(PULLFILE_TOOL_LAUNCHER);
  std::string word;
  while (launcher >> word) command += Quoted(word) + " ";
  return command + Quoted(PULLFILE_TOOL);
}

int ExitCode(int status) {
#ifdef _WIN32
  return status;
#else
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

}  // namespace

std::string ScratchDirectory() {
  // Test programs run in parallel: names must differ between processes.
  static std::atomic<int> counter{0};
  static const unsigned process = std::random_device{}();
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  const auto path = std::filesystem::temp_directory_path() /
                    ("pullfile_tool_test_" + std::to_string(process) + "_" + std::to_string(stamp) +
                     "_" + std::to_string(counter++));
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
  return path.string();
}

namespace {

// `program` is the start of the command line, quoted for the shell;
// standard output goes to `outPath` when one is given.
ToolRun RunCommand(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& outPath = "") {
  const std::string scratch = ScratchDirectory();
  const std::string out = outPath.empty() ? scratch + "/out.txt" : outPath;
  const std::string err = scratch + "/err.txt";
  std::string command = program;
  for (const std::string& argument : arguments) command += " " + Quoted(argument);
  command += " >" + Quoted(out) + " 2>" + Quoted(err);
  ToolRun run;
  run.exitCode = ExitCode(std::system(ShellLine(command).c_str()));
  if (outPath.empty()) run.out = pullfile::test::ReadWholeFile(out);
  run.err = pullfile::test::ReadWholeFile(err);
  std::filesystem::remove_all(scratch);
  return run;
}

}  // namespace

ToolRun RunTool(const std::vector<std::string>& arguments) {
  return RunCommand(ToolCommand(), arguments);
}

ToolRun RunToolInto(const std::string& outPath, const std::vector<std::string>& arguments) {
  return RunCommand(ToolCommand(), arguments, outPath);
}

ToolRun RunToolCommand(const std::string& program, const std::vector<std::string>& arguments) {
  return RunCommand(Quoted(program), arguments);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // On Windows the tool's standard output is a text stream: CR LF ends.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> CsvCells(const std::string& line) {
  std::vector<std::string> cells;
  std::stringstream in(line);
  std::string cell;
  while (std::getline(in, cell, ',')) cells.push_back(cell);
  if (!line.empty() && line.back() == ',') cells.push_back("");
  return cells;
}

}  // namespace pullfile::tool::test
