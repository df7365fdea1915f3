// Placeholder until the swept readers land.
#include "core/error_text.h"
#include "swept/swept.h"

namespace pullfile {
// Each read fails at once: it puts "not yet" into the caller's error text and returns 1, leaving
// the file, the catalog and the record untouched, and the releases do nothing.
int16_t ReadPowerSweep(const char*, const ParameterCatalog&, PowerSweepData*, char* e) {
  WriteError(e, "not yet");
  return 1;
}
void ReleasePowerSweepData(PowerSweepData*) {}
int16_t ReadBiasSweep(const char*, const ParameterCatalog&, BiasSweepData*, char* e) {
  WriteError(e, "not yet");
  return 1;
}
void ReleaseBiasSweepData(BiasSweepData*) {}
int16_t ReadToneSweep(const char*, const ParameterCatalog&, ToneSweepData*, char* e) {
  WriteError(e, "not yet");
  return 1;
}
void ReleaseToneSweepData(ToneSweepData*) {}
}  // namespace pullfile
