// Sweep plan files: the current layout, the older tuner-oriented layout,
// and swept power files read as swept pulls.
#pragma once

#include <cstdint>

#include "core/data_line.h"
#include "core/header_map.h"
#include "core/line_input.h"
#include "core/scan.h"
#include "pullfile/pullfile.h"

namespace pullfile {

class ParallelPointLines;

// Opens the file once and reads its title: the current layout when the
// title announces it, else the older layout when the title announces
// that, else a swept pull.  *planLayout is 0 or 3 to say which record
// holds the result.
[[nodiscard]] int16_t ReadSweepPlan(const InputSource& source, const ParameterCatalog& catalog,
                                    SweepPlanData* data, SweepPlanDataOld* dataOld,
                                    int32_t* planLayout, char* errorText);

// The readers of the three layouts take the open input with its title
// read.

// The current layout.  0 success, 1 failure (message in errorText), or the
// code of the wave data allocation.  A block without its "=" or with a
// frequency off the table leaves the tree, with the points read so far,
// for the host to release; every other failure holds no heap blocks.
[[nodiscard]] int16_t ReadCurrentSweepPlan(LineInput& input, const ParameterCatalog& catalog,
                                           SweepPlanData* data);

// Kind code of a sweep variable name (exact, case-sensitive match): 0 and
// *kind written, or 1 and nothing written.
[[nodiscard]] int16_t LookupSweepKind(const char* name, int16_t* kind);

// The most frequencies a current-layout plan may list.
constexpr int kMaxPlanFrequencies = 401;

// Step counts read from a plan's frequency table: counts[j][f] for sweep
// level j at frequency f, 1 for the levels the plan does not sweep.
struct StepTable {
  int16_t counts[PULLFILE_SWEEP_LEVELS][kMaxPlanFrequencies] = {};
};

// Allocates frequencies (zeros), the six step-count arrays (copies of
// steps) and the block of the point tree (points cleared) for
// data->frequencyCount frequencies; CarvePointTree then lays the tree out
// in it.  1 with nothing held when memory or the budget runs out or
// the count is negative or above kMaxPlanFrequencies.  The tree is charged
// as a file must describe it: every point takes a point line, so no more
// points than the file has bytes, and the pointer arrays above the points
// no more entries than kLevels - 1 per byte (what a tree whose levels step
// at least once takes at most).
[[nodiscard]] int16_t AllocatePointTree(SweepPlanData* data, const StepTable& steps,
                                        AllocationBudget& budget);
// Points the root's entries and every pointer array of the block at the
// arrays below them, down to the points.  Until then the root's entries
// are null.  A large plan's pointer arrays take tens of megabytes, so the
// block's pages are best asked for first.
void CarvePointTree(SweepPlanData* data);

// Frees the tree, its points' wave data, the step counts and frequencies;
// nothing when the record holds no tree.  Always 0.
int16_t ReleaseSweepPlanData(SweepPlanData* data);

// The older layout.  0 success, 1 failure, or the wave allocation's code.
// A failed read holds no heap blocks and leaves frequencyCount 0.
[[nodiscard]] int16_t ReadOlderSweepPlan(LineInput& input, const ParameterCatalog& catalog,
                                         SweepPlanDataOld* dataOld);

// Names of the eight tuners, by TunerIndex.
using TunerNames = const char* const[PULLFILE_TUNERS];
extern const TunerNames kTunerNames;

// A swept power file read as a swept pull: one frequency, one bias value,
// the swept tuner's states are the file's sweeps.  Same results.
[[nodiscard]] int16_t ReadSweptPull(LineInput& input, const ParameterCatalog& catalog,
                                    const TunerNames& tunerNames, SweepPlanDataOld* dataOld);

// Results of ReadPlanBlock.
enum class BlockStatus : int16_t {
  kRead = 0,          // every line of the block was there
  kMalformed = 1,     // missing "=" or "(", or the file ended in the block's head
  kTooMany = 2,       // the block announces more points than powerCount (or < 0)
  kFileEnded = 3,     // the file ended inside the data lines: the rest stays unmeasured
  kCountRefused = 4,  // the count lies beyond 16 bits (PlanBlockState::refused)
};

// What one read of an older plan carries from block to block: the line
// buffer, and the column header last mapped with its map.  The blocks
// mostly repeat one header, and mapping the same line again onto the
// catalog it produced changes nothing, so a header is mapped only when it
// differs from the last one.
struct PlanBlockState {
  LineBuffer line;
  LineBuffer header;
  bool mapped = false;
  ColumnMap map;
  ScannedCount refused;
  Conversions conversions;
};

// One power sweep block of an older plan into points[t][f][s][b]; its
// data lines go to lines when it is not null, to be parsed there.
[[nodiscard]] BlockStatus ReadPlanBlock(LineInput& input, int16_t tuner, int16_t frequency,
                                        int16_t state, int16_t bias, SweepPlanDataOld* dataOld,
                                        PlanBlockState* blockState, ParallelPointLines* lines);

// Frees every array of the record and its points' wave data, and empties
// the counts; harmless on an empty record and twice.  Always 0.
int16_t ReleaseSweepPlanDataOld(SweepPlanDataOld* data);

}  // namespace pullfile
