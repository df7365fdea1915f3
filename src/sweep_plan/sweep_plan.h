// Sweep plan files: the current layout, the older tuner-oriented layout,
// and swept power files read as swept pulls.
#pragma once

#include <cstdint>

#include "pullfile/pullfile.h"

namespace pullfile {

// Tries the current layout; when the title does not announce it, the older
// layout (which in turn falls back to a swept pull).  *planLayout is 0 or
// 3 to say which record holds the result.
int16_t ReadSweepPlan(const char* path, const ParameterCatalog& catalog, SweepPlanData* data,
                      SweepPlanDataOld* dataOld, int32_t* planLayout, char* errorText);

int16_t ReleaseSweepPlanData(SweepPlanData* data);
int16_t ReleaseSweepPlanDataOld(SweepPlanDataOld* data);

}  // namespace pullfile
