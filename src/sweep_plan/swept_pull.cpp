// A swept power file (multi-sweep layout) read as a swept pull: one
// frequency, one bias value, and one swept tuner whose states are the
// file's sweeps.  Line by line:
//
//   title             contains "Swept "
//   label             "! text"
//   bias              "Bias: mode 2 Vout=28.0 Vin=-2.5"
//   date              "Date/time: 05/14/2011 10:00"
//   "!" comments
//   frequency         number at position 10: "Freq(GHz)=1.900"
//   user count        "User 2"; with a count, "User names: ..." and "User units: ..."
//   setting line      not interpreted
//   sweep             "Sweep (dBm): -10.0 10.0 5": start, stop, drive levels
//   extra             "Max Compression: 3.0"
//   swept tuner       "Swept tuner: Load"
//   present tuners    "Tuners: Source Load"
//   "Number of sweeps: 3"            the count at position 18
//   per sweep: lines up to "Gamma_dut (0.10 0.20) (0.30 0.40)" (one pair per
//   present tuner), "Points = 5", column header, the data lines
//
// One point carries through the file: each gamma line and each data line
// writes what it supplies over it, and each data line's point is a copy.

#include "core/data_line.h"
#include "core/error_text.h"
#include "core/header_map.h"
#include "core/memory.h"
#include "core/page_provider.h"
#include "core/parallel_points.h"
#include "core/scan.h"
#include "core/text.h"
#include "core/text_file.h"
#include "core/threads.h"
#include "sweep_plan/old_plan_arrays.h"
#include "sweep_plan/plan_lines.h"
#include "sweep_plan/sweep_plan.h"

namespace pullfile {
namespace {

constexpr std::size_t kLongLine = 1001;  // at most 1000 characters
constexpr std::size_t kShortLine = 200;  // at most 199
constexpr std::size_t kDataLine = 500;   // at most 499

class SweptPullReader : private PointLineParser {
 public:
  SweptPullReader(LineInput& input, const ParameterCatalog& catalog, const TunerNames& names,
                  SweepPlanDataOld* data)
      : input_(input), catalog_(catalog), names_(names), data_(*data) {}

  int16_t Read() {
    input_.SetLineLimit(kLongLine);
    if (!input_.TitleHas("Swept ", kLongLine)) {
      input_.FailNaming(message::kNotSweptPower);
      return 1;
    }
    input_.StartAfterTitle(kLongLine);
    // A failed read holds nothing: the host has nothing to release.
    const int16_t status = ReadPull();
    lines_.Finish();
    pages_.Stop();
    if (status != 0) ReleaseAfterFailure(&data_);
    return status;
  }

 private:
  const char* text() const { return input_.text(); }

  bool OutOfMemory() { return input_.FailNaming(message::kNoSweptPullMemory); }

  int16_t ReadPull() {
    if (!ReadHeader() || !ReadUserParameters() || !ReadSettingLine() || !ReadSweep() ||
        !ReadTuners() || !ReadSweepCount() || !AllocateArrays()) {
      return 1;
    }
    return ReadStates();
  }

  bool ReadHeader() {
    input_.Expect("the label line");
    if (!input_.Require(kShortLine)) return false;
    ReadPlanLabel(input_.line(), data_.label);
    input_.Expect("the bias line");
    if (!input_.Require(kLongLine)) return false;
    ReadBiasLine();
    input_.Expect("the date line");
    if (!input_.Require(kShortLine)) return false;
    ReadPlanDate(input_.line(), data_.dateTime);
    input_.Expect("the frequency line");
    do {
      if (!input_.Require(kLongLine)) return false;
    } while (input_.line().IsComment());
    data_.frequencyCount = 1;
    if (const char* number = TextAt(text(), 10)) ScanDouble(number, &frequency_);
    return true;
  }

  // "Bias: mode 2 Vout=28.0 Vin=-2.5": the mode names the supply quantity
  // that the one bias value holds; Vout is the fixed setting.
  void ReadBiasLine() {
    data_.biasMode = 0;
    if (const char* mode = AfterKeyword(text(), "mode")) ScanShort(mode, &data_.biasMode);
    data_.biasCount = 1;
    data_.biasSetting = 0.0;
    data_.sweptBias = 0;
    constexpr const char* kBiasKeywords[4] = {"Iout=", "Vin=", "Iin=", "Vout="};
    const int16_t mode = data_.biasMode;
    if (mode < 1 || mode > 4) return;
    if (mode != 4) {
      data_.sweptBias = mode;
      ScanAfterKeyword(text(), "Vout=", &data_.biasSetting);
    }
    ScanAfterKeyword(text(), kBiasKeywords[mode - 1], &biasValue_);
  }

