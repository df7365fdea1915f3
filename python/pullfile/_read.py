"""Reading a file through the library into plain Python objects.

Each read fills a ctypes record, copies everything the host needs into
numpy arrays and releases the record before it returns, so nothing of the
library's heap outlives the call.
"""

import os
import warnings
from ctypes import byref, c_int32, create_string_buffer

import numpy as np

from . import _catalog as cat
from . import _columns
from . import _records as rec
from ._library import library

# Kinds of file, with the fixed pull kinds' codes.
FIXED_PULL_KINDS = {
    "source-pull": 0,
    "load-pull": 1,
    "load-pull-2nd": 2,
    "load-pull-3rd": 3,
    "source-pull-2nd": 4,
    "source-pull-3rd": 5,
}
SWEPT_KINDS = ("swept-power-single", "swept-power-multi", "power-vs-bias",
               "power-vs-tone-spacing")
PLAN_KINDS = ("sweep-plan", "sweep-plan-older", "swept-pull")
KINDS = tuple(FIXED_PULL_KINDS) + SWEPT_KINDS + PLAN_KINDS

# Title keywords, most specific first: a "2nd Harmonic Load Pull" title also
# contains "Load Pull", and a "Power sweep plan" title "Sweep plan".
_TITLE_KEYWORDS = (
    ("power sweep plan data file", "sweep-plan"),
    ("sweep plan data file", "sweep-plan-older"),
    ("power vs bias data file", "power-vs-bias"),
    ("power vs tone spacing data file", "power-vs-tone-spacing"),
    ("swept ", "swept-power-single"),
    ("2nd harmonic load pull", "load-pull-2nd"),
    ("3rd harmonic load pull", "load-pull-3rd"),
    ("2nd harmonic source pull", "source-pull-2nd"),
    ("3rd harmonic source pull", "source-pull-3rd"),
    ("load pull", "load-pull"),
    ("source pull", "source-pull"),
)

# The swept power layout with several sweeps names "Max Compression" on one
# of the lines after the title.
_MULTI_SWEEP_MARK = "max compression"
_MULTI_SWEEP_LINES = 12

PULL_SIDES = ("source", "load")
TUNER_NAMES = ("Source", "Load", "Load2", "Load3", "Source2", "Source3",
               "SourcePrematch", "LoadPrematch")
# The swept bias by its sweptBias code: the bench steps the quiescent
# settings and its files name them so ("Swept Iq_out (mA), 6"), not the
# supply values measured under drive (the I_out column).
SWEPT_BIAS = {0: ("Vq_out", "V"), 1: ("Iq_out", "mA"), 2: ("Vq_in", "V"), 3: ("Iq_in", "mA")}
SWEEP_KINDS = {
    1: "Freq", 2: "Pin_avail", 3: "Pout", 4: "V_out", 5: "I_out", 6: "V_in", 7: "I_in",
    8: "V_aux1", 9: "V_aux2", 10: "V_aux3", 11: "V_aux4", 12: "tone_sep", 13: "Tcontrol",
    100: cat.GAMMA + "Src", 101: cat.GAMMA + "Ld", 102: cat.GAMMA + "Ld_2nd",
    103: cat.GAMMA + "Ld_3rd", 104: cat.GAMMA + "Src_2nd", 105: cat.GAMMA + "Src_3rd",
}


def swept_bias(code):
    """(name, unit) of the bias that a record's sweptBias code names."""
    return SWEPT_BIAS.get(code, SWEPT_BIAS[0])


class PullfileError(Exception):
    """A file could not be read; str() is the library's message."""

    def __init__(self, message, path=None, kind=None):
        super().__init__(message)
        self.message = message
        self.path = path
        self.kind = kind


class PullfileWarning(UserWarning):
    """A file was read, but the reading leaves part of it out; the message
    says what."""


def _text(raw):
    """A record's character field: single-byte text in code page 437."""
    return raw.decode("cp437")


# Longer lines are cut when the kind is looked for: no title is this long,
# and a file that is not text must not be read whole into memory.
_HEAD_LINE_LIMIT = 1 << 16


