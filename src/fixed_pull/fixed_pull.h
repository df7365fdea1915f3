// Source and load pull files: one data line per tuner position.
#pragma once

#include <cstdint>

#include "core/line_input.h"
#include "pullfile/pullfile.h"

namespace pullfile {

[[nodiscard]] int16_t ReadFixedPull(const InputSource& source, const ParameterCatalog& catalog,
                                    int16_t pullKind, FixedPullData* data, char* errorText);

// Frees the points and their wave arrays, then clears the whole record.
int16_t ReleaseFixedPullData(FixedPullData* data);

// Pulled side (0 source, 1 load) and harmonic index (0 fundamental) of a
// PullKind 0..5.
[[nodiscard]] int16_t DecodePullKind(int16_t pullKind, int16_t* side, int16_t* harmonic);

// Puts a pulled reflection coefficient into the slot a PullKind names
// (a TunerIndex 0..5 names the same slots).  1 for other values.
[[nodiscard]] int16_t StorePulledGamma(int16_t pullKind, const Complex& pair, Complex* sourceGamma,
                                       Complex* loadGamma);

}  // namespace pullfile