  // "User 2", then "User names: a b" and "User units: x y" when counted.
  bool ReadUserParameters() {
    input_.Expect("the user block (\"User 1\", \"User names: ...\", \"User units: ...\")");
    UserBlockRules rules = kPlanUserBlock;
    rules.lineLimit = kShortLine;
    const UserBlock read = ReadUserBlock(input_, rules, data_.catalog, data_.catalog);
    if (read == UserBlock::kNamesWithoutColon) return Malformed(input_);
    return read == UserBlock::kRead;
  }

  // Not interpreted.
  bool ReadSettingLine() {
    input_.Expect("the setting line");
    return input_.Require(kLongLine);
  }

  // "Sweep (dBm): -10.0 10.0 5", then the extra line "...: 3.0".
  bool ReadSweep() {
    input_.Expect("the sweep line (\"Sweep (dBm): start stop levels\")");
    if (!input_.Require(kShortLine)) return false;
    const char* cursor = After(text(), ':');
    if (cursor == nullptr) return Malformed(input_);
    cursor = ScanDouble(cursor, &powerStart_);
    if (cursor != nullptr) cursor = ScanDouble(cursor, &powerStop_);
    if (cursor != nullptr && !input_.ScanCountOrRefuse(cursor, &data_.powerCount, "drive levels")) {
      return false;
    }
    // A negative count is refused here, before the lines after it are read.
    if (data_.powerCount < 0) return OutOfMemory();
    input_.Expect("the extra line (\"Max Compression (dB): 3.0\")");
    if (!input_.Require(kShortLine)) return false;
    const char* colon = After(text(), ':');
    if (colon == nullptr) return Malformed(input_);
    ScanDouble(colon, &data_.extraValue);
    return true;
  }

  // The swept tuner is the highest-numbered one the line names ("Load3"
  // also contains "Load"); the next line names the tuners present.
  bool ReadTuners() {
    input_.Expect("the swept tuner line (\"Swept tuner: Load\")");
    if (!input_.Require(kLongLine)) return false;
    int swept = -1;
    for (int t = 0; t < PULLFILE_TUNERS; ++t) {
      data_.tunerPresent[t] = data_.tunerSwept[t] = 0;
      if (Contains(text(), names_[t])) swept = t;
    }
    if (swept < 0) return Malformed(input_);  // no tuner to read the sweeps into
    tuner_ = swept;
    data_.tunerPresent[swept] = data_.tunerSwept[swept] = 1;
    input_.Expect("the present tuners line (\"Tuners present: Source Load\")");
    if (!input_.Require(kShortLine)) return false;
    for (int t = 0; t < PULLFILE_TUNERS; ++t) {
      if (Contains(text(), names_[t])) data_.tunerPresent[t] = 1;
    }
    return true;
  }

  // "Number of sweeps: 3": the swept tuner's states.
  bool ReadSweepCount() {
    input_.Expect("\"Number of sweeps: 2\"");
    if (!input_.Require(kShortLine)) return false;
    if (const char* number = TextAt(text(), 18)) {
      if (!input_.ScanCountOrRefuse(number, &states_, "sweeps")) return false;
    }
    if (states_ >= 1) return true;
    return input_.FailNaming(message::kNoSweptPullData);
  }

  // One frequency, one bias value, the drive levels, and per state room
  // for powerCount points.
  bool AllocateArrays() {
    if (!AllocateFrequencyArrays(&data_, input_.budget()) ||
        !AllocateEvenly(&data_.biasValues, 1, biasValue_, biasValue_, input_.budget()) ||
        !AllocateEvenly(&data_.powerValues, data_.powerCount, powerStart_, powerStop_,
                        input_.budget())) {
      return OutOfMemory();
    }
    data_.frequencies[0] = frequency_;
    data_.stateCounts[tuner_][0] = states_;
    if (!AllocateStateArrays(&data_, input_.budget())) return OutOfMemory();
    // The parsing helpers start before the pages are asked for (see the
    // current layout).
    const std::uint64_t capacity = std::uint64_t(states_) * std::uint64_t(data_.powerCount);
    parallel_ = ParallelPointLines::Pays(capacity, input_.file().Size()) &&
                lines_.Start(ReadThreads(), input_.budget());
    const PointSpan span = PointArraysSpan(data_);
    pages_.Start(span.begin, span.bytes);
    return true;
  }