def _head_lines(path, count):
    """The first count lines, lower case, for the keyword tests."""
    lines = []
    with open(path, "rb") as stream:
        while len(lines) < count:
            line = stream.readline(_HEAD_LINE_LIMIT)
            if not line:
                break
            rest = line
            while rest and not rest.endswith(b"\n"):  # skip the rest of a cut line
                rest = stream.readline(_HEAD_LINE_LIMIT)
            lines.append(line.decode("latin-1").lower())
    return lines


def detect_kind(path):
    """The kind of file, from its title line (and, for swept power files,
    from the lines after it); raises PullfileError when no title fits."""
    try:
        lines = _head_lines(path, 1 + _MULTI_SWEEP_LINES)
    except OSError as error:
        raise PullfileError(f"Could not open <{path}>: {error.strerror}", path) from error
    title = lines[0] if lines else ""
    for keyword, kind in _TITLE_KEYWORDS:
        if keyword in title:
            if kind == "swept-power-single" and _has_multi_sweep_mark(lines):
                return "swept-power-multi"
            return kind
    raise PullfileError(f"File <{path}> has no title line of a known kind of data file", path)


def _has_multi_sweep_mark(lines):
    return any(_MULTI_SWEEP_MARK in line for line in lines[1:1 + _MULTI_SWEEP_LINES])


class Data:
    """What every file kind gives: header fields as attributes, and the
    quantities of the points as numpy arrays keyed by catalog name.

    Quantities are in the file's units (dBm, dB) unless the file was read
    with linear=True, which gives the stored linear values (mW, ratios) of
    the powers and gains.  Reflection coefficients are complex arrays.
    """

    kind = ""
    # Of a multi-sweep swept power file: the sweeps it announces.
    announced_sweeps = None

    def __init__(self, path, linear):
        self.path = path
        self.linear = linear
        self.label = ""
        self.date_time = ""
        self.quantities = {}
        self.units = {}
        self.waves = []
        # Names of the quantities the library formed from other columns.
        self.derived = []

    def __len__(self):
        return len(next(iter(self.quantities.values()), ()))

    def __contains__(self, name):
        return self._key(name) is not None

    def __getitem__(self, name):
        key = self._key(name)
        if key is None:
            raise KeyError(f"{name!r} is not a quantity of this file; it holds "
                           + ", ".join(self.quantities))
        return self.quantities[key]

    def _key(self, name):
        """Exact name first, then ignoring case, with "Gamma" for "Γ"."""
        if not isinstance(name, str):
            return None
        if name in self.quantities:
            return name
        wanted = name.replace("Gamma", cat.GAMMA).lower()
        for key in self.quantities:
            if key.lower() == wanted:
                return key
        return None

    def key(self, name):
        """The catalog name under which a quantity is stored, or None."""
        return self._key(name)

    @property
    def names(self):
        return list(self.quantities)

    def unit(self, name):
        return self.units[self._key(name)]

    def __repr__(self):
        return (f"<{type(self).__name__} {self.kind} {os.path.basename(self.path)!r}: "
                f"{len(self)} points, {', '.join(self.quantities)}>")

    def to_frame(self):
        """The points as a pandas DataFrame: see pullfile.frames."""
        from .frames import to_frame
        return to_frame(self)

    def to_xarray(self, complex_gamma=False):
        """The points on their grid (frequency and sweep levels, or a
        fixed pull's positions) as an xarray Dataset: see pullfile.frames."""
        from .frames import to_xarray
        return to_xarray(self, complex_gamma)


class FixedPull(Data):
    """A source or load pull: one point per tuner position."""

    @property
    def pulled_side(self):
        return PULL_SIDES[0 if self.pull_kind in (0, 4, 5) else 1]

    @property
    def pulled_harmonic(self):
        """1 for the fundamental, 2 or 3 for a harmonic pull."""
        return {0: 1, 1: 1, 2: 2, 3: 3, 4: 2, 5: 3}[self.pull_kind]

    @property
    def pulled_gamma_name(self):
        side = 0 if self.pulled_side == "source" else 1
        return cat.NAMES[cat.gamma_index(side, self.pulled_harmonic - 1)]

    @property
    def pulled_gamma(self):
        """The reflection coefficient that the tuner presented at each point."""
        return self.quantities[self.pulled_gamma_name]


