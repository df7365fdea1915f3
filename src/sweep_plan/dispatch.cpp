// ReadSweepPlanFile's choice of layout: the current layout first; a file
// whose title is not the current one goes to the older-layout reader,
// which in turn reads a swept power file as a swept pull.
#include "sweep_plan/sweep_plan.h"

namespace pullfile {

int16_t ReadSweepPlan(const char* path, const ParameterCatalog& catalog, SweepPlanData* data,
                      SweepPlanDataOld* dataOld, int32_t* planLayout, char* errorText) {
  errorText[0] = '\0';
  *planLayout = PULLFILE_PLAN_CURRENT;
  // Each reader gets its own copy of the call's catalog.
  const int16_t status = ReadCurrentSweepPlan(path, ParameterCatalog(catalog), data, errorText);
  if (status != kNotCurrentLayout) return status;
  const int16_t olderStatus =
      ReadOlderSweepPlan(path, ParameterCatalog(catalog), dataOld, errorText);
  if (olderStatus != 0) return olderStatus;
  *planLayout = PULLFILE_PLAN_OLDER;
  return 0;
}

}  // namespace pullfile
