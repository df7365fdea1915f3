// The readers against the conversion floor, file by file, in one run.
//
// For every generated file the floor (every line read, every number token
// converted with strtod) and the reader (one read call through the public
// interface and its release) are timed one after the other.  The summary
// gives MB/s, points per second, the reader's time as a multiple of the
// floor's, the peak memory of a process that reads the file once against
// the bytes of the records it built, and the growth of the time per point
// over the sweep plan series.
//
// Own options (before the benchmark library's):
//   --data_dir=DIR   where the generated files are kept (made when missing)
//   --table=FILE     also write the summary as a Markdown table
//   --quick          only the files below 100,000 points
//   --cold_runs=N    fresh processes per large file and thread setting for
//                    the cold reads (default 7; 0 leaves them out)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "floor.h"
#include "generate.h"
#include "records.h"

namespace pullfile::bench {
namespace {

struct Case {
  std::string file;    // name of the generated file
  std::string reader;  // what reads it
  std::string series;  // growth series it belongs to, or empty
  ReaderKind kind;
  const char* peakKind;        // argument of the peak tool
  int layout;                  // expected planLayout of the sweep plan reads
  std::int64_t storedPerFile;  // points the reader stores; 0: all of the file's
  bool large;                  // 100,000 points or more: left out by --quick
  bool cold;                   // one of the large files timed as a host's one cold read
  std::function<Written(const std::string&)> generate;
};

std::vector<Case> AllCases() {
  using namespace std::placeholders;
  const ReaderKind fixed = ReaderKind::kFixedPull, plan = ReaderKind::kSweepPlan;
  std::vector<Case> cases;
  for (int positions : {1000, 10000, 30000}) {
    cases.push_back({"fixed_pull_" + std::to_string(positions) + ".txt", "fixed pull", "fixed pull",
                     fixed, "fixed", 0, 0, false, positions == 30000,
                     std::bind(WriteFixedPull, _1, positions)});
  }
  // Frequencies x load states x 3 voltages x 17 powers, 1 % unmeasured.
  const std::pair<int, int> shapes[] = {{1, 20}, {4, 49}, {40, 49}, {401, 49}};
  for (auto [frequencies, states] : shapes) {
    const int points = frequencies * states * 51;
    cases.push_back({"sweep_plan_" + std::to_string(points) + ".txt", "sweep plan", "sweep plan",
                     plan, "plan", PULLFILE_PLAN_CURRENT, 0, points >= 100000, points > 1000000,
                     std::bind(WriteSweepPlan, _1, frequencies, states)});
  }
  // 100 frequencies x 50 load states x 50 powers, with two sweep levels of
  // one step between them and few columns: more records per byte of file.
  const PlanShape single{100, 50, 1, 50, 2, true};
  cases.push_back({"sweep_plan_250000.txt", "sweep plan", "", plan, "plan", PULLFILE_PLAN_CURRENT,
                   0, true, true,
                   [single](const std::string& path) { return WriteShapedPlan(path, single); }});
  cases.push_back({"older_plan_210000.txt", "older sweep plan", "", plan, "plan",
                   PULLFILE_PLAN_OLDER, 0, true, true, std::bind(WriteOlderPlan, _1, 20, 100)});
  cases.push_back({"swept_pull_51000.txt", "swept pull", "", plan, "plan", PULLFILE_PLAN_OLDER, 0,
                   false, true, std::bind(WriteMultiSweep, _1, 1000, 51, false)});
  // The swept power reader keeps the first sweep of a multi-sweep file.
  cases.push_back({"multi_sweep_waves_808.txt", "swept power, wave data", "",
                   ReaderKind::kPowerSweep, "sweep", 0, 101, false, false,
                   std::bind(WriteMultiSweep, _1, 8, 101, true)});
  return cases;
}

// What the run learns about one file.
struct Result {
  std::int64_t fileBytes = 0;
  std::int64_t filePoints = 0;
  std::int64_t storedPoints = 0;
  std::int64_t recordBytes = 0;
  std::int64_t peakBytes = 0;
  std::string checksum;
  std::string problem;  // why the reader could not be timed
  std::vector<double> floorSeconds;
  std::vector<double> readerSeconds;
  std::vector<double> freshSeconds;       // one read in a process of its own
  std::vector<double> freshFloorSeconds;  // the floor likewise
  std::vector<double> freshPagesSeconds;  // fresh pages of the record's size alone
  // A host's one cold read: read and release against the floor in one
  // fresh process, with the default threads and with PULLFILE_THREADS=1.
  std::vector<double> coldRatios[2];
  std::vector<double> coldSeconds[2];
  std::vector<double> coldFloorSeconds[2];
};

double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : 0.5 * (values[mid - 1] + values[mid]);
}

// Generates the file unless an earlier run left it complete; the ".points"
// note is written last, so a file without one is incomplete.
Written Prepare(const Case& c, const std::string& path) {
  const std::string note = path + ".points";
  std::ifstream in(note);
  Written written;
  if (in >> written.points >> written.bytes && std::filesystem::exists(path) &&
      std::int64_t(std::filesystem::file_size(path)) == written.bytes) {
    return written;
  }
  std::fprintf(stderr, "generating %s\n", path.c_str());
  written = c.generate(path);
  std::ofstream(note) << written.points << ' ' << written.bytes << '\n';
  return written;
}

// Runs the peak tool once; its "key=value" fields.
// The peak tool's invocation: what comes before the file and after it, and
// variables of its environment ("PULLFILE_THREADS=1").
struct PeakCall {
  std::string before;
  std::string after;
  std::string environment;
};

// Runs the peak tool once with the given arguments, its output kept in
// the file out; its "key=value" fields.
std::map<std::string, std::string> RunPeakTool(const std::string& environment,
                                               const std::string& arguments,
                                               const std::string& out) {
  const std::string command =
      environment + " \"" + PULLFILE_PEAK_TOOL + "\" " + arguments + " > \"" + out + "\"";
  std::map<std::string, std::string> fields;
  if (std::system(command.c_str()) != 0) return fields;
  std::ifstream in(out);
  std::string line;
  std::getline(in, line);
  std::replace(line.begin(), line.end(), '=', ' ');
  std::istringstream words(line);
  std::string key, value;
  while (words >> key >> value) fields[key] = value;
  return fields;
}

std::map<std::string, std::string> RunPeakTool(const PeakCall& call, const std::string& path) {
  return RunPeakTool(call.environment, call.before + " \"" + path + "\" " + call.after,
                     path + ".peak");
}

// The peak tool reads the file once in a process of its own; three such
// processes, in turns with three of the floor and three that only take the
// pages of a block of the record's size, give the peak and the times of a
// read, of the floor and of the system's work on fresh pages in a fresh
// process.
void MeasurePeak(const Case& c, const std::string& path, Result* r) {
  for (int run = 0; run < 3; ++run) {
    auto floor = RunPeakTool({"floor", "", ""}, path);
    if (floor.count("read_seconds"))
      r->freshFloorSeconds.push_back(std::stod(floor["read_seconds"]));
    auto fields = RunPeakTool({c.peakKind, "", ""}, path);
    if (!fields.count("read_seconds")) return;
    r->peakBytes = std::max(r->peakBytes, std::int64_t(std::stoll(fields["peak_bytes"])));
    r->checksum = fields["checksum"];
    r->freshSeconds.push_back(std::stod(fields["read_seconds"]));
    auto pages = RunPeakTool("", "pages " + fields["record_bytes"], path + ".peak");
    if (pages["status"] == "0") r->freshPagesSeconds.push_back(std::stod(pages["read_seconds"]));
  }
}

// A host's one cold read of each large file: processes of their own, in
// turns over the files and the two thread settings so that a change in the
// machine's load meets all alike, the floor first in half of them and the
// reader first in the other half.
void MeasureCold(const std::vector<Case>& cases, const std::vector<std::string>& paths,
                 std::vector<Result>* results, int runs) {
  for (int run = 0; run < runs; ++run) {
    for (std::size_t i = 0; i < cases.size(); ++i) {
      Result& r = (*results)[i];
      if (!cases[i].cold || !r.problem.empty()) continue;
      for (int single = 0; single < 2; ++single) {
        const PeakCall call{std::string("cold ") + cases[i].peakKind, run % 2 ? "reader-first" : "",
                            single ? "PULLFILE_THREADS=1" : ""};
        auto fields = RunPeakTool(call, paths[i]);
        if (!fields.count("cold_seconds") || fields["status"] != "0") continue;
        const double cold = std::stod(fields["cold_seconds"]);
        const double floor = std::stod(fields["floor_seconds"]);
        r.coldSeconds[single].push_back(cold);
        r.coldFloorSeconds[single].push_back(floor);
        r.coldRatios[single].push_back(cold / floor);
      }
    }
  }
}

// One checked read: the reader must succeed, choose the expected layout
// and store every point the file holds.
void Verify(const Case& c, const std::string& path, Result* r) {
  ReaderRun run(c.kind);
  const int status = run.Read(path);
  const RecordStats stats = run.Stats();
  r->storedPoints = stats.points;
  r->recordBytes = stats.bytes;
  const std::int64_t expected = c.storedPerFile > 0 ? c.storedPerFile : r->filePoints;
  if (status != 0) {
    r->problem = std::string("read failed: ") + run.error();
  } else if (c.kind == ReaderKind::kSweepPlan && run.planLayout() != c.layout) {
    r->problem = "read into the wrong layout " + std::to_string(run.planLayout());
  } else if (stats.points != expected) {
    r->problem =
        "stored " + std::to_string(stats.points) + " of " + std::to_string(expected) + " points";
  }
}

double Seconds(const std::function<void()>& body) {
  const auto start = std::chrono::steady_clock::now();
  body();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Floor and reader run in turns within one benchmark, so that a change in
// the machine's load meets both alike; the benchmark's own time is the
// reader's.  Small files get more turns, large ones at least three.
void RegisterCase(const Case& c, const std::string& path, Result* r) {
  auto turns = [c, path, r](benchmark::State& state) {
    if (!r->problem.empty()) {
      state.SkipWithError(r->problem.c_str());
      return;
    }
    ReaderRun run(c.kind);
    for (auto _ : state) {
      FloorResult floor;
      r->floorSeconds.push_back(Seconds([&] { ReadFloor(path, &floor); }));
      benchmark::DoNotOptimize(floor.sum);
      const double reader = Seconds([&] {
        run.Read(path);
        run.Free();
      });
      r->readerSeconds.push_back(reader);
      state.SetIterationTime(reader);
    }
    const double floorTime = Median(r->floorSeconds);
    state.SetBytesProcessed(state.iterations() * r->fileBytes);
    state.SetItemsProcessed(state.iterations() * r->storedPoints);
    state.counters["floor_MB/s"] = double(r->fileBytes) / 1e6 / floorTime;
    state.counters["floor_ratio"] = Median(r->readerSeconds) / floorTime;
    state.counters["records_MB"] = double(r->recordBytes) / 1e6;
    state.counters["peak_MB"] = double(r->peakBytes) / 1e6;
  };
  const auto iterations =
      benchmark::IterationCount(std::clamp<std::int64_t>(400000000 / r->fileBytes, 3, 300));
  benchmark::RegisterBenchmark(("read/" + c.file).c_str(), turns)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(iterations);
}

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The summary as Markdown: one row per file, then the growth series.
std::string Summary(const std::vector<Case>& cases, const std::vector<Result>& results) {
  std::ostringstream t;
  t << "| File | Reader | File MB | Points | Reader ms | Floor ms | Reader / floor | "
       "Reader MB/s | Points/s | Fresh process: reader ms | floor ms | reader / floor | "
       "Records MB | Peak MB | Peak limit MB |\n"
    << "|---|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|\n";
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Result& r = results[i];
    const double reader = Median(r.readerSeconds), floor = Median(r.floorSeconds);
    const double mb = double(r.fileBytes) / 1e6;
    t << "| " << cases[i].file << " | " << cases[i].reader << " | " << Format("%.1f", mb) << " | "
      << r.storedPoints << " | ";
    if (!r.problem.empty() || reader <= 0) {
      t << (r.problem.empty() ? "not run" : "not timed: " + r.problem)
        << " | | | | | | | | | | |\n";
      continue;
    }
    t << Format("%.1f", reader * 1e3) << " | " << Format("%.1f", floor * 1e3) << " | "
      << Format("%.2f", reader / floor) << " | " << Format("%.0f", mb / reader) << " | "
      << Format("%.3g", double(r.storedPoints) / reader) << " | "
      << Format("%.1f", Median(r.freshSeconds) * 1e3) << " | "
      << Format("%.1f", Median(r.freshFloorSeconds) * 1e3) << " | "
      << Format("%.2f", Median(r.freshSeconds) / Median(r.freshFloorSeconds)) << " | "
      << Format("%.1f", double(r.recordBytes) / 1e6) << " | "
      << Format("%.1f", double(r.peakBytes) / 1e6) << " | "
      << Format("%.1f", (1.1 * double(r.recordBytes) + 16e6) / 1e6) << " |\n";
  }
  t << "\nA host's one cold read: one read and the release of its record in a fresh process, "
       "against the floor in that process (medians of interleaved processes):\n\n"
    << "| File | Reader | Points | Runs | Read + release ms | Floor ms | Read / floor | "
       "PULLFILE_THREADS=1: ms | floor ms | read / floor |\n"
    << "|---|---|--:|--:|--:|--:|--:|--:|--:|--:|\n";
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Result& r = results[i];
    if (r.coldRatios[0].empty()) continue;
    t << "| " << cases[i].file << " | " << cases[i].reader << " | " << r.storedPoints << " | "
      << r.coldRatios[0].size();
    for (int single = 0; single < 2; ++single) {
      t << " | " << Format("%.1f", Median(r.coldSeconds[single]) * 1e3) << " | "
        << Format("%.1f", Median(r.coldFloorSeconds[single]) * 1e3) << " | "
        << Format("%.2f", Median(r.coldRatios[single]));
    }
    t << " |\n";
  }
  struct Row {
    std::int64_t points;
    double loopNs, freshNs, pagesNs;
  };
  std::map<std::string, std::vector<Row>> series;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Result& r = results[i];
    if (cases[i].series.empty() || r.readerSeconds.empty() || r.storedPoints == 0) continue;
    const double points = double(r.storedPoints);
    series[cases[i].series].push_back({r.storedPoints, Median(r.readerSeconds) * 1e9 / points,
                                       Median(r.freshSeconds) * 1e9 / points,
                                       Median(r.freshPagesSeconds) * 1e9 / points});
  }
  for (const auto& [name, rows] : series) {
    t << "\nGrowth, " << name << " (time per point against the largest file):\n\n"
      << "| Points | ns per point, repeated reads | against the largest | "
         "ns per point, fresh process | against the largest | "
         "ns per point, fresh pages alone | against the largest |\n"
      << "|--:|--:|--:|--:|--:|--:|--:|\n";
    for (const Row& row : rows) {
      t << "| " << row.points << " | " << Format("%.0f", row.loopNs) << " | "
        << Format("%+.1f %%", 100.0 * (row.loopNs / rows.back().loopNs - 1.0)) << " | "
        << Format("%.0f", row.freshNs) << " | "
        << Format("%+.1f %%", 100.0 * (row.freshNs / rows.back().freshNs - 1.0)) << " | "
        << (rows.back().pagesNs > 0.0
                ? Format("%.0f", row.pagesNs) + " | " +
                      Format("%+.1f %%", 100.0 * (row.pagesNs / rows.back().pagesNs - 1.0))
                : std::string(" | "))
        << " |\n";
    }
  }
  return t.str();
}