  // The working point carries the coefficients from sweep to sweep: it is
  // cleared once, before the first.  A large pull's lines from the first
  // data line on are parsed by a pool of threads, in the same order.
  int16_t ReadStates() {
    MeasuredPoint working{};
    GammaCounts(data_, &sourceCount_, &loadCount_);
    for (int s = 0; s < states_; ++s) {
      if (!ReadDutGammas(s, &working) || !ReadPointCount(s) || !ReadColumnHeader(s)) return 1;
      if (parallel_ && s == 0) BeginSweeps(working);
      if (!ReadDataLines(s, &working)) return 0;  // the rest stays not measured
    }
    return 0;
  }

  // Lines up to "Gamma_dut (0.10 0.20) (0.30 0.40)": one pair per present
  // tuner in index order.  After the first sweep a parallel read checks
  // the line here and queues it among the data lines.
  bool ReadDutGammas(int s, MeasuredPoint* working) {
    input_.Expect("a \"Gamma_dut\" line with a pair for each present tuner");
    do {
      if (!input_.Require(kLongLine)) return false;
    } while (!Contains(text(), "Gamma_dut"));
    if (!parallel_ || s == 0) return ReadTunerGammas(text(), data_, working) || Malformed(input_);
    MeasuredPoint checked{};
    if (!ReadTunerGammas(text(), data_, &checked)) return Malformed(input_);
    lines_.Add(input_.line().text, input_.line().length, nullptr);
    return true;
  }

  // "Points = 5": at most the drive levels of the sweep line.
  bool ReadPointCount(int s) {
    input_.Expect("the point count line (\"Points = 5\")");
    if (!input_.Require(kLongLine)) return false;
    int16_t count = 0;
    if (!input_.ScanCountOrRefuse(After(text(), '='), &count, "points", data_.powerCount)) {
      return false;
    }
    if (count < 0 || count > data_.powerCount) {
      return input_.Fail(message::kSweepBeyondSweepLine, PathText{input_.path()}, int(count),
                         int(data_.powerCount));
    }
    data_.pointCounts[tuner_][0][s][0] = count;
    return true;
  }

  // Only the first sweep's header is mapped; the others must match it.
  bool ReadColumnHeader(int s) {
    input_.Expect("the column header");
    if (!input_.Require(kLongLine)) return false;
    if (s == 0) MapColumnHeader(catalog_, text(), &data_.catalog, &map_);
    return true;
  }

  // The pool's one block: the first sweep's columns and start point.
  void BeginSweeps(const MeasuredPoint& working) {
    BlockColumns& columns = lines_.BeginBlock();
    columns.catalog = data_.catalog;
    columns.map = map_;
    columns.sourcePairs = sourceCount_;
    columns.loadPairs = loadCount_;
    columns.frequency = data_.frequencies[0];
    columns.start = working;
  }

  // False when the file ends inside them.
  bool ReadDataLines(int s, MeasuredPoint* working) {
    MeasuredPoint* points = data_.points[tuner_][0][s][0];
    for (int p = 0; p < data_.pointCounts[tuner_][0][s][0]; ++p) {
      if (!input_.Next(kDataLine)) return false;
      if (parallel_) {
        lines_.Add(input_.line().text, input_.line().length, &points[p]);
        continue;
      }
      ParseDataLine(data_.catalog, map_, text(), working, conversions_);
      MarkMeasured(*working, sourceCount_, loadCount_, data_.frequencies[0]);
      points[p] = *working;
    }
    return true;
  }

  void ParsePointLine(const char* line, const BlockColumns& columns, MeasuredPoint& point,
                      Conversions& conversions) const override {
    ParseCarriedDataLine(line, columns, point, conversions);
  }

  // A later sweep's gamma line.
  void ParseCarriedLine(const char* line, MeasuredPoint& point) const override {
    (void)ReadTunerGammas(line, data_, &point);
  }

  LineInput& input_;
  const ParameterCatalog& catalog_;
  const TunerNames& names_;
  SweepPlanDataOld& data_;
  PageProvider pages_;
  ColumnMap map_;
  Conversions conversions_;
  double frequency_ = 0.0;
  double biasValue_ = 0.0;
  double powerStart_ = 0.0;
  double powerStop_ = 0.0;
  int tuner_ = 0;
  int16_t states_ = 0;
  int16_t sourceCount_ = 0;
  int16_t loadCount_ = 0;
  bool parallel_ = false;
  ParallelPointLines lines_{*this, ParallelPointLines::Points::kCarried};
};

}  // namespace

int16_t ReadSweptPull(LineInput& input, const ParameterCatalog& catalog,
                      const TunerNames& tunerNames, SweepPlanDataOld* dataOld) {
  return SweptPullReader(input, catalog, tunerNames, dataOld).Read();
}

}  // namespace pullfile
