// A sweep plan of the older, tuner-oriented layout, line by line:
//
//   title             "Sweep plan data file"
//   label             "! text"
//   date              "Date/time: 05/14/2011 10:00"
//   swept tuners      "Swept tuners: Load"        every named tuner is swept
//   present tuners    "Other tuners: Source"      tuners 0..5 named are present too
//   frequency count   "Frequencies, 2"
//   one line          not interpreted
//   frequency lines   "1.900, 3 2": the states of each swept tuner in index order
//   bias (optional)   "Bias mode = 2, Vout = 28.0" and
//                     "Bias sweep: Vin = 0.0 to 5.0, 11"
//   power sweep       "Power sweep: -10.0 to 10.0, 5"
//   "LSNA data: pairs = 1 harmonics = 2 sidebands = 0 scale = 1.0" (optional)
//   extra             "Compression: 3.0"
//   user block        "User 2", then "User names: ..." and "User units: ..."
//   blocks            per frequency, swept tuner, state and bias value one power
//                     sweep: three lines not interpreted, "Points = 5", the gamma
//                     line "(0.10 0.20) (0.30 -0.40)" of the present tuners,
//                     column header, data lines; then the points' wave data
//
// A block's points start from its gamma line: each data line writes its
// values over the point of the line before.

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
#include "sweep_plan/old_plan_arrays.h"
#include "sweep_plan/plan_lines.h"
#include "sweep_plan/sweep_plan.h"

namespace pullfile {

const TunerNames kTunerNames = {"Source",  "Load",    "Load2",          "Load3",
                                "Source2", "Source3", "SourcePrematch", "LoadPrematch"};

namespace {

constexpr std::size_t kLineLimit = 500;  // at most 499 characters a line

// Blocks are read while this says so; any other value ends the read.
constexpr int16_t kGoOn = -1;

// The bias or power sweep of the header: start, stop and count.
struct SweepRange {
  double start = 0.0;
  double stop = 0.0;
};

// The points the record has room for: powerCount per state and bias value.
std::uint64_t PointCapacity(const SweepPlanDataOld& data) {
  std::uint64_t states = 0;
  for (int t = 0; t < PULLFILE_TUNERS; ++t) {
    if (!IsSelected(data, t)) continue;
    for (int f = 0; f < data.frequencyCount; ++f) states += std::uint64_t(data.stateCounts[t][f]);
  }
  return states * std::uint64_t(data.biasCount) * std::uint64_t(data.powerCount);
}

class OlderPlanReader : private PointLineParser {
 public:
  OlderPlanReader(LineInput& input, const ParameterCatalog& catalog, SweepPlanDataOld* data)
      : input_(input), catalog_(catalog), data_(*data) {}

  int16_t Read() {
    input_.SetLineLimit(kLineLimit);
    input_.StartAfterTitle(kLineLimit);
    // A failed read holds nothing: the host has nothing to release.
    const int16_t status = ReadPlan();
    lines_.Finish();
    pages_.Stop();
    if (status != 0) ReleaseAfterFailure(&data_);
    return status;
  }

 private:
  const char* text() const { return input_.text(); }

  bool OutOfMemory() { return input_.FailNaming(message::kNoPlanMemory); }

  int16_t ReadPlan() {
    if (!ReadLabelAndDate(input_, data_.label, data_.dateTime) || !ReadTuners() ||
        !ReadFrequencies() || !ReadBias() || !ReadPowerSweep() || !ReadLsnaAndExtra() ||
        !ReadUserParameters()) {
      return 1;
    }
    if (!AllocateStateArrays(&data_, input_.budget())) {
      OutOfMemory();
      return 1;
    }
    // The parsing helpers start before the pages are asked for (see the
    // current layout).
    parallel_ = ParallelPointLines::Pays(PointCapacity(data_), input_.file().Size()) &&
                lines_.Start(ReadThreads(), input_.budget());
    const PointSpan span = PointArraysSpan(data_);
    pages_.Start(span.begin, span.bytes);
    return ReadBlocks();
  }

  // The swept tuner line, then the line of the other tuners present.  The
  // prematch tuners have no coefficient on the gamma lines.
  bool ReadTuners() {
    if (!input_.Require()) return false;
    for (int t = 0; t < PULLFILE_TUNERS; ++t) {
      const int16_t named = Contains(text(), kTunerNames[t]) ? 1 : 0;
      data_.tunerPresent[t] = data_.tunerSwept[t] = named;
    }
    if (!input_.Require()) return false;
    for (int t = 0; t < PULLFILE_TUNERS; ++t) {
      if (t == TunerSourcePrematch || t == TunerLoadPrematch) {
        data_.tunerPresent[t] = 0;
      } else if (Contains(text(), kTunerNames[t])) {
        data_.tunerPresent[t] = 1;
      }
    }
    return true;
  }

