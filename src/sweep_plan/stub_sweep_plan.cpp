// Placeholder until the sweep plan readers land.
#include "core/error_text.h"
#include "sweep_plan/sweep_plan.h"

namespace pullfile {
int16_t ReadSweepPlan(const char*, const ParameterCatalog&, SweepPlanData*, SweepPlanDataOld*,
                      int32_t*, char* e) {
  WriteError(e, "not yet");
  return 1;
}
int16_t ReleaseSweepPlanData(SweepPlanData*) { return 0; }
int16_t ReleaseSweepPlanDataOld(SweepPlanDataOld*) { return 0; }
}  // namespace pullfile
