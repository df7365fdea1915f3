/*
 * Resolves a PullKind through one constant table that both functions share, so decoding and
 * storing agree on side and harmonic.
 */
#include "fixed_pull/fixed_pull.h"

namespace pullfile {
namespace {

// Pulled side (0 source, 1 load) and harmonic index of each PullKind.
struct PulledSlot {
  int16_t side;
  int16_t harmonic;
};
constexpr PulledSlot kPulledSlots[6] = {{0, 0}, {1, 0}, {1, 1}, {1, 2}, {0, 1}, {0, 2}};

}  // namespace

int16_t DecodePullKind(int16_t pullKind, int16_t* side, int16_t* harmonic) {
  // Refused before any write, so both outputs keep their values.
  if (pullKind < 0 || pullKind > 5) return 1;
  *side = kPulledSlots[pullKind].side;
  *harmonic = kPulledSlots[pullKind].harmonic;
  return 0;
}

int16_t StorePulledGamma(int16_t pullKind, const Complex& pair, Complex* sourceGamma,
                         Complex* loadGamma) {
  int16_t side = 0, harmonic = 0;
  // Kind 4 decodes to side 0, harmonic 1 and writes sourceGamma[1]; kinds 3 and 5 reach index 2,
  // so each array needs three elements.
  if (DecodePullKind(pullKind, &side, &harmonic) != 0) return 1;
  (side == 0 ? sourceGamma : loadGamma)[harmonic] = pair;
  return 0;
}

}  // namespace pullfile