  // "Frequencies, 2", a line not interpreted, then "1.900, 3 2" per
  // frequency.  Without a swept tuner, tuner 0 has one state everywhere.
  bool ReadFrequencies() {
    if (!input_.Require()) return false;
    if (!input_.RequireCountAfter(',', &data_.frequencyCount, "frequencies")) return false;
    if (!AllocateFrequencyArrays(&data_, input_.budget())) return OutOfMemory();
    if (!input_.Require()) return false;
    for (int f = 0; f < data_.frequencyCount; ++f) {
      if (!input_.Require() || !ReadFrequencyLine(f)) return false;
    }
    return true;
  }

  bool ReadFrequencyLine(int f) {
    ScanDouble(text(), &data_.frequencies[f]);
    const char* cursor = After(text(), ',');
    if (cursor == nullptr) return Malformed(input_);
    bool anySwept = false;
    for (int t = 0; t < PULLFILE_TUNERS; ++t) {
      if (data_.tunerSwept[t] == 0) continue;
      anySwept = true;
      if (!input_.ScanCountOrRefuse(cursor, &data_.stateCounts[t][f], "states")) return false;
      while (IsSpace(*cursor)) ++cursor;
      while (IsDigit(*cursor)) ++cursor;
    }
    if (!anySwept) data_.stateCounts[TunerSource][f] = 1;
    return true;
  }

  // "Bias mode = 2, Vout = 28.0" and "Bias sweep: Vin = 0.0 to 5.0, 11"
  // (optional); without them one bias value, 0.
  bool ReadBias() {
    data_.biasMode = data_.sweptBias = 0;
    data_.biasCount = 1;
    SweepRange range;
    if (!input_.Require()) return false;
    if (Contains(text(), "Bias mode")) {
      if (!ReadBiasMode() || !input_.Require() || !ReadBiasSweep(&range) || !input_.Require()) {
        return false;
      }
    }
    if (!AllocateEvenly(&data_.biasValues, data_.biasCount, range.start, range.stop,
                        input_.budget())) {
      return OutOfMemory();
    }
    return true;
  }

  // Mode 4 has no fixed supply value; the others give it after a second "=".
  bool ReadBiasMode() {
    const char* equals = After(text(), '=');
    if (equals == nullptr) return Malformed(input_);
    ScanShort(equals, &data_.biasMode);
    if (data_.biasMode == 4) {
      data_.biasSetting = 0.0;
      return true;
    }
    const char* setting = After(equals, '=');
    if (setting == nullptr) return Malformed(input_);
    ScanDouble(setting, &data_.biasSetting);
    return true;
  }

  // Modes 1 to 3 sweep the quantity of their number unless the line names
  // the output voltage.
  bool ReadBiasSweep(SweepRange* range) {
    const int16_t mode = data_.biasMode;
    data_.sweptBias = (mode >= 1 && mode <= 3 && !Contains(text(), "V_out")) ? mode : 0;
    return ReadRange(After(text(), '='), range, &data_.biasCount, "bias values");
  }

  // start, "to" stop, "," count.
  bool ReadRange(const char* startText, SweepRange* range, int16_t* count, const char* what) {
    const char* to = FindNoCase(text(), "to");
    const char* countText = After(text(), ',');
    if (startText == nullptr || to == nullptr || countText == nullptr) return Malformed(input_);
    ScanDouble(startText, &range->start);
    ScanDouble(to + 2, &range->stop);
    return input_.ScanCountOrRefuse(countText, count, what);
  }

  // "Power sweep: -10.0 to 10.0, 5", the current line.
  bool ReadPowerSweep() {
    SweepRange range;
    if (!ReadRange(After(text(), ':'), &range, &data_.powerCount, "power values")) return false;
    if (!AllocateEvenly(&data_.powerValues, data_.powerCount, range.start, range.stop,
                        input_.budget())) {
      return OutOfMemory();
    }
    return true;
  }

  bool ReadLsnaAndExtra() {
    if (!input_.Require() || !ReadLsnaAnnouncement(input_, &lsna_)) return false;
    const char* colon = After(text(), ':');
    if (colon == nullptr) return Malformed(input_);
    ScanDouble(colon, &data_.extraValue);
    data_.catalog = catalog_;
    return true;
  }

  // "User 2", then the names and units lines.  Without user parameters all
  // 25 user entries are marked absent (-1).
  bool ReadUserParameters() {
    const UserBlock read = ReadUserBlock(input_, kPlanUserBlock, data_.catalog, data_.catalog);
    if (read == UserBlock::kNamesWithoutColon) {
      return input_.FailNaming(message::kMissingUserUnits);
    }
    return read == UserBlock::kRead;
  }

  // The blocks in file order: frequency, selected tuner, state, bias value.
  int16_t ReadBlocks() {
    for (int f = 0; f < data_.frequencyCount; ++f) {
      for (int t = 0; t < PULLFILE_TUNERS; ++t) {
        if (!IsSelected(data_, t)) continue;
        for (int s = 0; s < data_.stateCounts[t][f]; ++s) {
          const int16_t status = ReadStateBlocks(t, f, s);
          if (status != kGoOn) return status;
        }
      }
    }
    return 0;
  }

