// A sweep plan of the current layout, line by line:
//
//   title              "Power sweep plan data file"
//   label              "! text"
//   date               "Date/time: 05/14/2011 10:00"
//   frequency count    "Frequencies = 2"
//   sweep count        "Sweeps = 2"
//   one line per sweep "Sweep 1: <Pout> <dBm>"   name and unit, outermost first
//   one line           not interpreted (the table heading)
//   frequency table    "1.900 2 3": frequency, then the step count of each sweep
//   user block         "User params = 2", "User names: ...", "User units: ..."
//                      (each optional), then one line not interpreted
//   per frequency, separated by one line:
//     "Frequency = 1.900"
//     "LSNA data: pairs = 1 harmonics = 2 sidebands = 0 scale = 1.0" (optional)
//     "Source gammas = 1 Load gammas = 1"  pairs per point line
//     column header
//     one point line per step combination, innermost sweep fastest:
//       measured flag, source pairs, load pairs, data columns
//     wave data, one entry per point (one ignored line for an unmeasured point)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/catalog.h"
#include "core/data_line.h"
#include "core/error_text.h"
#include "core/header_map.h"
#include "core/lsna.h"
#include "core/memory.h"
#include "core/page_provider.h"
#include "core/parallel_points.h"
#include "core/scan.h"
#include "core/text.h"
#include "core/text_file.h"
#include "core/threads.h"
#include "core/user_block.h"
#include "sweep_plan/plan_lines.h"
#include "sweep_plan/point_tree.h"
#include "sweep_plan/sweep_plan.h"

namespace pullfile {
namespace {

constexpr std::size_t kLineLimit = 4096;    // at most 4095 characters a line
constexpr std::size_t kSweepTextSize = 19;  // sweep names and units: 18 characters
constexpr double kFrequencyTolerance = 1e-9;

struct SweepKindName {
  const char* name;
  int16_t code;
};

constexpr SweepKindName kSweepKinds[] = {
    {"Freq", 1},
    {"Pin_avail", 2},
    {"Pout", 3},
    {"Vq_out", 4},
    {"V_out", 4},
    {"Iq_out", 5},
    {"I_out", 5},
    {"Vq_in", 6},
    {"V_in", 6},
    {"Iq_in", 7},
    {"I_in", 7},
    {"Vq_aux1", 8},
    {"V_aux1", 8},
    {"Vq_aux2", 9},
    {"V_aux2", 9},
    {"Vq_aux3", 10},
    {"V_aux3", 10},
    {"Vq_aux4", 11},
    {"V_aux4", 11},
    {"Tone_sep", 12},
    {"Tcontrol", 13},
    {"F0 Source Gamma", 100},
    {"F1 Source Gamma", 100},
    {"F0 Load Gamma", 101},
    {"F1 Load Gamma", 101},
    {"F2 Load Gamma", 102},
    {"F3 Load Gamma", 103},
    {"F2 Source Gamma", 104},
    {"F3 Source Gamma", 105},
};

// Copies the text after an opening "<" up to its ">" (at most 18
// characters).
void CopyBracketed(char (&destination)[20], const char* open) {
  (void)CopyBounded(destination, open + 1, kSweepTextSize);
  if (char* close = std::strchr(destination, '>')) *close = '\0';
}

class CurrentPlanReader : private PointLineParser {
 public:
  CurrentPlanReader(LineInput& input, const ParameterCatalog& catalog, SweepPlanData* data)
      : input_(input), catalog_(catalog), data_(*data) {}

  int16_t Read() {
    input_.SetLineLimit(kLineLimit);
    input_.StartAfterTitle(kLineLimit);
    // A block that contradicts itself (no "=", a frequency off the table)
    // leaves the tree with the points read so far, for the host to release.
    // Any other failure (a cut file, a count beyond the record, memory)
    // leaves no tree behind.
    const int16_t status = ReadPlan();
    lines_.Finish();
    pages_.Stop();
    if (status != 0 && !treeKept_) ReleaseSweepPlanData(&data_);
    return status;
  }

 private:
  const char* text() const { return input_.text(); }

