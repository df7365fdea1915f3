/*
 * Reads wave sections into three-level arrays indexed by wave, spectral entry and sideband value.
 * ReadLsnaAnnouncement takes the counts from a header line, and ReadWaveData passes them to
 * ReadPointWaves for each point, which copies them into the record, allocates the arrays and fills
 * them from the file. The arrays carry no sizes of their own: allocating, reading and freeing all
 * derive their bounds from the counts in LsnaData, so those counts must not change while the
 * arrays exist.
 */
#include "core/lsna.h"

#include <cstring>

#include "core/scan.h"
#include "core/text.h"

namespace pullfile {
namespace {

// Wave sections are read with a line limit of 4047 bytes.
constexpr std::size_t kLsnaLineLimit = 4047;

std::size_t WaveCount(const LsnaData& l) { return 2 * std::size_t(l.pairCount); }
// Entry 0 comes on top of the harmonics: 3 harmonics give 4 entries, 0 give one, and -1 gives
// none.
std::size_t EntryCount(const LsnaData& l) {
  return l.harmonicCount < 0 ? 0 : std::size_t(l.harmonicCount) + 1;
}
// The centre value sits at index sidebandCount with the sidebands on either side, so 2 sidebands
// give 5 values with the centre at index 2.
std::size_t ValueCount(const LsnaData& l) {
  return l.sidebandCount < 0 ? 0 : 2 * std::size_t(l.sidebandCount) + 1;
}

// Also takes a half-built tree: blocks start zero-filled, so waves and entries that allocation
// never reached are null and are skipped or freed as null.
void FreeWaves(Complex*** waves, std::size_t waveCount, std::size_t entryCount) {
  for (std::size_t w = 0; w < waveCount; ++w) {
    if (waves[w] == nullptr) continue;
    for (std::size_t h = 0; h < entryCount; ++h) ReleaseBlock(waves[w][h]);
    ReleaseBlock(waves[w]);
  }
  ReleaseBlock(waves);
}

// Pairs after the first ":" of a value line into values[0..count-1].
void ReadValueLine(const char* line, Complex* values, std::size_t count) {
  const char* cursor = After(line, ':');
  // A line that runs out early ends the loop, and the remaining values keep what they held.
  for (std::size_t i = 0; i < count && cursor != nullptr; ++i) {
    ScanPair(cursor, &values[i]);
    cursor = SkipNumber(SkipNumber(cursor));
  }
}

// Skips "!" lines (and lines that begin with NUL) up to the heading.
bool ReadSectionHeading(TextFile& file, LineBuffer& line) {
  do {
    if (!file.ReadLine(line, kLsnaLineLimit)) return false;
  } while (line.IsComment());
  // The line is consumed even when it is not the heading, so the next section read starts after
  // it.
  return Contains(line.c_str(), "LSNA data");
}

// A negative sideband count leaves no values to fill: the lines are
// consumed and nothing is stored.
bool ReadSpectralEntry(TextFile& file, LineBuffer& line, Complex* values, int16_t sidebands) {
  if (!file.ReadLine(line, kLsnaLineLimit)) return false;
  if (sidebands < 0) return true;
  // The centre line comes first in the file but belongs in the middle. With 2 sidebands it fills
  // values[2], the next line values[0..1] and the last values[3..4].
  ReadValueLine(line.c_str(), values + sidebands, 1);
  if (sidebands == 0) return true;
  if (!file.ReadLine(line, kLsnaLineLimit)) return false;
  ReadValueLine(line.c_str(), values, std::size_t(sidebands));
  if (!file.ReadLine(line, kLsnaLineLimit)) return false;
  ReadValueLine(line.c_str(), values + sidebands + 1, std::size_t(sidebands));
  return true;
}

}  // namespace

bool AllocLsnaData(LsnaData* lsna, AllocationBudget& budget) {
  if (lsna->pairCount < 1) return true;
  // Negative counts (harmonics = -1 is an empty spectrum, but no fewer)
  // describe no arrays: refused like a count memory cannot hold.
  if (lsna->harmonicCount < -1 || lsna->sidebandCount < 0) {
    // With the counts at zero, a later read or free of this record finds nothing to do.
    lsna->pairCount = lsna->harmonicCount = lsna->sidebandCount = 0;
    lsna->waves = nullptr;
    return false;
  }
  const std::size_t waveCount = WaveCount(*lsna);
  const std::size_t entryCount = EntryCount(*lsna);
  const std::size_t valueCount = ValueCount(*lsna);
  constexpr Charge kBytes = Charge::kWaveBytes;
  Complex*** waves = AllocateArray<Complex**>(budget, kBytes, waveCount);
  bool ok = waves != nullptr;
  // The first refused block clears ok, which ends both loops and leaves the rest of the tree null
  // for FreeWaves.
  for (std::size_t w = 0; ok && w < waveCount; ++w) {
    waves[w] = AllocateArray<Complex*>(budget, kBytes, entryCount);
    ok = waves[w] != nullptr;
    for (std::size_t h = 0; ok && h < entryCount; ++h) {
      waves[w][h] = AllocateArray<Complex>(budget, kBytes, valueCount);
      ok = waves[w][h] != nullptr;
    }
  }
  if (!ok) {
    if (waves != nullptr) FreeWaves(waves, waveCount, entryCount);
    // The counts stay set here, so the null pointer is what tells ReadLsnaData and FreeLsnaData
    // that there are no arrays.
    lsna->waves = nullptr;
    return false;
  }
  lsna->waves = waves;
  return true;
}

int16_t ReadLsnaData(TextFile& file, LsnaData* lsna) {
  if (lsna->pairCount < 1 || lsna->waves == nullptr) return 0;
  LineBuffer line;
  for (std::size_t w = 0; w < WaveCount(*lsna); ++w) {
    if (!ReadSectionHeading(file, line)) return 1;
    for (std::size_t h = 0; h < EntryCount(*lsna); ++h) {
      if (!ReadSpectralEntry(file, line, lsna->waves[w][h], lsna->sidebandCount)) return 1;
    }
  }
  return 0;
}

void FreeLsnaData(LsnaData* lsna) {
  if (lsna->pairCount > 0) {
    // Must run before the counts are zeroed below, since they give FreeWaves its bounds.
    if (lsna->waves != nullptr) FreeWaves(lsna->waves, WaveCount(*lsna), EntryCount(*lsna));
    lsna->waves = nullptr;
    lsna->frequency = 0.0;
    lsna->realParam = 1.0;
  }
  lsna->pairCount = 0;
  lsna->harmonicCount = 0;
  lsna->sidebandCount = 0;
}

bool ParseLsnaHeader(const char* line, LsnaHeader* header, LsnaRefusal* refusal) {
  // The order of this table is the order of the "=" signs on the line.
  const struct {
    int16_t* field;
    const char* what;
  } counts[] = {{&header->pairCount, "LSNA pairs"},
                {&header->harmonicCount, "LSNA harmonics"},
                {&header->sidebandCount, "LSNA sidebands"}};
  const char* cursor = line;
  for (const auto& count : counts) {
    cursor = After(cursor, '=');
    // A header that ends early is accepted, and the fields not reached keep their values.
    if (cursor == nullptr) return true;
    refusal->count = ScanCount(cursor, count.field);
    if (!refusal->count.fits) {
      refusal->what = count.what;
      return false;
    }
  }
  cursor = After(cursor, '=');
  if (cursor != nullptr) ScanDouble(cursor, &header->realParam);
  return true;
}

void PrepareLsna(LsnaData* lsna, const LsnaHeader& header, double frequency) {
  lsna->frequency = frequency;
  lsna->realParam = header.realParam;
  lsna->pairCount = header.pairCount;
  lsna->harmonicCount = header.harmonicCount;
  lsna->sidebandCount = header.sidebandCount;
}

bool ReadLsnaAnnouncement(LineInput& in, LsnaHeader* header) {
  if (!Contains(in.text(), "LSNA data:")) return true;
  LsnaRefusal refusal;
  if (!ParseLsnaHeader(in.text(), header, &refusal)) {
    return in.RefuseCount(refusal.count, refusal.what);
  }
  return in.Require();
}

WaveRead ReadPointWaves(LineInput& in, const LsnaHeader& header, double frequency, LsnaData* lsna) {
  // Has to come before allocation, which takes its sizes from the record and not from the header.
  PrepareLsna(lsna, header, frequency);
  if (!AllocLsnaData(lsna, in.budget())) {
    in.Fail(message::kNoWaveMemory);
    return WaveRead::kNoMemory;
  }
  // A section that does not begin as expected leaves its values as
  // allocated (zero).
  return ReadLsnaData(in.file(), lsna) == 0 ? WaveRead::kRead : WaveRead::kCut;
}

int16_t ReadWaveData(LineInput& in, const LsnaHeader& header, double frequency,
                     MeasuredPoint* points, int count, bool* fileEnded) {
  if (header.pairCount <= 0) return 0;
  for (int k = 0; k < count; ++k) {
    const WaveRead read = ReadPointWaves(in, header, frequency, &points[k].lsna);
    if (read == WaveRead::kNoMemory) return 1;
    // A cut is not an error, and the loop goes on to the next point. A wrong heading with more
    // file left does not set the flag. It is never cleared here, so the caller must initialise it.
    if (read == WaveRead::kCut && in.file().AtEnd() && fileEnded != nullptr) *fileEnded = true;
  }
  return 0;
}

}  // namespace pullfile
