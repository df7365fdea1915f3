// Swept power, power versus bias and power versus tone spacing files.
#pragma once

#include <cstdint>

#include "core/line_input.h"
#include "pullfile/pullfile.h"

namespace pullfile {

// Pairs a read with a release for each of three sweep records. The caller owns the record and the
// error text buffer, and hands the record to the matching release when done with it; [[nodiscard]]
// has the compiler warn when a read's result is dropped.
[[nodiscard]] int16_t ReadPowerSweep(const InputSource& source, const ParameterCatalog& catalog,
                                     PowerSweepData* data, char* errorText);
void ReleasePowerSweepData(PowerSweepData* data);

[[nodiscard]] int16_t ReadBiasSweep(const InputSource& source, const ParameterCatalog& catalog,
                                    BiasSweepData* data, char* errorText);
void ReleaseBiasSweepData(BiasSweepData* data);

[[nodiscard]] int16_t ReadToneSweep(const InputSource& source, const ParameterCatalog& catalog,
                                    ToneSweepData* data, char* errorText);
void ReleaseToneSweepData(ToneSweepData* data);

}  // namespace pullfile