class PowerSweep(Data):
    """A swept power file (of a multi-sweep file, the first sweep).
    announced_sweeps: the sweeps a multi-sweep file announces, else None."""

    kind = "swept-power-single"


class BiasSweep(Data):
    kind = "power-vs-bias"

    @property
    def bias_name(self):
        return swept_bias(self.swept_bias)[0]

    @property
    def bias_unit(self):
        return swept_bias(self.swept_bias)[1]


class ToneSweep(Data):
    kind = "power-vs-tone-spacing"


class SweepVariable:
    """One nested sweep of a sweep plan; steps[f] is its number of steps at
    frequency f."""

    def __init__(self, name, unit, code, steps):
        self.name, self.unit, self.code, self.steps = name, unit, code, steps

    @property
    def quantity(self):
        """Catalog name of the swept quantity, or None (Tcontrol)."""
        return SWEEP_KINDS.get(self.code) if self.code != 13 else None

    def quantity_in(self, data):
        """The key under which data holds the swept quantity, or None.  The
        variable's own name comes first: a plan that steps "Vq_out" has its
        values in the "Vq_out" column, one that steps "V_out" in "V_out"."""
        for name in (self.name, self.quantity):
            key = data.key(name) if name else None
            if key is not None:
                return key
        return None

    @property
    def is_gamma(self):
        return self.code >= 100

    def __repr__(self):
        return f"<SweepVariable {self.name} [{self.unit}] kind {self.code}>"


class SweepPlan(Data):
    """A sweep plan of the current layout, flattened: row n of every array
    is one step combination, with frequency_index[n] and indices[n] (one
    column per sweep level, outermost first).  Points that the plan did not
    measure have measured False and NaN quantities."""

    kind = "sweep-plan"


class OlderSweepPlan(Data):
    """A sweep plan of the older, tuner-oriented layout, or a swept power
    file read as a swept pull (one state of the swept tuner per sweep).
    Row n is tuner[n], frequency_index[n], state[n], bias_index[n],
    power_index[n].  announced_sweeps: the sweeps a swept pull's file
    announces, else None."""

    kind = "sweep-plan-older"


# ---------------------------------------------------------------------------
# Conversion of the records


def _quantity_indexes(catalog, table, fundamentals):
    """Catalog indexes the points carry: the present named entries that have
    a place in a point, and the gammas that the points fill (their counts
    say so).  fundamentals: the layout stores both fundamental coefficients
    without counting them (the single-sweep swept power layout); any other
    file holds a side's fundamental only when some point counts it."""
    present = np.flatnonzero(_columns.present(catalog) & _columns.SCALAR_PLACES).tolist()
    gammas = []
    for side, field in enumerate(("sourceGammaCount", "loadGammaCount")):
        count = max(int(table[field].max(initial=0)), int(fundamentals))
        gammas += [cat.gamma_index(side, h) for h in range(min(count, rec.GAMMA_HARMONICS))]
    return present + gammas


def _user_columns(catalog):
    """(user index, name, unit) of the present user parameters."""
    columns = []
    for k in range(min(max(catalog.userCount, 0), rec.USER_PARAMETERS)):
        entry = catalog.userEntries[k]
        if entry.present > 0:
            columns.append((k, _text(entry.name) or f"User_{k + 1}", _text(entry.unit)))
    return columns


