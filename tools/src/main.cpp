// pullfile: look into bench data files and export them.
//
//   pullfile info FILE...                     what each file is and holds
//   pullfile table FILE [--columns N,...]     the points as a table
//   pullfile export FILE... --format csv|json|jsonl [-o OUT] [--linear]
//
// Exit status: 0 success, 1 a file could not be read (or the output not
// written), 2 wrong usage.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

#include "columns.h"
#include "commands.h"
#include "export_many.h"
#include "reading.h"

namespace pullfile::tool {
namespace {

constexpr int kReadFailure = 1;
constexpr int kUsageError = 2;

struct Options {
  std::string kind;
  std::vector<std::string> files;
  std::string file;
  std::string format;
  std::string output;
  std::vector<std::string> columns;
  bool linear = false;
  bool derived = false;
};

void Complain(const std::string& path, const std::string& message) {
  std::cerr << "pullfile: " << path << ": " << message << '\n';
}

void Report(const std::string& path, const ReadOutcome& outcome) {
  for (const std::string& note : outcome.notes) Complain(path, note);
  if (!outcome.data) Complain(path, outcome.error);
}

std::optional<Dataset> Load(const std::string& path, const std::string& kindOption) {
  ReadOutcome outcome = ReadDataset(path, kindOption);
  Report(path, outcome);
  return std::move(outcome.data);
}

// Tables and exports leave out what the library derived unless --derived.
void DropDerived(Dataset& data, const Options& options) {
  if (options.derived) return;
  std::erase_if(data.columns, [](const Column& column) { return column.derived; });
}

// "Pout, Gt" as well as "Pout,Gt".
std::vector<std::string> TrimmedNames(const std::vector<std::string>& names) {
  std::vector<std::string> trimmed;
  for (const std::string& name : names) {
    const auto first = name.find_first_not_of(" \t");
    trimmed.push_back(first == std::string::npos
                          ? std::string()
                          : name.substr(first, name.find_last_not_of(" \t") - first + 1));
  }
  return trimmed;
}

// Why the first --columns name that picks nothing picks nothing, if one
// does: the file has no such column, or the library derived it and
// --derived is not given.
std::optional<std::string> UnknownColumn(const Dataset& data,
                                         const std::vector<std::string>& wanted, bool derived) {
  std::vector<std::string> names;
  for (const IndexColumn& index : data.indexColumns) names.push_back(index.name);
  for (const Column& column : data.columns) {
    if (derived || !column.derived) names.push_back(column.name);
  }
  for (const std::string& name : wanted) {
    const auto same = [&](const std::string& column) { return SameColumnName(column, name); };
    if (std::any_of(names.begin(), names.end(), same)) continue;
    const bool isDerived = std::any_of(data.columns.begin(), data.columns.end(),
                                       [&](const Column& column) { return same(column.name); });
    if (isDerived) {
      return "column '" + name +
             "' is derived by the library, not read from the file; add --derived to show it";
    }
    std::string list;
    for (const std::string& column : names) list += (list.empty() ? "" : ", ") + column;
    return "no column '" + name + "'; the columns are " + list;
  }
  return std::nullopt;
}

int RunInfo(const Options& options) {
  int status = 0;
  bool first = true;
  for (const std::string& path : options.files) {
    const auto data = Load(path, options.kind);
    if (!data) {
      status = kReadFailure;
      continue;
    }
    if (!first) std::cout << '\n';
    first = false;
    WriteInfo(*data, std::cout);
  }
  return status;
}

int RunTable(const Options& options) {
  auto data = Load(options.file, options.kind);
  if (!data) return kReadFailure;
  const std::vector<std::string> picked = TrimmedNames(options.columns);
  if (const auto unknown = UnknownColumn(*data, picked, options.derived)) {
    Complain(options.file, *unknown);
    return kUsageError;
  }
  DropDerived(*data, options);
  WriteTable(*data, options.linear, picked, std::cout);
  return 0;
}

int WriteOutput(const Options& options, const std::string& text) {
  if (options.output.empty() || options.output == "-") {
    std::cout << text;
    return 0;  // Run checks standard output
  }
  std::ofstream out(options.output, std::ios::binary);
  out << text;
  out.close();
  if (!out) {
    Complain(options.output, "cannot write the output file");
    return kReadFailure;
  }
  return 0;
}

// One file as CSV or as one JSON object.
int RunExportOne(const Options& options) {
  auto data = Load(options.files.front(), options.kind);
  if (!data) return kReadFailure;
  DropDerived(*data, options);
  std::ostringstream text;
  if (options.format == "csv") {
    WriteCsv(*data, options.linear, text);
  } else {
    // A path that is not UTF-8 must not stop the export.
    text << ToJson(*data, options.linear)
                .dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
         << '\n';
  }
  return WriteOutput(options, text.str());
}

// Many files (or folders) as one table with a file column: every file that
// can be read is written; those that cannot are listed and give status 1.
int RunExportMany(const Options& options, std::ostream& out) {
  const std::vector<std::string> files = ExpandInputs(options.files);
  if (files.empty()) {
    std::cerr << "pullfile: no data file found (a folder gives the files whose title names a "
                 "kind)\n";
    return kReadFailure;
  }
  ProgressLine progress(files.size());
  CombinedCsv csv;
  std::size_t failed = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    ReadOutcome outcome = ReadDataset(files[i], options.kind);
    if (!outcome.data || !outcome.notes.empty()) {
      progress.Clear();
      Report(files[i], outcome);
    }
    progress.Show(i + 1);
    auto& data = outcome.data;
    if (!data) {
      ++failed;
      continue;
    }
    DropDerived(*data, options);
    if (options.format == "csv") {
      csv.Add(*data, options.linear);
    } else {
      WriteJsonLines(*data, options.linear, out);
    }
  }
  progress.Clear();
  if (options.format == "csv") csv.Write(out);
  out.flush();
  if (failed == 0) return 0;
  std::cerr << "pullfile: " << failed << " of " << files.size()
            << " files could not be read; the others are written\n";
  return kReadFailure;
}

bool IsFolder(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

int RunExport(const Options& options) {
  const bool many = options.files.size() > 1 || options.format == "jsonl" ||
                    std::any_of(options.files.begin(), options.files.end(), IsFolder);
  if (!many) return RunExportOne(options);
  if (options.format == "json") {
    std::cerr << "pullfile: --format json writes one file; --format jsonl or csv writes many\n";
    return kUsageError;
  }
  if (options.output.empty() || options.output == "-") return RunExportMany(options, std::cout);
  std::ofstream out(options.output, std::ios::binary);
  if (!out) {
    Complain(options.output, "cannot write the output file");
    return kReadFailure;
  }
  const int status = RunExportMany(options, out);
  out.close();
  if (!out) {
    Complain(options.output, "cannot write the output file");
    return kReadFailure;
  }
  return status;
}

std::string KindCheck(const std::string& name) {
  return KindFromName(name) ? std::string() : "unknown kind '" + name + "'; one of " + KindNames();
}

constexpr const char* kLinearHelp =
    "The powers and gains that the library stores linear (Pin_avail, Pin_deliv, Pout, Gt, Gp, "
    "Ppk, Ppk_ave_ratio, Ppk_min_ratio) as stored: mW and plain ratios; every other dBm or dB "
    "quantity stays as the file wrote it";
constexpr const char* kDerivedHelp =
    "Also the quantities that the library derived rather than read (a gain or the efficiency "
    "without a column of its own, the C/I ratios)";

int Run(int argc, char** argv) {
  CLI::App app{"Inspect and export the data files of a load-pull / source-pull bench."};
  app.set_version_flag("--version", "pullfile " PULLFILE_TOOL_VERSION);
  // A Windows path may start with "/" (the root of the current drive): no
  // "/option" spellings, on Windows either; the subcommands inherit this.
  app.allow_windows_style_options(false);
  app.require_subcommand(1);
  app.fallthrough();
  Options options;
  app.add_option(
         "--kind", options.kind,
         "Read the files as this kind instead of the one their title names (" + KindNames() + ")")
      ->check(CLI::Validator(KindCheck, "KIND"));

  CLI::App* info = app.add_subcommand("info", "Say what each file is and what it holds");
  info->add_option("FILE", options.files, "Data files")->required();
  CLI::App* table = app.add_subcommand("table", "Show the points of a file as a table");
  table->add_option("FILE", options.file, "Data file")->required();
  table->add_flag("--linear", options.linear, kLinearHelp);
  table->add_option("--columns", options.columns, "Show only these columns (NAME,NAME,...)")
      ->delimiter(',');
  table->add_flag("--derived", options.derived, kDerivedHelp);
  CLI::App* exporter = app.add_subcommand(
      "export", "Write every point as CSV or JSON; many files (or folders) as one table");
  exporter
      ->add_option("FILE", options.files,
                   "Data files, or folders: the files under them whose title names a kind")
      ->required();
  exporter
      ->add_option("--format", options.format,
                   "csv, json (one file) or jsonl (one JSON object per point); with many files "
                   "each row starts with its file and kind")
      ->required()
      ->check(CLI::IsMember({"csv", "json", "jsonl"}));
  exporter->add_option("-o,--output", options.output, "Output file (default: standard output)");
  exporter->add_flag("--linear", options.linear, kLinearHelp);
  exporter->add_flag("--derived", options.derived, kDerivedHelp);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const int code = app.exit(error, std::cout, std::cerr);
    return code == 0 ? 0 : kUsageError;
  }
  if (info->parsed()) return RunInfo(options);
  if (table->parsed()) return RunTable(options);
  return RunExport(options);
}

// Output that did not reach standard output in full (a full disk, a closed
// pipe) fails the run, whatever the sub-command made of its files.
int WithOutputChecked(int status) {
  if (std::cout.flush()) return status;
  std::cerr << "pullfile: cannot write the standard output\n";
  return kReadFailure;
}

}  // namespace
}  // namespace pullfile::tool

int main(int argc, char** argv) {
  try {
    return pullfile::tool::WithOutputChecked(pullfile::tool::Run(argc, argv));
  } catch (const std::exception& error) {
    std::cerr << "pullfile: " << error.what() << '\n';
    return 1;
  }
}