  // A failure that hands the host the tree as far as it was read.
  bool KeepingTree(bool failed) {
    treeKept_ = true;
    return failed;
  }
  bool BeyondCapacity(const char* what, int count, int most) {
    return input_.Fail(message::kPlanBeyondCapacity, PathText{input_.path()}, count, what, most);
  }
  // The step count that ends at `end` does not fit 16 bits.
  bool RefuseSteps(const char* end, double value) {
    const char* start = end;
    while (start > text() && !IsSpace(start[-1])) --start;
    return input_.RefuseCount(RefusedCount(start, std::size_t(end - start), value < 0.0), "steps");
  }

  bool OutOfMemory() { return input_.FailNaming(message::kNoPlanMemory); }

  int16_t ReadPlan() {
    if (!ReadHeader() || !ReadFrequencyTable() || !BuildTree() || !ReadUserParameters()) {
      return 1;
    }
    return ReadBlocks();
  }

  bool ReadHeader() {
    return ReadLabelAndDate(input_, data_.label, data_.dateTime) && ReadFrequencyCount() &&
           ReadSweepCount() && ReadSweepVariables();
  }

  // "Frequencies = 2"
  bool ReadFrequencyCount() {
    if (!input_.Require()) return false;
    int16_t count = 0;
    if (!input_.RequireCountAfter('=', &count, "frequencies", kMaxPlanFrequencies)) return false;
    if (count > kMaxPlanFrequencies) {
      return BeyondCapacity("frequencies", count, kMaxPlanFrequencies);
    }
    data_.frequencyCount = count;
    return true;
  }

  // "Sweeps = 2"; a negative count sweeps nothing.
  bool ReadSweepCount() {
    if (!input_.Require()) return false;
    int16_t count = 0;
    if (!input_.RequireCountAfter('=', &count, "sweep variables", kLevels)) return false;
    if (count > kLevels) return BeyondCapacity("sweep variables", count, kLevels);
    data_.sweepCount = count;
    return true;
  }

  // "Sweep 1: <Pout> <dBm>", one line per level, outermost first.
  bool ReadSweepVariables() {
    for (int j = 0; j < data_.sweepCount; ++j) {
      if (!input_.Require()) return false;
      const char* nameOpen = std::strchr(text(), '<');
      if (nameOpen == nullptr) return Malformed(input_);
      CopyBracketed(data_.sweepName[j], nameOpen);
      if (LookupSweepKind(data_.sweepName[j], &data_.sweepKind[j]) != 0) return Malformed(input_);
      const char* unitOpen = std::strchr(nameOpen + 1, '<');
      if (unitOpen == nullptr) return Malformed(input_);
      CopyBracketed(data_.sweepUnit[j], unitOpen);
    }
    return input_.Require();  // the table heading
  }

  // "1.900 2 3": the frequency and the step count of each sweep level.
  bool ReadFrequencyTable() {
    for (int f = 0; f < data_.frequencyCount; ++f) {
      if (!input_.Require()) return false;
      const char* cursor = text();
      (void)ReadNextNumber(&cursor, &tableFrequency_[f]);
      for (int j = 0; j < kLevels; ++j) {
        int16_t& steps = steps_.counts[j][f];
        steps = 1;
        if (j >= data_.sweepCount) continue;
        double value = 0.0;
        (void)ReadNextNumber(&cursor, &value);
        // A count written below the field fails as written, even where
        // rounding would bring it back in.
        if (value < -32768.0 || !RoundedCount(value, &steps)) {
          return std::isnan(value) ? OutOfMemory() : RefuseSteps(cursor, value);
        }
      }
    }
    return true;
  }

  // The whole table is known before anything is allocated.  A tree with
  // more points than the file has bytes cannot be what the file describes
  // (every point takes a line), so a few hostile bytes cannot make us
  // allocate without bound.
  bool BuildTree() {
    if (AllocatePointTree(&data_, steps_, input_.budget()) != 0) return OutOfMemory();
    const TreeBlock block = TreeBlockOf(data_);
    // The parsing helpers start before the pages are asked for: a new
    // thread's stack is mapped into the process, which waits while a
    // request for pages holds the process's map.  The tree is carved once
    // they are: in a plan of a million points its pointer arrays fill
    // 25 MB, whose pages the carving alone would fault in one by one.
    parallel_ = ParallelPointLines::Pays(block.points, input_.file().Size()) &&
                lines_.Start(ReadThreads(), input_.budget());
    pages_.Start(block.begin, block.bytes);
    CarvePointTree(&data_);
    return true;
  }

