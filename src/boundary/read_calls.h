// The read calls of the boundary with the bytes from anywhere: the
// exported functions give them a path; the fuzz targets give them bytes in
// memory.  Each checks its records, clears them, builds the call's catalog
// and lets nothing be thrown past it.
#pragma once

#include <cstdint>

#include "core/line_input.h"
#include "pullfile/pullfile.h"

namespace pullfile {

[[nodiscard]] int32_t ReadFixedPullFrom(const InputSource& source, int32_t pullKind,
                                        FixedPullData* data, char* errorText);
[[nodiscard]] int32_t ReadPowerSweepFrom(const InputSource& source, PowerSweepData* data,
                                         char* errorText);
[[nodiscard]] int32_t ReadBiasSweepFrom(const InputSource& source, BiasSweepData* data,
                                        char* errorText);
[[nodiscard]] int16_t ReadToneSweepFrom(const InputSource& source, ToneSweepData* data,
                                        char* errorText);
[[nodiscard]] int16_t ReadSweepPlanFrom(const InputSource& source, SweepPlanData* data,
                                        SweepPlanDataOld* dataOld, int32_t* planLayout,
                                        char* errorText);

}  // namespace pullfile