  int16_t ReadStateBlocks(int t, int f, int s) {
    for (int b = 0; b < data_.biasCount; ++b) {
      switch (ReadPlanBlock(input_, int16_t(t), int16_t(f), int16_t(s), int16_t(b), &data_,
                            &blocks_, parallel_ ? &lines_ : nullptr)) {
        case BlockStatus::kMalformed:
          Malformed(input_);
          return 1;
        case BlockStatus::kTooMany:
          input_.Fail(message::kBlockBeyondPowerSweep, PathText{input_.path()},
                      int(data_.powerCount));
          return 1;
        case BlockStatus::kCountRefused:
          input_.RefuseCount(blocks_.refused, "points", data_.powerCount);
          return 1;
        case BlockStatus::kFileEnded:
          return 0;  // the points after the cut stay not measured
        case BlockStatus::kRead:
          break;
      }
      // The wave data goes into points whose lines must be parsed.
      if (parallel_ && lsna_.pairCount > 0) lines_.Finish();
      const int16_t status =
          ReadWaveData(input_, lsna_, data_.frequencies[f], data_.points[t][f][s][b],
                       data_.pointCounts[t][f][s][b], &fileEnded_);
      if (status != 0) return status;
      if (fileEnded_) return 0;
    }
    return kGoOn;
  }

  // A large plan's data lines are parsed by a pool of threads.
  void ParsePointLine(const char* line, const BlockColumns& columns, MeasuredPoint& point,
                      Conversions& conversions) const override {
    ParseCarriedDataLine(line, columns, point, conversions);
  }

  LineInput& input_;
  const ParameterCatalog& catalog_;
  SweepPlanDataOld& data_;
  PageProvider pages_;
  LsnaHeader lsna_;
  bool fileEnded_ = false;
  PlanBlockState blocks_;
  bool parallel_ = false;
  ParallelPointLines lines_{*this, ParallelPointLines::Points::kCarried};
};

}  // namespace

namespace {

// The block's column header onto the plan's catalog, unless it is the line
// that was mapped last: the catalog and the map then hold its mapping.
void MapBlockHeader(SweepPlanDataOld& data, PlanBlockState& state) {
  const LineBuffer& line = state.line;
  LineBuffer& header = state.header;
  if (state.mapped && header.length == line.length &&
      std::memcmp(header.text, line.text, line.length) == 0) {
    return;
  }
  const ParameterCatalog source = data.catalog;
  MapColumnHeader(source, line.c_str(), &data.catalog, &state.map);
  std::memcpy(header.text, line.text, line.length + 1);
  header.length = line.length;
  state.mapped = true;
}

}  // namespace

BlockStatus ReadPlanBlock(LineInput& input, int16_t tuner, int16_t frequency, int16_t state,
                          int16_t bias, SweepPlanDataOld* dataOld, PlanBlockState* blockState,
                          ParallelPointLines* lines) {
  SweepPlanDataOld& data = *dataOld;
  LineBuffer& line = blockState->line;
  for (int k = 0; k < 4; ++k) {
    if (!input.file().ReadLine(line, kLineLimit)) return BlockStatus::kMalformed;
  }
  // "Points = 5"; the record has room for powerCount points.
  const char* equals = After(line.c_str(), '=');
  if (equals == nullptr) return BlockStatus::kMalformed;
  int16_t count = 0;
  blockState->refused = ScanCount(equals, &count);
  if (!blockState->refused.fits) return BlockStatus::kCountRefused;
  if (count < 0 || count > data.powerCount) return BlockStatus::kTooMany;
  data.pointCounts[tuner][frequency][state][bias] = count;

  MeasuredPoint working{};
  int16_t sourceCount = 0, loadCount = 0;
  GammaCounts(data, &sourceCount, &loadCount);
  if (!input.file().ReadLine(line, kLineLimit) || !ReadTunerGammas(line.c_str(), data, &working)) {
    return BlockStatus::kMalformed;
  }
  if (!input.file().ReadLine(line, kLineLimit)) return BlockStatus::kMalformed;
  MapBlockHeader(data, *blockState);
  const ColumnMap& map = blockState->map;
  const double blockFrequency = data.frequencies[frequency];
  if (lines != nullptr) {
    BlockColumns& columns = lines->BeginBlock();
    columns.catalog = data.catalog;
    columns.map = map;
    columns.sourcePairs = sourceCount;
    columns.loadPairs = loadCount;
    columns.frequency = blockFrequency;
    columns.start = working;
  }

  MeasuredPoint* points = data.points[tuner][frequency][state][bias];
  for (int i = 0; i < count; ++i) {
    if (!input.file().ReadLine(line, kLineLimit)) return BlockStatus::kFileEnded;
    if (lines != nullptr) {
      lines->Add(line.text, line.length, &points[i]);
      continue;
    }
    ParseDataLine(data.catalog, map, line.c_str(), &working, blockState->conversions);
    MarkMeasured(working, sourceCount, loadCount, blockFrequency);
    points[i] = working;
  }
  return BlockStatus::kRead;
}

int16_t ReadOlderSweepPlan(LineInput& input, const ParameterCatalog& catalog,
                           SweepPlanDataOld* dataOld) {
  return OlderPlanReader(input, catalog, dataOld).Read();
}

}  // namespace pullfile