def _fill_quantities(data, catalog, points, measured=None):
    """Copies every quantity of the points into data.quantities.  points is
    a list or ctypes array of MeasuredPoint; measured (a bool array) marks
    the points that hold values, the others become NaN."""
    table = _columns.point_table(points)
    fundamentals = data.kind == "swept-power-single"
    with np.errstate(divide="ignore", invalid="ignore"):
        for index in _quantity_indexes(catalog, table, fundamentals):
            values = _columns.quantity(table, index)
            if index in cat.LINEAR_STORED and not data.linear:
                values = 10.0 * np.log10(values)
            name = cat.NAMES[index]
            data.quantities[name] = values
            data.units[name] = _linear_unit(cat.UNITS[index]) if (
                index in cat.LINEAR_STORED and data.linear) else cat.UNITS[index]
    for k, name, unit in _user_columns(catalog):
        key = name if name not in data.quantities else f"User_{k + 1}"
        data.quantities[key] = table["user"][:, k].copy()
        data.units[key] = unit
    if measured is not None:
        for values in data.quantities.values():
            values[~measured] = np.nan
    data.waves = [None] * len(points)
    for k in np.flatnonzero((table["lsnaPairCount"] > 0) & (table["lsnaWaves"] != 0)):
        data.waves[k] = _waves(points[k].lsna)
    data.derived = _derived_quantities(data.path, data.quantities)


# The header tokens of the own columns of the quantities that the library
# otherwise forms: Gt from Pout and Pin_avail, Gp from Pout and Pin_deliv,
# Eff from the supply.
_OWN_COLUMN_TOKENS = {"Gt": b"gt_db", "Gp": b"gp_db", "Eff": b"eff_%"}
# The carrier-to-intermodulation ratios are never a column of their own.
_ALWAYS_DERIVED = ("C/I3", "C/I5", "C/I7")
# What sets a header token off: blanks, commas, tabs, line ends.
_TOKEN_SEPARATORS = b" \t,\r\n\v\f"


def _names_column(text, token):
    """Whether a line of the lower-case text names the token as a column: set
    off by separators, on a line whose first character after blanks is a
    letter (data lines start with a number)."""
    at = text.find(token)
    while at >= 0:
        end = at + len(token)
        if ((at == 0 or text[at - 1] in _TOKEN_SEPARATORS)
                and (end == len(text) or text[end] in _TOKEN_SEPARATORS)):
            line = text[text.rfind(b"\n", 0, at) + 1:end].lstrip(b" \t")
            if line[:1].isalpha():
                return True
            end = text.find(b"\n", end)  # not a header line: on to the next
            if end < 0:
                return False
        at = text.find(token, end)
    return False


def _derived_quantities(path, quantities):
    """The quantities that the library formed rather than read: a gain or
    the efficiency that no header line of the file names, and the
    carrier-to-intermodulation ratios (the tool marks the same)."""
    derived = [name for name in _ALWAYS_DERIVED if name in quantities]
    wanted = {name: _OWN_COLUMN_TOKENS[name] for name in _OWN_COLUMN_TOKENS if name in quantities}
    if wanted:
        named = _columns_named(path, wanted)
        derived += [name for name in wanted if name not in named]
    return [name for name in quantities if name in derived]


def _columns_named(path, wanted):
    """The names whose token some header line of the file names, the file
    read in blocks of whole lines (a plan of a million points is 185 MB)
    and no further than the last token found."""
    named = set()
    with open(path, "rb") as stream:
        for lines in _blocks_of_lines(stream):
            text = lines.lower()
            named.update(name for name, token in wanted.items()
                         if name not in named and _names_column(text, token))
            if len(named) == len(wanted):
                break
    return named


def _blocks_of_lines(stream, size=1 << 22):
    """The stream's bytes in blocks that end at a line end (the last one
    where the stream ends)."""
    rest = b""
    while True:
        block = stream.read(size)
        if not block:
            if rest:
                yield rest
            return
        cut = block.rfind(b"\n") + 1
        if cut == 0:
            rest += block
            continue
        yield rest + block[:cut]
        rest = block[cut:]


def _linear_unit(unit):
    return {"dBm": "mW", "dB": ""}.get(unit, unit)


def _waves(lsna):
    """The point's wave spectra as a complex array [wave, harmonic, entry],
    or None when the point holds none."""
    if lsna.pairCount < 1 or not lsna.waves:
        return None
    shape = (2 * lsna.pairCount, lsna.harmonicCount + 1, 2 * lsna.sidebandCount + 1)
    values = np.empty(shape, dtype=complex)
    for w in range(shape[0]):
        for h in range(shape[1]):
            row = lsna.waves[w][h]
            for i in range(shape[2]):
                values[w, h, i] = complex(row[i].re, row[i].im)
    return values


