"""pandas DataFrames and xarray Datasets of a read file.

to_frame: one row per point, one column per quantity under its catalog
name, reflection coefficients as complex columns; before the quantities
come the columns that place a point (a plan's frequency and sweep indices,
a bias or tone sweep's swept value).  The header fields and the units
(column name to unit) are in df.attrs, and in df.attrs["derived"] the
quantities that the library formed from other columns rather than read.

to_xarray (sweep plans and swept files): one dimension for the frequency
and one per sweep level, each quantity a variable with its unit in
attrs["units"]; a fixed pull has its tuner positions as the one level.
Cells that the file did not measure are NaN with measured False; a plan
whose frequencies have different step counts (or whose sweeps hold fewer
drive levels than the file names) is padded so, and attrs["padded"] and
attrs["padding"] say so and what was padded.  The dataset is ready for
to_netcdf as it stands: netCDF has no complex type, so a reflection
coefficient is two variables, "<name>_re" and "<name>_im"
(complex_gamma=True keeps one complex variable instead), and "/" (not
allowed in netCDF names, as in "C/I3") is written "_" with the catalog
name kept in attrs["name"].

pandas and xarray are imported on first use, so that reading alone needs
numpy only.
"""

import numpy as np

from . import _read

# Attributes of the read objects that are not header fields: the points'
# values, and the per-point placing that becomes columns.
_POINT_ATTRIBUTES = frozenset({
    "quantities", "units", "waves", "frequency_index", "indices", "measured", "tuner",
    "state", "bias_index", "power_index", "bias_values", "tone_spacing", "sweeps",
    "frequencies", "power_values", "state_counts", "derived",
})
# Properties that describe a file and are worth a header field.
_HEADER_PROPERTIES = ("pulled_side", "pulled_harmonic", "pulled_gamma_name", "bias_name",
                      "bias_unit")


def header_fields(data):
    """The file's scalar header fields by name: kind, path, label,
    date_time, frequency, bias settings ..."""
    fields = {"kind": data.kind, "path": data.path}
    for name, value in vars(data).items():
        if name not in _POINT_ATTRIBUTES and isinstance(value, (str, bool, int, float,
                                                                 np.number)):
            fields[name] = value.item() if isinstance(value, np.number) else value
    for name in _HEADER_PROPERTIES:
        if hasattr(type(data), name):
            fields[name] = getattr(data, name)
    if isinstance(data.__dict__.get("tuner_present"), list):
        fields["tuner_present"] = ",".join(data.tuner_present)
        fields["tuner_swept"] = ",".join(data.tuner_swept)
    return fields


def _level_names(data):
    """Names of a current plan's sweep levels, unique."""
    names = []
    for level, sweep in enumerate(data.sweeps):
        name = sweep.name or f"sweep {level + 1}"
        names.append(name if name not in names else f"{name} {level + 1}")
    return names


def _pick(values, indexes):
    """values[indexes], NaN where an index is past the end."""
    values = np.asarray(values, dtype=float)
    picked = np.full(len(indexes), np.nan)
    inside = indexes < len(values)
    picked[inside] = values[indexes[inside]]
    return picked


def placing_columns(data):
    """(name, values, unit) of the columns that place each point."""
    if isinstance(data, _read.SweepPlan):
        columns = [("frequency", _pick(data.frequencies, data.frequency_index), "GHz"),
                   ("frequency_index", data.frequency_index, "")]
        columns += [(f"{name} index", data.indices[:, level], "")
                    for level, name in enumerate(_level_names(data))]
        return columns + [("measured", data.measured, "")]
    if isinstance(data, _read.OlderSweepPlan):
        tuners = np.array([_read.TUNER_NAMES[t] for t in data.tuner], dtype=object)
        return [("tuner", tuners, ""),
                ("frequency", _pick(data.frequencies, data.frequency_index), "GHz"),
                ("frequency_index", data.frequency_index, ""), ("state", data.state, ""),
                ("bias_index", data.bias_index, ""),
                ("bias_value", _pick(data.bias_values, data.bias_index),
                 _read.swept_bias(data.swept_bias)[1]),
                ("power_index", data.power_index, ""),
                ("power_value", _pick(data.power_values, data.power_index), "dBm")]
    if isinstance(data, _read.BiasSweep):
        return [("bias_value", data.bias_values, data.bias_unit)]
    if isinstance(data, _read.ToneSweep):
        return [("tone_spacing", data.tone_spacing, "MHz")]
    return []


