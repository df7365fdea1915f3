/* A host of any language level: C89 and later, and the same file compiled
 * as C++98 and later.  It names every record, enumeration and constant of
 * the public header, and the library links and answers a call. */
#include <stdio.h>
#include <string.h>

#include "pullfile/pullfile.h"

int main(void) {
  static FixedPullData fixedPull;
  static PowerSweepData powerSweep;
  static BiasSweepData biasSweep;
  static ToneSweepData toneSweep;
  static SweepPlanData plan;
  static SweepPlanDataOld planOld;
  char error[PULLFILE_ERROR_TEXT_SIZE];
  int32_t layout = PULLFILE_PLAN_CURRENT;
  const PullKind kind = LoadPull;
  const TunerIndex tuner = TunerLoadPrematch;
  const size_t capacities = PULLFILE_NAMED_PARAMETERS + PULLFILE_USER_PARAMETERS +
                            PULLFILE_GAMMA_HARMONICS + PULLFILE_SWEEP_POINTS +
                            PULLFILE_BIAS_POINTS + PULLFILE_SWEEP_LEVELS + PULLFILE_TUNERS;
  strcpy(error, "stale");
  if (ReadFixedPullFile(kind, "", &fixedPull, error) != 1) return 1;
  if (strcmp(error, "Filename not specified") != 0) return 2;
  if (ReadPowerSweepFile("", &powerSweep, error) != 1) return 3;
  if (ReadBiasSweepFile("", &biasSweep, error) != 1) return 4;
  if (ReadToneSweepFile("", &toneSweep, error) != 1) return 5;
  if (ReadSweepPlanFile("", &plan, &planOld, &layout, error) != 1) return 6;
  if (FreeFixedPullData(&fixedPull) != 0 || FreePowerSweepData(&powerSweep) != 0 ||
      FreeBiasSweepData(&biasSweep) != 0 || FreeToneSweepData(&toneSweep) != 0 ||
      FreeSweepPlanData(&plan) != 0 || FreeSweepPlanDataOld(&planOld) != 0) {
    return 7;
  }
  if (planOld.tunerPresent[tuner] != 0 || capacities != 307 || PULLFILE_PLAN_OLDER != 3) return 8;
  puts("ok");
  return 0;
}
