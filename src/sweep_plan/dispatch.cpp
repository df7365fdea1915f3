// ReadSweepPlanFile's choice of layout, made once from the title: the
// current layout, the older layout, or a swept power file read as a swept
// pull.  Each layout's keyword is looked for as far as its reader reads
// the title line.
#include "sweep_plan/plan_lines.h"
#include "sweep_plan/sweep_plan.h"

namespace pullfile {
namespace {

constexpr std::size_t kCurrentTitleLimit = 4096;
constexpr std::size_t kOlderTitleLimit = 500;

}  // namespace

int16_t ReadSweepPlan(const InputSource& source, const ParameterCatalog& catalog,
                      SweepPlanData* data, SweepPlanDataOld* dataOld, int32_t* planLayout,
                      char* errorText) {
  errorText[0] = '\0';
  *planLayout = PULLFILE_PLAN_CURRENT;
  LineInput input(source, kPlanWording, errorText, kCurrentTitleLimit, AtEnd::kEmptiesLine);
  if (!input.Open()) return 1;
  input.ReadTitle();
  if (input.TitleHas("Power sweep plan data file", kCurrentTitleLimit)) {
    return ReadCurrentSweepPlan(input, catalog, data);
  }
  const int16_t status = input.TitleHas("Sweep plan data file", kOlderTitleLimit)
                             ? ReadOlderSweepPlan(input, catalog, dataOld)
                             : ReadSweptPull(input, catalog, kTunerNames, dataOld);
  if (status != 0) return status;
  *planLayout = PULLFILE_PLAN_OLDER;
  return 0;
}

}  // namespace pullfile