// Takes this program's own options out of argv.
std::string TakeOption(int* argc, char** argv, const std::string& name, std::string fallback) {
  for (int i = 1; i < *argc; ++i) {
    const std::string arg = argv[i];
    if (arg == name || arg.rfind(name + "=", 0) == 0) {
      fallback = arg == name ? "1" : arg.substr(name.size() + 1);
      for (int j = i; j + 1 < *argc; ++j) argv[j] = argv[j + 1];
      --*argc;
      break;
    }
  }
  return fallback;
}

}  // namespace
}  // namespace pullfile::bench

int main(int argc, char** argv) {
  using namespace pullfile::bench;
  std::setlocale(LC_ALL, "C");
  const std::string dataDir = TakeOption(&argc, argv, "--data_dir", PULLFILE_BENCH_DATA);
  const std::string table = TakeOption(&argc, argv, "--table", "");
  const bool quick = TakeOption(&argc, argv, "--quick", "") == "1";
  const int coldRuns = std::stoi(TakeOption(&argc, argv, "--cold_runs", "7"));
  benchmark::Initialize(&argc, argv);
  std::filesystem::create_directories(dataDir);

  std::vector<Case> cases;
  for (const Case& c : AllCases()) {
    if (!quick || !c.large) cases.push_back(c);
  }
  std::vector<Result> results(cases.size());
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string& path =
        paths.emplace_back((std::filesystem::path(dataDir) / cases[i].file).string());
    const Written written = Prepare(cases[i], path);
    results[i].fileBytes = written.bytes;
    results[i].filePoints = written.points;
    Verify(cases[i], path, &results[i]);
    if (results[i].problem.empty()) MeasurePeak(cases[i], path, &results[i]);
    RegisterCase(cases[i], path, &results[i]);
  }
  MeasureCold(cases, paths, &results, coldRuns);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  const std::string summary = Summary(cases, results);
  std::printf("\n%s", summary.c_str());
  if (!table.empty()) std::ofstream(table) << summary;
  bool failed = false;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Result& r = results[i];
    std::fprintf(stderr, "%s %s checksum %s\n", r.problem.empty() ? "ok" : "FAILED",
                 cases[i].file.c_str(), r.checksum.c_str());
    failed = failed || !r.problem.empty();
  }
  return failed ? 1 : 0;
}
