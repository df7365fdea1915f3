// Wave spectra of a large-signal network analyser ("LSNA data").  After the
// data lines a file holds, point after point, one section per wave: a
// heading line containing "LSNA data", then for each spectral entry a
// centre value line and, when there are sidebands, a lower and an upper
// sideband line.  Values stand after the first ":" of a value line.
#pragma once

#include <cstdint>

#include "core/line_input.h"
#include "core/memory.h"
#include "core/scan.h"
#include "core/text_file.h"
#include "pullfile/pullfile.h"

namespace pullfile {

// Takes the three counts the reader set and allocates the zero-filled wave
// arrays, charged to budget.  False (and nothing held) when memory or the
// budget runs out, or when a count is negative (the counts are then
// emptied).
[[nodiscard]] bool AllocLsnaData(LsnaData* lsna, AllocationBudget& budget);

// Reads the point's sections from file.  1 when a section heading is
// missing or the file ends; values not read stay as they were.
[[nodiscard]] int16_t ReadLsnaData(TextFile& file, LsnaData* lsna);

// Frees the wave arrays and empties the counts; harmless twice.
void FreeLsnaData(LsnaData* lsna);

// The four values of an "LSNA data:" header line, each after the next "=".
struct LsnaHeader {
  int16_t pairCount = 0;
  int16_t harmonicCount = 0;
  int16_t sidebandCount = 0;
  double realParam = 0.0;
};
// A count of the header line that its 16-bit field cannot hold, and its
// name for the message ("LSNA pairs").
struct LsnaRefusal {
  ScannedCount count;
  const char* what = "";
};
// False, with the count refused and the counts before it taken, when a
// count lies beyond 16 bits.
[[nodiscard]] bool ParseLsnaHeader(const char* line, LsnaHeader* header, LsnaRefusal* refusal);

// Copies an announcement into a point's wave record before allocation.
void PrepareLsna(LsnaData* lsna, const LsnaHeader& header, double frequency);

// An "LSNA data:" current line fills header and the next line becomes
// current (false, with the end message, when it is missing, or with the
// refusal of a count beyond 16 bits); otherwise header stays as it was and
// so does the current line.
[[nodiscard]] bool ReadLsnaAnnouncement(LineInput& in, LsnaHeader* header);

// What ReadPointWaves met.
enum class WaveRead {
  kRead,      // every section was there (or the header announces none)
  kCut,       // a section heading was missing or the file ended
  kNoMemory,  // "Not enough memory for the LSNA data" written, nothing held
};

// One point's wave data: the header's counts at frequency, the arrays
// from the call's budget, then the point's sections from the file.
[[nodiscard]] WaveRead ReadPointWaves(LineInput& in, const LsnaHeader& header, double frequency,
                                      LsnaData* lsna);

// The wave data of points[0 .. count-1] in point order; 1 when the
// arrays of a point cannot be had (the earlier points keep theirs).  The
// points after the end of the file still get their (zero) arrays;
// *fileEnded, when given, becomes true when a point's sections were cut
// by the end of the file.
[[nodiscard]] int16_t ReadWaveData(LineInput& in, const LsnaHeader& header, double frequency,
                                   MeasuredPoint* points, int count, bool* fileEnded = nullptr);

}  // namespace pullfile
