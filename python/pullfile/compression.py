"""Compression points of a power sweep.

The gain falls as the drive rises; the drive at which it has fallen by
1 dB (3 dB) from its small-signal value is the 1 dB (3 dB) compression
point, P1dB (P3dB).  The small-signal gain is the gain at the lowest
drive of the sweep.  Between measured drives the gain, the drive and the
output power are interpolated linearly (in dB).
"""

import numpy as np

LEVELS = (1.0, 3.0)
# The gains looked for, in order: transducer gain, power gain.
GAINS = ("Gt", "Gp")


class CompressionPoint:
    """One compression point: level (dB), drive and output power (dBm),
    gain (dB) there, and the small-signal gain it is counted from."""

    def __init__(self, level, drive, pout, gain, small_signal):
        self.level, self.drive, self.pout = level, drive, pout
        self.gain, self.small_signal = gain, small_signal

    @property
    def name(self):
        return f"P{self.level:g}dB"

    def __repr__(self):
        return (f"<{self.name}: Pout {self.pout:.2f} dBm at drive {self.drive:.2f} dBm, "
                f"gain {self.gain:.2f} dB>")


def gain_name(data):
    """The gain quantity of a sweep, or None."""
    return next((data.key(g) for g in GAINS if data.key(g) is not None), None)


def compression_points(drive, pout, gain, levels=LEVELS):
    """{level: CompressionPoint or None} of one sweep; None where the sweep
    does not compress that far.  drive, pout, gain: arrays in dB units,
    one value per point, in any order."""
    keep = np.isfinite(drive) & np.isfinite(pout) & np.isfinite(gain)
    order = np.argsort(drive[keep], kind="stable")
    drive, pout, gain = drive[keep][order], pout[keep][order], gain[keep][order]
    found = dict.fromkeys(levels)
    if len(drive) < 2:
        return found
    small_signal = gain[0]
    compression = small_signal - gain
    for level in levels:
        beyond = np.flatnonzero(compression >= level)
        if len(beyond) == 0 or beyond[0] == 0:
            continue
        k = beyond[0]
        t = (level - compression[k - 1]) / (compression[k] - compression[k - 1])
        found[level] = CompressionPoint(
            level, drive[k - 1] + t * (drive[k] - drive[k - 1]),
            pout[k - 1] + t * (pout[k] - pout[k - 1]), small_signal - level, small_signal)
    return found


def of_sweep(data):
    """Compression points of a swept power file, or {} when it lacks the
    drive (Pin_avail), Pout or a gain, or holds linear values."""
    gain = gain_name(data)
    if data.linear or gain is None or "Pin_avail" not in data or "Pout" not in data:
        return {}
    return compression_points(data["Pin_avail"], data["Pout"], data[gain])


def deepest(data):
    """The largest compression of a swept power file (dB below the gain at
    the lowest drive)."""
    gain = gain_name(data)
    drive, values = data["Pin_avail"], data[gain]
    keep = np.isfinite(drive) & np.isfinite(values)
    if not keep.any():
        return 0.0
    values = values[keep][np.argsort(drive[keep], kind="stable")]
    return float(values[0] - values.min())


def value_at(data, name, drive):
    """A quantity of a swept power file at a drive between measured ones
    (linear interpolation), or None when the file lacks it."""
    key = data.key(name)
    if key is None or "Pin_avail" not in data:
        return None
    x, y = data["Pin_avail"], data[key]
    keep = np.isfinite(x) & np.isfinite(y)
    order = np.argsort(x[keep], kind="stable")
    return float(np.interp(drive, x[keep][order], y[keep][order])) if keep.any() else None