def _header(data, record):
    data.label = _text(record.label)
    # The record keeps the blank after "Date/time:"; the tool drops it too.
    data.date_time = _text(record.dateTime).strip(" ")


def _copy(points):
    """Copies of the points, independent of the record's memory."""
    return [rec.MeasuredPoint.from_buffer_copy(p) for p in points]


def _fail(status, error, path, kind):
    if status != 0:
        raise PullfileError(_text(error.value) or f"Could not read <{path}>", path, kind)


def _read_fixed_pull(path, kind, linear):
    lib = library()
    record = rec.FixedPullData()
    error = create_string_buffer(rec.ERROR_TEXT_SIZE)
    status = lib.ReadFixedPullFile(FIXED_PULL_KINDS[kind], _encode(path), byref(record), error)
    try:
        _fail(status, error, path, kind)
        data = FixedPull(path, linear)
        data.kind = kind
        _header(data, record)
        data.pull_kind = record.pullKind
        data.frequency = record.frequency
        data.bias_mode = record.biasMode
        data.bias_vout, data.bias_iout = record.biasVout, record.biasIout
        data.bias_vin, data.bias_iin = record.biasVin, record.biasIin
        points = _columns.point_array(record.points, record.pointCount)
        _fill_quantities(data, record.catalog, points)
        _add_pulled_gamma(data, points)
        return data
    finally:
        lib.FreeFixedPullData(byref(record))


def _add_pulled_gamma(data, points):
    """A harmonic pull whose gamma line names no coefficient of the pulled
    harmonic leaves the counts below it; the pulled gamma is there all the
    same."""
    name = data.pulled_gamma_name
    if name not in data.quantities:
        table = _columns.point_table(points)
        data.quantities[name] = _columns.quantity(table, cat.NAMES.index(name))
        data.units[name] = "Real Imag"


def _read_swept(path, kind, linear):
    lib = library()
    read, free, cls, record = {
        "power-vs-bias": (lib.ReadBiasSweepFile, lib.FreeBiasSweepData, BiasSweep,
                          rec.BiasSweepData),
        "power-vs-tone-spacing": (lib.ReadToneSweepFile, lib.FreeToneSweepData, ToneSweep,
                                  rec.ToneSweepData),
    }.get(kind, (lib.ReadPowerSweepFile, lib.FreePowerSweepData, PowerSweep,
                 rec.PowerSweepData))
    record = record()
    error = create_string_buffer(rec.ERROR_TEXT_SIZE)
    status = read(_encode(path), byref(record), error)
    try:
        _fail(status, error, path, kind)
        data = cls(path, linear)
        if cls is PowerSweep:
            data.kind = _swept_power_layout(path)
            if data.kind == "swept-power-multi":
                data.announced_sweeps = _announced_sweeps(path)
        _header(data, record)
        data.frequency = record.frequency
        count = min(max(record.pointCount, 0), len(record.points))
        _fill_quantities(data, record.catalog, list(record.points[:count]))
        _swept_header(data, record, count)
        return data
    finally:
        free(byref(record))


def _swept_header(data, record, count):
    if isinstance(data, PowerSweep):
        data.multi_sweep = data.kind == "swept-power-multi"
        data.sweep_points = record.sweepPoints
        data.setting_value, data.setting_yes = record.settingValue, bool(record.settingYes)
        data.sweep_start, data.sweep_stop = record.sweepStart, record.sweepStop
        data.extra_value = record.extraValue
    elif isinstance(data, BiasSweep):
        data.bias_mode, data.swept_bias = record.biasMode, record.sweptBias
        data.bias_setting = record.biasSetting
        data.bias_values = np.array(record.biasValues[:count], dtype=float)
    else:
        data.tone_spacing = np.array(record.toneSpacing[:count], dtype=float)


