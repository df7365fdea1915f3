// Wave spectra of a large-signal network analyser ("LSNA data").  After the
// data lines a file holds, point after point, one section per wave: a
// heading line containing "LSNA data", then for each spectral entry a
// centre value line and, when there are sidebands, a lower and an upper
// sideband line.  Values stand after the first ":" of a value line.
#pragma once

#include <cstdint>

#include "core/memory.h"
#include "core/scan.h"
#include "core/text_file.h"
#include "pullfile/pullfile.h"

namespace pullfile {

// Takes the three counts the reader set and allocates the zero-filled wave
// arrays.  1 with "Not enough memory for the LSNA data" in errorText (and
// nothing held) when memory or the file's content budget runs out.
int16_t AllocLsnaData(LsnaData* lsna, char* errorText, ContentBudget* budget);

// Reads the point's sections from file.  1 when a section heading is
// missing or the file ends; values not read stay as they were.
int16_t ReadLsnaData(TextFile& file, LsnaData* lsna);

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
bool ParseLsnaHeader(const char* line, LsnaHeader* header, LsnaRefusal* refusal);

// Copies an announcement into a point's wave record before allocation.
void PrepareLsna(LsnaData* lsna, const LsnaHeader& header, double frequency);

}  // namespace pullfile
