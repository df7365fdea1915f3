// Sweep plans of both layouts, and swept power files read as swept pulls:
// whichever record the read chose, both are walked and released twice.
// Built a second time as the target sweep_plan_file, whose inputs go
// through a temporary file and the exported function, so that opening a
// file stays covered.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz_input.h"
#include "pullfile/pullfile.h"
#include "support/record_walk.h"

using namespace pullfile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::ErrorBuffer error;
  auto plan = fuzz::NewRecord<SweepPlanData>();
  auto older = fuzz::NewRecord<SweepPlanDataOld>();
  int32_t layout = -1;
#ifdef PULLFILE_FUZZ_THROUGH_FILE
  fuzz::InputFile file(data, size);
  error.Check(ReadSweepPlanFile(file.path(), plan.get(), older.get(), &layout, error.text()));
#else
  error.Check(ReadSweepPlanFrom(fuzz::InMemory(data, size), plan.get(), older.get(), &layout,
                                error.text()));
#endif
  if (layout != PULLFILE_PLAN_CURRENT && layout != PULLFILE_PLAN_OLDER) {
    std::fprintf(stderr, "contract broken: planLayout %d\n", int(layout));
    std::abort();
  }
  test::Touch(*plan);
  test::Touch(*older);
  for (int round = 0; round < 2; ++round) {
    FreeSweepPlanData(plan.get());
    FreeSweepPlanDataOld(older.get());
    test::Touch(*plan);
    test::Touch(*older);
  }
  return 0;
}