  // "User params = 2" or "User 2", "User names: Vg Temp", "User units: V
  // C", each optional; the block ends at the end of the file without
  // failing.  The count stays as written, a count below 1 declaring none.
  // The line after the block is not interpreted.
  bool ReadUserParameters() {
    // The entries are lowered and unnamed even when the count is refused.
    data_.catalog = catalog_;
    for (ParameterEntry& e : data_.catalog.userEntries) {
      Lower(e);
      e.name[0] = e.unit[0] = '\0';
    }
    (void)input_.Next();
    UserBlockRules rules;
    rules.count = CountRule::kParamsOrWord;
    rules.keepsNegativeCount = true;
    rules.linesRequired = false;
    return ReadUserBlock(input_, rules, catalog_, data_.catalog) == UserBlock::kRead;
  }

  int16_t ReadBlocks() {
    const int n = data_.frequencyCount;
    for (int f = 0; f < n; ++f) {
      if (!ReadBlockHead(f)) return 1;
      const Subtree tree = data_.points[f];
      const FrequencySteps steps = StepsAt(data_, f);
      ReadPoints(tree, steps);
      const int16_t status = ReadWaveData(tree, steps);
      if (status != 0) return status;
      // A file cut inside a block keeps what it supplied; the points after
      // the cut stay not measured, at the frequencies of the table.
      if (fileEnded_) {
        for (int later = f + 1; later < n; ++later) {
          data_.frequencies[later] = tableFrequency_[later];
        }
        return 0;
      }
      if (f < n - 1 && !input_.Require()) return 1;  // block separator
    }
    return 0;
  }

  bool ReadBlockHead(int f) {
    return ReadBlockFrequency(f) && ReadLsnaAnnouncement() && ReadGammaCounts() &&
           ReadColumnHeader();
  }

  // "Frequency = 1.900": must match the table (without a number the
  // table's value stands).  A NaN never matches.
  bool ReadBlockFrequency(int f) {
    double& frequency = data_.frequencies[f];
    frequency = tableFrequency_[f];
    if (!input_.Require()) return false;
    const char* equals = After(text(), '=');
    if (equals == nullptr) return KeepingTree(Malformed(input_));
    ScanDouble(equals, &frequency);
    if (std::fabs(frequency - tableFrequency_[f]) <= kFrequencyTolerance) return true;
    return KeepingTree(input_.Fail(message::kFrequencyMismatch, FixedDecimals(frequency).text,
                                   PathText{input_.path()}));
  }

  bool ReadLsnaAnnouncement() {
    lsna_ = LsnaHeader{};
    return input_.Require() && pullfile::ReadLsnaAnnouncement(input_, &lsna_);
  }

  // "Source gammas = 1 Load gammas = 2".  A negative count reads no pairs
  // and is stored as the file gives it.
  bool ReadGammaCounts() {
    const char* first = After(text(), '=');
    const char* second = After(first, '=');
    if (second == nullptr) return KeepingTree(Malformed(input_));
    sourcePairs_ = loadPairs_ = 0;
    if (!input_.ScanCountOrRefuse(first, &sourcePairs_, "source gamma pairs",
                                  PULLFILE_GAMMA_HARMONICS) ||
        !input_.ScanCountOrRefuse(second, &loadPairs_, "load gamma pairs",
                                  PULLFILE_GAMMA_HARMONICS)) {
      return false;
    }
    if (sourcePairs_ > PULLFILE_GAMMA_HARMONICS || loadPairs_ > PULLFILE_GAMMA_HARMONICS) {
      return input_.Fail(message::kTooManyGammaPairs, PathText{input_.path()}, int(sourcePairs_),
                         int(loadPairs_), PULLFILE_GAMMA_HARMONICS);
    }
    return true;
  }

  bool ReadColumnHeader() {
    if (!input_.Require()) return false;
    const ParameterCatalog source = data_.catalog;
    map_ = ColumnMap{};
    MapColumnHeader(source, text(), &data_.catalog, &map_);
    return true;
  }