def to_frame(data):
    """The points of a read file as a pandas DataFrame (see the module)."""
    import pandas as pd

    columns, units = {}, {}
    for name, values, unit in placing_columns(data):
        columns[name], units[name] = values, unit
    for name, values in data.quantities.items():
        key = name if name not in columns else f"{name} (quantity)"
        columns[key], units[key] = values, data.units[name]
    frame = pd.DataFrame(columns)
    frame.attrs.update(header_fields(data))
    frame.attrs.update(_plan_attributes(data))
    frame.attrs["units"] = units
    frame.attrs["derived"] = list(data.derived)
    return frame


def _plan_attributes(data):
    """What a plan's header gives beyond scalars: frequencies and sweeps."""
    attributes = {}
    if hasattr(data, "frequencies"):
        attributes["frequencies"] = [float(f) for f in data.frequencies]
    if isinstance(data, _read.SweepPlan):
        attributes["sweeps"] = [{"name": s.name, "unit": s.unit, "code": int(s.code),
                                 "steps": [int(n) for n in s.steps]} for s in data.sweeps]
    if isinstance(data, _read.OlderSweepPlan):
        attributes["bias_values"] = [float(v) for v in data.bias_values]
        attributes["power_values"] = [float(v) for v in data.power_values]
    return attributes


# ---------------------------------------------------------------------------
# xarray


def _grid(data):
    """(dimension names, their sizes, the cell index of each point as a
    tuple of arrays, coordinates {name: (dimension, values)}, padding: what
    leaves cells without a point, none when every cell has one)."""
    if isinstance(data, _read.SweepPlan):
        names = [f"{name} index" for name in _level_names(data)]
        steps = [np.asarray(s.steps, dtype=int) for s in data.sweeps]
        sizes = [len(data.frequencies)] + [int(s.max(initial=0)) for s in steps]
        uneven = [f"{name} {_numbers(s)}" for name, s in zip(_level_names(data), steps)
                  if len(set(s.tolist())) > 1]
        padding = ([f"the frequencies have different step counts ({'; '.join(uneven)})"]
                   if uneven else [])
        cells = (data.frequency_index,) + tuple(data.indices[:, k] for k in range(len(names)))
        return ["frequency"] + names, sizes, cells, {}, padding
    if isinstance(data, _read.OlderSweepPlan):
        return _older_grid(data)
    if isinstance(data, (_read.PowerSweep, _read.BiasSweep, _read.ToneSweep)):
        name = data.bias_name if isinstance(data, _read.BiasSweep) else (
            "tone_spacing" if isinstance(data, _read.ToneSweep) else "Pin_avail")
        count = len(data)
        cells = (np.zeros(count, dtype=int), np.arange(count))
        return ["frequency", f"{name} index"], [1, count], cells, {}, []
    # A fixed pull's points are tuner positions, in the file's order.
    count = len(data)
    return ["frequency", "position"], [1, count], (np.zeros(count, dtype=int),
                                                   np.arange(count)), {}, []


def _numbers(values):
    return ", ".join(str(int(v)) for v in values)


def _older_grid(data):
    tuners = sorted(set(int(t) for t in data.tuner)) or [0]
    tuner_cell = np.searchsorted(tuners, data.tuner)
    sizes = [len(tuners), len(data.frequencies), _count(data.state),
             len(data.bias_values) or _count(data.bias_index),
             len(data.power_values) or _count(data.power_index)]
    cells = (tuner_cell, data.frequency_index, data.state, data.bias_index, data.power_index)
    filled = np.zeros(sizes, dtype=bool)
    filled[cells] = True
    coordinates = {"tuner": ("tuner", [_read.TUNER_NAMES[t] for t in tuners])}
    if len(data.bias_values) == sizes[3]:
        coordinates["bias_value"] = ("bias_index", np.asarray(data.bias_values, dtype=float),
                                     {"units": _read.swept_bias(data.swept_bias)[1]})
    if len(data.power_values) == sizes[4]:
        coordinates["power_value"] = ("power_index", np.asarray(data.power_values, dtype=float),
                                      {"units": "dBm"})
    names = ["tuner", "frequency", "state", "bias_index", "power_index"]
    padding = _older_padding(data, tuners, sizes, cells) if not filled.all() else []
    return names, sizes, cells, coordinates, padding


