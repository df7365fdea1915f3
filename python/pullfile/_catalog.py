"""The catalog of named quantities and where each one lives in a point.

Catalog names are the library's, with its leading byte 0xE2 (capital Gamma
in code page 437) shown as the letter "Γ".  The records keep dBm and dB
powers and gains linear; those quantities are marked so that they can be
shown in the file's own units again.  Names, units and the linear marks are
held to the library's table, docs/catalog.tsv, by tests/test_catalog.py.
"""

import math

GAMMA = "Γ"

_NAMES = [
    ("Freq", "GHz"), ("Pin_avail", "dBm"), ("Pin_deliv", "dBm"), ("Refl_coef", "Mag"),
    ("Refl_log", "dB"), ("Pout", "dBm"), ("Gt", "dB"), ("Gp", "dB"), ("Eff", "%"),
    ("Gt(s)", "dB"), ("Delta_Gt", "dB"), ("Spurious", "dB"), ("Spur_freq", "GHz"),
    ("Meas_freq", "GHz"), ("TMeas", "Deg"), ("tone_sep", "MHz"), ("Carrier", "dBm"),
    ("Carrier_up", "dBm"), ("Carrier_lo", "dBm"), ("I3", "dBm"), ("I3_up", "dBm"),
    ("I3_lo", "dBm"), ("C/I3", "dB"), ("Ip3", "dBm"), ("I5", "dBm"), ("I5_up", "dBm"),
    ("I5_lo", "dBm"), ("C/I5", "dB"), ("Ip5", "dBm"), ("I7", "dBm"), ("I7_up", "dBm"),
    ("I7_lo", "dBm"), ("C/I7", "dB"), ("Ip7", "dBm"), ("C_2nd", "dBm"), ("C_3rd", "dBm"),
    ("ACPR1_high", "dBc"), ("ACPR1_low", "dBc"), ("ACPR2_high", "dBc"),
    ("ACPR2_low", "dBc"), ("ACPR3_high", "dBc"), ("ACPR3_low", "dBc"),
    ("EVM_rms", "%"), ("EVM_peak", "Deg"), (GAMMA + "in_mag", "Mag"),
    (GAMMA + "in_pha", "Deg"), ("Trans_pha", "Deg"), ("am/pm", "Deg"),
    ("compression", "dB"), ("expansion", "dB"), ("Ppk", "dBm"), ("Ppk_ave_rat", "dB"),
    ("Ppk_min_rat", "dB"), ("Vantoril", ""),
]
_SUPPLIES = ("out", "in", "aux1", "aux2", "aux3", "aux4")
_NAMES += [("Vq_" + s, "V") for s in _SUPPLIES] + [("Iq_" + s, "mA") for s in _SUPPLIES]
_NAMES += [("V_" + s, "V") for s in _SUPPLIES] + [("I_" + s, "mA") for s in _SUPPLIES]


def harmonic_suffix(harmonic):
    """'' for the fundamental, then '_2nd', '_3rd', '_4th' .. '_10th'."""
    return {1: "", 2: "_2nd", 3: "_3rd"}.get(harmonic, f"_{harmonic}th")


_NAMES += [(GAMMA + "Src" + harmonic_suffix(h), "Real Imag") for h in range(1, 11)]
_NAMES += [(GAMMA + "Ld" + harmonic_suffix(h), "Real Imag") for h in range(1, 11)]
for _side in ("Src", "Ld"):
    for _h in (2, 3):
        _NAMES += [(f"{GAMMA}{_side}{harmonic_suffix(_h)}_mag", "Mag"),
                   (f"{GAMMA}{_side}{harmonic_suffix(_h)}_pha", "Deg")]

NAMES = tuple(name for name, _ in _NAMES)
UNITS = tuple(unit for _, unit in _NAMES)
assert len(NAMES) == 106

# The point field of each catalog entry that is a plain double, by index.
_SCALAR_FIELDS = {
    0: "freq", 1: "pinAvail", 2: "pinDeliv", 3: "reflCoef", 4: "reflDb", 5: "pout",
    6: "gt", 7: "gp", 8: "eff", 9: "gtS", 10: "deltaGt", 11: "spurious", 12: "spurFreq",
    13: "measFreq", 14: "tMeas", 15: "toneSep", 16: "carrier", 17: "carrierUp",
    18: "carrierLo", 19: "i3", 20: "i3Up", 21: "i3Lo", 22: "cOverI3", 23: "ip3", 24: "i5",
    25: "i5Up", 26: "i5Lo", 27: "cOverI5", 28: "ip5", 29: "i7", 30: "i7Up", 31: "i7Lo",
    32: "cOverI7", 33: "ip7", 34: "c2nd", 35: "c3rd", 36: "acpr1High", 37: "acpr1Low",
    38: "acpr2High", 39: "acpr2Low", 40: "acpr3High", 41: "acpr3Low", 42: "evmRms",
    43: "evmPeak", 46: "transPhase", 50: "ppk", 51: "ppkAveRatio", 52: "ppkMinRatio",
}

# Quantities that files give in dBm or dB and the records keep linear.
LINEAR_STORED = frozenset({1, 2, 5, 6, 7, 50, 51, 52})

# The parser turns magnitude and angle into rectangular values with this
# divisor; the angle is recovered with the same one.
DEGREES_PER_RADIAN = 57.29578

SOURCE_GAMMA = 78
LOAD_GAMMA = 88
GAMMA_IN_MAG = 44
GAMMA_IN_PHA = 45


def _complex(value):
    return complex(value.re, value.im)


def _magnitude(value):
    return math.hypot(value.re, value.im)


def _angle(value):
    return math.atan2(value.im, value.re) * DEGREES_PER_RADIAN


def _getter(index):
    """Function of a MeasuredPoint that gives the entry's value, or None for
    the entries that have no place in a point."""
    if index in _SCALAR_FIELDS:
        field = _SCALAR_FIELDS[index]
        return lambda p: getattr(p, field)
    if index == GAMMA_IN_MAG:
        return lambda p: _magnitude(p.gammaIn)
    if index == GAMMA_IN_PHA:
        return lambda p: _angle(p.gammaIn)
    if 54 <= index < 78:
        array = ("vqSupply", "iqSupply", "vSupply", "iSupply")[(index - 54) // 6]
        supply = (index - 54) % 6
        return lambda p: getattr(p, array)[supply]
    if SOURCE_GAMMA <= index < LOAD_GAMMA + 10:
        array = "sourceGamma" if index < LOAD_GAMMA else "loadGamma"
        harmonic = (index - SOURCE_GAMMA) % 10
        return lambda p: _complex(getattr(p, array)[harmonic])
    if 98 <= index <= 105:
        array = "sourceGamma" if index < 102 else "loadGamma"
        harmonic = 1 + ((index - 98) % 4) // 2
        part = _magnitude if index % 2 == 0 else _angle
        return lambda p: part(getattr(p, array)[harmonic])
    return None


GETTERS = tuple(_getter(i) for i in range(106))


def gamma_index(side, harmonic_index):
    """Catalog index of a complex gamma: side 0 source, 1 load; harmonic
    index 0 the fundamental."""
    return (SOURCE_GAMMA if side == 0 else LOAD_GAMMA) + harmonic_index