  // A large plan's point lines go to a pool of threads; the lines are read
  // here either way.  The wave data that follows needs its points parsed.
  void ReadPoints(Subtree tree, const FrequencySteps& steps) {
    BlockColumns& columns = parallel_ ? lines_.BeginBlock() : columns_;
    columns.catalog = data_.catalog;
    columns.map = map_;
    columns.sourcePairs = sourcePairs_;
    columns.loadPairs = loadPairs_;
    ForEachPoint(tree, steps, [&](MeasuredPoint& point) {
      if (!input_.Next()) {
        fileEnded_ = true;
        return false;
      }
      if (parallel_) {
        lines_.Add(input_.line().text, input_.line().length, &point);
      } else {
        ParsePointLine(text(), columns, point, conversions_);
      }
      return true;
    });
    if (parallel_ && lsna_.pairCount > 0) lines_.Finish();
  }

  // "1 0.50 0.10 0.30 -0.20 1.900 10.00 ...": the measured flag, the
  // source and load pairs, then the data columns.  An unmeasured point's
  // line carries nothing else of use.  The point is still all zero as the
  // tree was built (each point is reached once), so nothing is cleared.
  // The pairs are stored after the data columns, over what harmonic gamma
  // columns put in the same places.
  void ParsePointLine(const char* line, const BlockColumns& columns, MeasuredPoint& point,
                      Conversions& conversions) const override {
    const int sourcePairs = std::max<int>(columns.sourcePairs, 0);
    const int loadPairs = std::max<int>(columns.loadPairs, 0);
    const char* cursor = line;
    double leading[Conversions::kMostLeadingNumbers];
    conversions.ReadLeadingNumbers(&cursor, leading, 1 + 2 * (sourcePairs + loadPairs));
    const double flag = leading[0];
    if (!RoundedCount(flag, &point.valid)) point.valid = std::isnan(flag) ? 0 : 1;
    if (point.valid == 0) return;
    ParseDataLine(columns.catalog, columns.map, cursor, &point, conversions);
    point.sourceGammaCount = columns.sourcePairs;
    point.loadGammaCount = columns.loadPairs;
    const double* pair = leading + 1;
    for (int k = 0; k < sourcePairs; ++k, pair += 2)
      point.sourceGamma[k] = Complex{pair[0], pair[1]};
    for (int k = 0; k < loadPairs; ++k, pair += 2) point.loadGamma[k] = Complex{pair[0], pair[1]};
  }

  // One wave data entry per point in the order of the point lines; an
  // unmeasured point has one line that is not interpreted.
  int16_t ReadWaveData(Subtree tree, const FrequencySteps& steps) {
    if (lsna_.pairCount <= 0) return 0;
    int16_t status = 0;
    ForEachPoint(tree, steps, [&](MeasuredPoint& point) {
      if (point.valid == 0) {
        if (!input_.Next()) fileEnded_ = true;
        return true;
      }
      status = pullfile::ReadWaveData(input_, lsna_, point.freq, &point, 1, &fileEnded_);
      if (status != 0) return false;
      NoteWaveData(&data_);
      return true;
    });
    return status;
  }

  LineInput& input_;
  const ParameterCatalog& catalog_;
  SweepPlanData& data_;
  double tableFrequency_[kMaxPlanFrequencies] = {};
  StepTable steps_;
  LsnaHeader lsna_;
  ColumnMap map_;
  Conversions conversions_;
  int16_t sourcePairs_ = 0;
  int16_t loadPairs_ = 0;
  bool fileEnded_ = false;
  bool treeKept_ = false;
  PageProvider pages_;
  bool parallel_ = false;
  BlockColumns columns_;  // of the block being read, when read alone
  ParallelPointLines lines_{*this};
};

}  // namespace

int16_t LookupSweepKind(const char* name, int16_t* kind) {
  for (const SweepKindName& entry : kSweepKinds) {
    if (std::strcmp(name, entry.name) == 0) {
      *kind = entry.code;
      return 0;
    }
  }
  return 1;
}

int16_t ReadCurrentSweepPlan(LineInput& input, const ParameterCatalog& catalog,
                             SweepPlanData* data) {
  return CurrentPlanReader(input, catalog, data).Read();
}

}  // namespace pullfile
