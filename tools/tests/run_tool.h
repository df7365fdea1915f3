// Running the built pullfile program from a test.
#pragma once

#include <string>
#include <vector>

namespace pullfile::tool::test {

struct ToolRun {
  int exitCode = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs the tool with these arguments (each quoted for the shell).
ToolRun RunTool(const std::vector<std::string>& arguments);

// Runs the tool with its standard output sent to outPath (out stays empty).
ToolRun RunToolInto(const std::string& outPath, const std::vector<std::string>& arguments);

// Runs another program the same way.
ToolRun RunToolCommand(const std::string& program, const std::vector<std::string>& arguments);

// A fresh, empty scratch directory for one test.
std::string ScratchDirectory();

// Lines of a text, without their line ends.
std::vector<std::string> Lines(const std::string& text);

// Cells of a CSV line without quoted fields.
std::vector<std::string> CsvCells(const std::string& line);

}  // namespace pullfile::tool::test
