// The eleven exported functions.  Every read call owns its state: it
// empties the error text, clears its record(s) and hands the fresh catalog
// to its reader.  Nothing is thrown across the
// boundary.  Every export also runs under round-to-nearest, whatever
// rounding mode the host's thread has set, and gives the host its mode
// back: the number conversions and the library's own 10^x, sine and cosine
// are exact only in that mode, and a record must not depend on the host.
#include <cfenv>
#include <cstring>
#include <new>

#include "boundary/read_calls.h"
#include "core/catalog.h"
#include "core/messages.h"
#include "fixed_pull/fixed_pull.h"
#include "pullfile/pullfile.h"
#include "sweep_plan/sweep_plan.h"
#include "swept/swept.h"

namespace pullfile {
namespace {

// Round-to-nearest for the lifetime of the guard; the mode it found
// afterwards.  The mode belongs to the calling thread.
class RoundToNearest {
 public:
  RoundToNearest() : callers_(std::fegetround()) {
    if (callers_ != FE_TONEAREST) std::fesetround(FE_TONEAREST);
  }
  ~RoundToNearest() {
    if (callers_ != FE_TONEAREST) std::fesetround(callers_);
  }
  RoundToNearest(const RoundToNearest&) = delete;
  RoundToNearest& operator=(const RoundToNearest&) = delete;

 private:
  int callers_;
};

// Runs a reader with the frame common to all read functions.  The reader
// gets the fresh catalog, which it only reads.
template <class Reader>
int16_t RunReader(char* errorText, Reader&& reader) {
  errorText[0] = '\0';
  try {
    return reader(FreshCatalog());
  } catch (...) {
    WriteError(errorText, message::kOutOfMemory);
    return 1;
  }
}

template <class Record>
void Clear(Record* record) {
  std::memset(static_cast<void*>(record), 0, sizeof *record);
}

// A null path reads as an empty one ("Filename not specified").
InputSource FromPath(const char* path) {
  InputSource source;
  source.path = path != nullptr ? path : "";
  return source;
}

// Null records cannot be filled: the call fails before touching anything.
bool RecordsGiven(char* errorText, bool given) {
  if (errorText == nullptr) return false;
  errorText[0] = '\0';
  if (!given) WriteError(errorText, message::kNoRecord);
  return given;
}

}  // namespace

int32_t ReadFixedPullFrom(const InputSource& source, int32_t pullKind, FixedPullData* data,
                          char* errorText) {
  const RoundToNearest rounding;
  if (!RecordsGiven(errorText, data != nullptr)) return 1;
  Clear(data);
  // Only the low 16 bits select the kind.
  const auto kind = static_cast<int16_t>(static_cast<uint16_t>(pullKind & 0xFFFF));
  return RunReader(errorText, [&](const ParameterCatalog& catalog) {
    return ReadFixedPull(source, catalog, kind, data, errorText);
  });
}

int32_t ReadPowerSweepFrom(const InputSource& source, PowerSweepData* data, char* errorText) {
  const RoundToNearest rounding;
  if (!RecordsGiven(errorText, data != nullptr)) return 1;
  Clear(data);
  return RunReader(errorText, [&](const ParameterCatalog& catalog) {
    return ReadPowerSweep(source, catalog, data, errorText);
  });
}

int32_t ReadBiasSweepFrom(const InputSource& source, BiasSweepData* data, char* errorText) {
  const RoundToNearest rounding;
  if (!RecordsGiven(errorText, data != nullptr)) return 1;
  Clear(data);
  return RunReader(errorText, [&](const ParameterCatalog& catalog) {
    return ReadBiasSweep(source, catalog, data, errorText);
  });
}

int16_t ReadToneSweepFrom(const InputSource& source, ToneSweepData* data, char* errorText) {
  const RoundToNearest rounding;
  if (!RecordsGiven(errorText, data != nullptr)) return 1;
  Clear(data);
  return RunReader(errorText, [&](const ParameterCatalog& catalog) {
    return ReadToneSweep(source, catalog, data, errorText);
  });
}

int16_t ReadSweepPlanFrom(const InputSource& source, SweepPlanData* data, SweepPlanDataOld* dataOld,
                          int32_t* planLayout, char* errorText) {
  const RoundToNearest rounding;
  if (!RecordsGiven(errorText, data != nullptr && dataOld != nullptr)) return 1;
  int32_t unusedLayout = 0;
  if (planLayout == nullptr) planLayout = &unusedLayout;
  *planLayout = 0;
  Clear(data);
  Clear(dataOld);
  return RunReader(errorText, [&](const ParameterCatalog& catalog) {
    return ReadSweepPlan(source, catalog, data, dataOld, planLayout, errorText);
  });
}

}  // namespace pullfile

using namespace pullfile;

extern "C" {

PULLFILE_API int32_t ReadFixedPullFile(int32_t pullKind, const char* path, FixedPullData* data,
                                       char* errorText) {
  return ReadFixedPullFrom(FromPath(path), pullKind, data, errorText);
}

PULLFILE_API int32_t ReadPowerSweepFile(const char* path, PowerSweepData* data, char* errorText) {
  return ReadPowerSweepFrom(FromPath(path), data, errorText);
}

PULLFILE_API int32_t ReadBiasSweepFile(const char* path, BiasSweepData* data, char* errorText) {
  return ReadBiasSweepFrom(FromPath(path), data, errorText);
}

PULLFILE_API int16_t ReadToneSweepFile(const char* path, ToneSweepData* data, char* errorText) {
  return ReadToneSweepFrom(FromPath(path), data, errorText);
}

PULLFILE_API int16_t ReadSweepPlanFile(const char* path, SweepPlanData* data,
                                       SweepPlanDataOld* dataOld, int32_t* planLayout,
                                       char* errorText) {
  return ReadSweepPlanFrom(FromPath(path), data, dataOld, planLayout, errorText);
}

PULLFILE_API int32_t FreeFixedPullData(FixedPullData* data) {
  const RoundToNearest rounding;
  if (data != nullptr && data->points != nullptr) ReleaseFixedPullData(data);
  return 0;
}

PULLFILE_API int32_t FreePowerSweepData(PowerSweepData* data) {
  const RoundToNearest rounding;
  if (data != nullptr) ReleasePowerSweepData(data);
  return 0;
}

PULLFILE_API int32_t FreeBiasSweepData(BiasSweepData* data) {
  const RoundToNearest rounding;
  if (data != nullptr) ReleaseBiasSweepData(data);
  return 0;
}

PULLFILE_API int32_t FreeToneSweepData(ToneSweepData* data) {
  const RoundToNearest rounding;
  if (data != nullptr) ReleaseToneSweepData(data);
  return 0;
}

PULLFILE_API int32_t FreeSweepPlanData(SweepPlanData* data) {
  const RoundToNearest rounding;
  if (data != nullptr) ReleaseSweepPlanData(data);
  return 0;
}

PULLFILE_API int32_t FreeSweepPlanDataOld(SweepPlanDataOld* data) {
  const RoundToNearest rounding;
  if (data != nullptr) ReleaseSweepPlanDataOld(data);
  return 0;
}

}  // extern "C"