def _older_padding(data, tuners, sizes, cells):
    """What leaves cells of an older plan's grid empty: states that differ
    from frequency to frequency (or tuner to tuner), and sweeps with fewer
    drive levels than the file names."""
    padding = []
    states = {name: counts for name, counts in data.state_counts.items()
              if _read.TUNER_NAMES.index(name) in tuners}
    if len({int(n) for counts in states.values() for n in counts}) > 1:
        padding.append("the frequencies (or tuners) have different state counts ("
                       + "; ".join(f"{name} {_numbers(c)}" for name, c in states.items()) + ")")
    blocks = np.zeros(sizes[:4], dtype=int)
    np.add.at(blocks, cells[:4], 1)
    held = np.zeros(sizes[:4], dtype=bool)  # the blocks the file has: its states and biases
    for t, name in enumerate(_read.TUNER_NAMES[k] for k in tuners):
        for f, count in enumerate(states.get(name, ())):
            held[t, f, :count] = True
    counts = sorted({int(n) for n in blocks[held]})
    levels = sizes[4]
    if counts and counts[0] < levels:
        held_text = str(counts[0]) if len(counts) == 1 else f"{counts[0]} to {counts[-1]}"
        padding.append(f"the sweeps hold {held_text} of the {levels} drive levels the file names")
    return padding or ["some cells have no point"]


def _count(indexes):
    return int(indexes.max()) + 1 if len(indexes) else 0


def netcdf_name(name):
    """A catalog name as a netCDF variable name: '/' is not allowed."""
    return name.replace("/", "_")


def _spread(values, sizes, cells):
    """Point values into the grid, NaN (or False) in the other cells."""
    values = np.asarray(values)
    if values.dtype == bool:
        grid = np.zeros(sizes, dtype=bool)
    elif values.dtype.kind in "iuf":
        grid = np.full(sizes, np.nan)
    elif values.dtype.kind == "c":
        grid = np.full(sizes, complex(np.nan, np.nan))
    else:
        grid = np.full(sizes, "", dtype=object)
    grid[cells] = values
    return grid


def _netcdf_attributes(fields):
    """Header fields as netCDF attributes: no booleans."""
    return {name: int(value) if isinstance(value, bool) else value
            for name, value in fields.items()}


def to_xarray(data, complex_gamma=False):
    """The points of a sweep plan or swept file as an xarray Dataset on its
    grid (see the module)."""
    import xarray as xr

    dimensions, sizes, cells, coordinates, padding = _grid(data)
    variables = {}
    measured = data.measured if isinstance(data, _read.SweepPlan) else np.ones(len(data), bool)
    variables["measured"] = (dimensions, _spread(measured, sizes, cells))
    for name, values in data.quantities.items():
        grid = _spread(values, sizes, cells)
        attributes = {"units": data.units[name], "name": name}
        if name in data.derived:
            attributes["derived"] = 1
        if grid.dtype.kind == "c" and not complex_gamma:
            for part, take in (("re", np.real), ("im", np.imag)):
                variables[netcdf_name(f"{name}_{part}")] = (
                    dimensions, take(grid), dict(attributes, part=part))
        else:
            variables[netcdf_name(name)] = (dimensions, grid, attributes)
    if isinstance(data, (_read.BiasSweep, _read.ToneSweep)):
        for name, values, unit in placing_columns(data):
            variables[name] = (dimensions, _spread(values, sizes, cells), {"units": unit})
    frequencies = getattr(data, "frequencies", None)
    if frequencies is None:
        frequencies = [data.frequency]
    coordinates["frequency"] = ("frequency", np.asarray(frequencies, dtype=float),
                                {"units": "GHz"})
    dataset = xr.Dataset(variables, coords=coordinates)
    dataset.attrs.update(_netcdf_attributes(header_fields(data)))
    dataset.attrs.update(_grid_attributes(data, padding))
    # One text: a netCDF attribute keeps no list of one or no names.
    dataset.attrs["derived"] = ", ".join(data.derived)
    return dataset


def _grid_attributes(data, padding):
    attributes = {"padded": int(bool(padding))}
    if padding:
        attributes["padding"] = ("; ".join(padding)
                                 + ": the cells without a point are NaN, measured False")
    if isinstance(data, _read.SweepPlan):
        for level, (name, sweep) in enumerate(zip(_level_names(data), data.sweeps)):
            attributes[f"sweep{level + 1}_name"] = name
            attributes[f"sweep{level + 1}_unit"] = sweep.unit
            attributes[f"sweep{level + 1}_code"] = int(sweep.code)
            attributes[f"sweep{level + 1}_steps"] = np.asarray(sweep.steps, dtype=np.int32)
    return attributes
