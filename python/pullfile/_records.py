"""ctypes declarations of the records of include/pullfile/pullfile.h.

Field names, order and types follow the C header one for one (a test parses
the header and compares), so ctypes lays the records out exactly as the C
compiler does with natural alignment.
"""

from ctypes import POINTER, Structure, c_char, c_double, c_int16

NAMED_PARAMETERS = 106
USER_PARAMETERS = 25
GAMMA_HARMONICS = 10
SWEEP_POINTS = 101
BIAS_POINTS = 51
SWEEP_LEVELS = 6
TUNERS = 8
ERROR_TEXT_SIZE = 4352

PLAN_CURRENT = 0
PLAN_OLDER = 3


class ParameterEntry(Structure):
    _fields_ = [
        ("name", c_char * 13),
        ("unit", c_char * 13),
        ("isComplex", c_int16),
        ("present", c_int16),
    ]


class ParameterCatalog(Structure):
    _fields_ = [
        ("entries", ParameterEntry * NAMED_PARAMETERS),
        ("userCount", c_int16),
        ("userEntries", ParameterEntry * USER_PARAMETERS),
    ]


class Complex(Structure):
    _fields_ = [("re", c_double), ("im", c_double)]


class LsnaData(Structure):
    _fields_ = [
        ("frequency", c_double),
        ("realParam", c_double),
        ("pairCount", c_int16),
        ("harmonicCount", c_int16),
        ("sidebandCount", c_int16),
        ("waves", POINTER(POINTER(POINTER(Complex)))),
    ]


# The scalar doubles of a point between its gamma arrays and gammaIn, in
# declaration order.
POINT_SCALARS = (
    "freq", "pinAvail", "pout", "gt", "reserved1", "pinDeliv", "reflCoef",
    "reflDb", "gp", "eff", "gtS", "deltaGt", "spurious", "spurFreq",
    "measFreq", "tMeas", "toneSep", "carrier", "carrierUp", "carrierLo",
    "i3", "i3Up", "i3Lo", "cOverI3", "ip3", "i5", "i5Up", "i5Lo", "cOverI5",
    "ip5", "i7", "i7Up", "i7Lo", "cOverI7", "ip7", "c2nd", "c3rd", "ppk",
    "ppkAveRatio", "ppkMinRatio", "acpr1High", "acpr1Low", "acpr2High",
    "acpr2Low", "acpr3High", "acpr3Low", "evmRms", "evmPeak", "transPhase",
)


class MeasuredPoint(Structure):
    _fields_ = (
        [
            ("valid", c_int16),
            ("sourceGammaCount", c_int16),
            ("loadGammaCount", c_int16),
            ("sourceGamma", Complex * GAMMA_HARMONICS),
            ("loadGamma", Complex * GAMMA_HARMONICS),
        ]
        + [(name, c_double) for name in POINT_SCALARS]
        + [
            ("gammaIn", Complex),
            ("vqSupply", c_double * 6),
            ("iqSupply", c_double * 6),
            ("vSupply", c_double * 6),
            ("iSupply", c_double * 6),
            ("user", c_double * USER_PARAMETERS),
            ("lsna", LsnaData),
            ("reserved2", c_double * 3),
        ]
    )


def _pointer(kind, levels):
    for _ in range(levels):
        kind = POINTER(kind)
    return kind


class FixedPullData(Structure):
    _fields_ = [
        ("label", c_char * 73),
        ("dateTime", c_char * 36),
        ("pullKind", c_int16),
        ("frequency", c_double),
        ("catalog", ParameterCatalog),
        ("pointCount", c_int16),
        ("points", POINTER(MeasuredPoint)),
        ("biasMode", c_int16),
        ("biasVout", c_double),
        ("biasIout", c_double),
        ("biasVin", c_double),
        ("biasIin", c_double),
    ]


class PowerSweepData(Structure):
    _fields_ = [
        ("label", c_char * 73),
        ("dateTime", c_char * 36),
        ("sweepPoints", c_int16),
        ("settingValue", c_int16),
        ("settingYes", c_int16),
        ("frequency", c_double),
        ("sweepStart", c_double),
        ("sweepStop", c_double),
        ("extraValue", c_double),
        ("catalog", ParameterCatalog),
        ("pointCount", c_int16),
        ("points", MeasuredPoint * SWEEP_POINTS),
    ]


class BiasSweepData(Structure):
    _fields_ = [
        ("label", c_char * 73),
        ("dateTime", c_char * 36),
        ("frequency", c_double),
        ("catalog", ParameterCatalog),
        ("biasMode", c_int16),
        ("sweptBias", c_int16),
        ("biasSetting", c_double),
        ("pointCount", c_int16),
        ("biasValues", c_double * BIAS_POINTS),
        ("points", MeasuredPoint * BIAS_POINTS),
    ]


class ToneSweepData(Structure):
    _fields_ = [
        ("label", c_char * 73),
        ("dateTime", c_char * 36),
        ("frequency", c_double),
        ("catalog", ParameterCatalog),
        ("pointCount", c_int16),
        ("toneSpacing", c_double * SWEEP_POINTS),
        ("points", MeasuredPoint * SWEEP_POINTS),
    ]


class SweepPlanData(Structure):
    _fields_ = [
        ("label", c_char * 73),
        ("dateTime", c_char * 36),
        ("frequencyCount", c_int16),
        ("frequencies", POINTER(c_double)),
        ("sweepCount", c_int16),
        ("sweepKind", c_int16 * SWEEP_LEVELS),
        ("sweepName", (c_char * 20) * SWEEP_LEVELS),
        ("sweepUnit", (c_char * 20) * SWEEP_LEVELS),
        ("stepCounts", POINTER(c_int16) * SWEEP_LEVELS),
        ("catalog", ParameterCatalog),
        ("points", _pointer(MeasuredPoint, 7)),
    ]


class SweepPlanDataOld(Structure):
    _fields_ = [
        ("label", c_char * 73),
        ("dateTime", c_char * 36),
        ("tunerPresent", c_int16 * TUNERS),
        ("tunerSwept", c_int16 * TUNERS),
        ("catalog", ParameterCatalog),
        ("biasMode", c_int16),
        ("sweptBias", c_int16),
        ("biasSetting", c_double),
        ("frequencyCount", c_int16),
        ("biasCount", c_int16),
        ("powerCount", c_int16),
        ("extraValue", c_double),
        ("frequencies", POINTER(c_double)),
        ("biasValues", POINTER(c_double)),
        ("powerValues", POINTER(c_double)),
        ("stateCounts", POINTER(c_int16) * TUNERS),
        ("pointCounts", _pointer(c_int16, 3) * TUNERS),
        ("points", _pointer(MeasuredPoint, 4) * TUNERS),
    ]


RECORDS = (
    ParameterEntry, ParameterCatalog, Complex, LsnaData, MeasuredPoint,
    FixedPullData, PowerSweepData, BiasSweepData, ToneSweepData,
    SweepPlanData, SweepPlanDataOld,
)