def _read_sweep_plan(path, kind, linear):
    lib = library()
    plan, old = rec.SweepPlanData(), rec.SweepPlanDataOld()
    layout = c_int32(0)
    error = create_string_buffer(rec.ERROR_TEXT_SIZE)
    status = lib.ReadSweepPlanFile(_encode(path), byref(plan), byref(old), byref(layout), error)
    try:
        _fail(status, error, path, kind)
        if layout.value == rec.PLAN_CURRENT:
            return _current_plan(plan, path, linear)
        data = _older_plan(old, path, linear)
        data.kind = "sweep-plan-older" if _is_older_plan(path) else "swept-pull"
        if data.kind == "swept-pull":
            data.announced_sweeps = _announced_sweeps(path)
        return data
    finally:
        lib.FreeSweepPlanData(byref(plan))
        lib.FreeSweepPlanDataOld(byref(old))


def _swept_power_layout(path):
    """The library reads both layouts with one call; the layout is the one
    that the lines after the title announce."""
    lines = _head_lines(path, 1 + _MULTI_SWEEP_LINES)
    return "swept-power-multi" if _has_multi_sweep_mark(lines) else "swept-power-single"


def _announced_sweeps(path):
    """The count of the "Number of sweeps" line (at position 18), or None."""
    with open(path, "rb") as stream:
        for line in stream:
            if b"number of sweeps" in line.lower():
                digits = line[18:].split()
                try:
                    return int(digits[0]) if digits else None
                except ValueError:
                    return None
    return None


def _read_multi_sweep(path, linear):
    """Every sweep of a multi-sweep swept power file, through the swept pull
    reader when it accepts the file; else the first sweep, with a warning."""
    try:
        data = _read_sweep_plan(path, "swept-pull", linear)
    except PullfileError as refusal:
        data = _read_swept(path, "swept-power-multi", linear)
        _warn_first_sweep_only(data, f" (as a swept pull: {refusal})", stacklevel=4)
        return data
    first = _read_swept(path, "swept-power-multi", linear)
    dropped = [name for name in first.quantities
               if name.startswith(cat.GAMMA) and name not in data.quantities]
    if dropped:
        warnings.warn(PullfileWarning(
            f"{path}: its Gamma_dut lines also give {', '.join(dropped)}, which a swept pull "
            "keeps only for the tuners the file names as present; "
            "kind='swept-power-multi' gives them for the first sweep"), stacklevel=3)
    return data


def _warn_first_sweep_only(data, reason="", stacklevel=3):
    if (data.announced_sweeps or 0) > 1:
        warnings.warn(PullfileWarning(
            f"{data.path}: the file announces {data.announced_sweeps} sweeps; only the first "
            f"is read{reason}"), stacklevel=stacklevel)


def _is_older_plan(path):
    """An older-layout plan names itself in its title; a swept pull is a
    swept power file."""
    lines = _head_lines(path, 1)
    return bool(lines) and "sweep plan data file" in lines[0]


def _current_plan(record, path, linear):
    data = SweepPlan(path, linear)
    _header(data, record)
    frequencies = max(record.frequencyCount, 0)
    levels = min(max(record.sweepCount, 0), rec.SWEEP_LEVELS)
    data.frequencies = np.array(record.frequencies[:frequencies] if frequencies else [])
    steps = [[record.stepCounts[j][f] if record.stepCounts[j] else 0
              for f in range(frequencies)] for j in range(rec.SWEEP_LEVELS)]
    data.sweeps = [
        SweepVariable(_text(record.sweepName[j].value), _text(record.sweepUnit[j].value),
                      record.sweepKind[j], np.array(steps[j], dtype=int))
        for j in range(levels)]
    rows, points = [], []
    if record.points:
        for f in range(frequencies):
            for indices, point in _walk(record.points[f], [steps[j][f] for j in range(6)]):
                rows.append((f,) + indices[:levels])
                points.append(point)
    table = np.array(rows, dtype=int).reshape(len(rows), levels + 1)
    data.frequency_index = table[:, 0]
    data.indices = table[:, 1:]
    data.measured = np.array([p.valid != 0 for p in points], dtype=bool)
    _fill_quantities(data, record.catalog, points, data.measured)
    return data


def _walk(node, counts, prefix=()):
    """(indices, point copy) of every point under a node of the point tree,
    in the file's nested order."""
    level = len(prefix)
    for i in range(max(counts[level], 0)):
        if level == len(counts) - 1:
            yield prefix + (i,), rec.MeasuredPoint.from_buffer_copy(node[i])
        else:
            yield from _walk(node[i], counts, prefix + (i,))


def _older_plan(record, path, linear):
    data = OlderSweepPlan(path, linear)
    _header(data, record)
    data.tuner_present = [TUNER_NAMES[t] for t in range(rec.TUNERS) if record.tunerPresent[t]]
    data.tuner_swept = [TUNER_NAMES[t] for t in range(rec.TUNERS) if record.tunerSwept[t]]
    data.bias_mode, data.swept_bias = record.biasMode, record.sweptBias
    data.bias_setting, data.extra_value = record.biasSetting, record.extraValue
    frequencies = max(record.frequencyCount, 0)
    biases, powers = max(record.biasCount, 0), max(record.powerCount, 0)
    data.frequencies = np.array(record.frequencies[:frequencies] if frequencies else [])
    data.bias_values = np.array(record.biasValues[:biases] if biases else [])
    data.power_values = np.array(record.powerValues[:powers] if powers else [])
    selected = [t for t in range(rec.TUNERS) if record.tunerSwept[t]] or [0]
    data.state_counts = {}
    rows, points = [], []
    for t in selected:
        if not record.stateCounts[t]:
            continue
        data.state_counts[TUNER_NAMES[t]] = np.array(record.stateCounts[t][:frequencies])
        for f in range(frequencies):
            for s in range(max(record.stateCounts[t][f], 0)):
                for b in range(biases):
                    count = min(max(record.pointCounts[t][f][s][b], 0), powers)
                    block = record.points[t][f][s][b]
                    for p in range(count):
                        rows.append((t, f, s, b, p))
                        points.append(rec.MeasuredPoint.from_buffer_copy(block[p]))
    table = np.array(rows, dtype=int).reshape(len(rows), 5)
    data.tuner, data.frequency_index, data.state, data.bias_index, data.power_index = table.T
    _fill_quantities(data, record.catalog, points)
    return data


def _encode(path):
    return os.fsencode(path)


def read(path, kind=None, linear=False):
    """Reads a bench data file.

    kind: None to tell it from the title line, or one of KINDS (the fixed
    pull kind when the title does not decide it, or "swept-pull" to read a
    swept power file as a swept pull).  linear: give powers and gains as the
    stored linear values (mW and ratios) instead of dBm and dB.

    A multi-sweep swept power file read without a kind keeps all its
    sweeps: it is read as a swept pull (an OlderSweepPlan, one state of the
    swept tuner per sweep) when that reader accepts it, otherwise its first
    sweep is read and a PullfileWarning says how many sweeps the file
    announces.

    Returns a FixedPull, PowerSweep, BiasSweep, ToneSweep, SweepPlan or
    OlderSweepPlan; raises PullfileError with the library's message when
    the file cannot be read.
    """
    path = os.fspath(path)
    if kind is None:
        kind = detect_kind(path)
        if kind == "swept-power-multi":
            return _read_multi_sweep(path, linear)
    kind = kind_name(kind)
    if kind in FIXED_PULL_KINDS:
        return _read_fixed_pull(path, kind, linear)
    if kind in SWEPT_KINDS:
        data = _read_swept(path, kind, linear)
        _warn_first_sweep_only(data)
        return data
    return _read_sweep_plan(path, kind, linear)


def kind_name(kind):
    """A kind name of KINDS; the fixed pull kinds also by their code 0 to 5."""
    if isinstance(kind, str) and kind.isdigit():
        kind = int(kind)
    if isinstance(kind, int) and not isinstance(kind, bool):
        kind = next((k for k, v in FIXED_PULL_KINDS.items() if v == kind), kind)
    if kind not in KINDS:
        raise ValueError(f"unknown kind {kind!r}; kinds: {', '.join(KINDS)}")
    return kind


__all__ = ["read", "detect_kind", "PullfileError", "PullfileWarning", "KINDS",
           "FIXED_PULL_KINDS"]
