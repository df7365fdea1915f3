"""An interactive report of bench data files: one HTML file that opens
offline (the plotting script is inlined), with per file the header
summary, an interactive chart and a sortable table of the points.

- Fixed pulls: a Smith chart with the measured reflection coefficients
  (hovering on one shows all its quantities), contours of a quantity chosen
  in a selector, its best measured point and the optimum of its surface.
- Swept files and sweep plans: the curves of a chosen quantity at a chosen
  frequency, with the compression points of power sweeps.

The charts are drawn by plotly.js from data computed here; the contours
come from the same surface as the pictures (pullfile.surface).
"""

import datetime
import html
import json
import os
import warnings

import numpy as np

from . import __version__, compression, read
from . import plot as pictures
from ._read import (TUNER_NAMES, BiasSweep, FixedPull, OlderSweepPlan, PowerSweep,
                    PullfileError, PullfileWarning, SweepPlan, ToneSweep)
from .smith import (FINE_VALUES, Z0, grid_curves, grid_labels, impedance_text, polar_text,
                     view_labels)
from .surface import surface_of

HERE = os.path.dirname(os.path.abspath(__file__))
# Tables longer than this show their first rows only: a report must stay
# small enough to mail.
TABLE_ROWS = 2000
# Contour pieces shorter than this share of the view carry no label and
# are left out, as in the pictures.
SHORTEST_PIECE = 0.08
CONTOUR_COLOUR = "#1f5fbf"  # one quantity at a time: one colour


class ReportError(ValueError):
    """A report that cannot be written (no plotting script)."""


def plotly_script():
    """plotly.js, as the plotly package ships it (Debian's python3-plotly
    keeps it in /usr/share/python3-plotly)."""
    try:
        from plotly.offline import get_plotlyjs
    except ImportError as error:
        raise ReportError("the report needs plotly.js: install python3-plotly") from error
    return get_plotlyjs()


# ---------------------------------------------------------------------------
# Numbers into JSON


def _numbers(values, digits=5):
    """A list for JSON: rounded floats, None for NaN and infinities."""
    return [round(float(v), digits) if np.isfinite(v) else None for v in np.ravel(values)]


def _value_text(value, unit=""):
    if isinstance(value, complex) or np.iscomplexobj(value):
        return polar_text(complex(value)) if np.isfinite(value) else "—"
    if not np.isfinite(value):
        return "—"
    return f"{value:.4g} {unit}".strip() if abs(value) >= 1e4 else f"{value:.2f} {unit}".strip()


def _scalars(data):
    return [n for n, v in data.quantities.items() if not np.iscomplexobj(v)]


def _varying(data, names):
    """The names whose values differ from point to point."""
    keep = []
    for name in names:
        values = data[name][np.isfinite(data[name])]
        if len(values) > 1 and np.ptp(values) > 0:
            keep.append(name)
    return keep


# ---------------------------------------------------------------------------
# Smith chart of a fixed pull


def _polyline(curves):
    """Curves joined into one x, y pair with None between them."""
    x, y = [], []
    for curve in curves:
        x += _numbers(curve.real, 4) + [None]
        y += _numbers(curve.imag, 4) + [None]
    return {"x": x, "y": y}


def _hover(data, k, gamma, z0):
    lines = [f"<b>point {k + 1}</b>", f"Γ {polar_text(gamma)}", f"Z {impedance_text(gamma, z0)}"]
    for name, values in data.quantities.items():
        if name == data.pulled_gamma_name:
            continue
        unit = data.units.get(name, "")
        unit = "" if unit == "Real Imag" else unit
        lines.append(f"{html.escape(name)} {_value_text(values[k], unit)}")
    return "<br>".join(lines)


WHOLE = [-1.15, 1.15]


def _labels(places):
    return [{"x": round(g.real, 4), "y": round(g.imag, 4), "text": t} for g, t in places]


def _zoom_view(gamma):
    """The square around the points, as the pictures' zoomed panel; the
    whole chart when they spread over most of it."""
    if not pictures._needs_zoom(gamma):
        return [WHOLE, WHOLE]
    centre = complex((gamma.real.min() + gamma.real.max()) / 2,
                     (gamma.imag.min() + gamma.imag.max()) / 2)
    half = max(np.ptp(gamma.real), np.ptp(gamma.imag)) / 2 + 0.12
    return [[centre.real - half, centre.real + half], [centre.imag - half, centre.imag + half]]


def _contour_levels(surface, levels, gamma, size):
    """Per level its pieces (long enough for a label) and one label place
    per piece, clear of the points and of the labels placed before."""
    placed, drawn = [], []
    for level in levels:
        pieces = [p for p in surface.lines(level)
                  if np.hypot(*np.diff(p, axis=0).T).sum() >= SHORTEST_PIECE * size]
        labels = []
        for piece in pieces:
            place = pictures._label_place(piece, list(gamma), placed)
            placed.append(place)
            labels.append([round(place.real, 4), round(place.imag, 4)])
        if pieces:
            joined = _polyline([p[:, 0] + 1j * p[:, 1] for p in pieces])
            drawn.append({"level": float(f"{level:.10g}"), "x": joined["x"], "y": joined["y"],
                          "labels": labels})
    return drawn


def _quantity_contours(data, name, gamma, keep, size, colour, z0):
    use = keep & np.isfinite(data[name])
    values, where = data[name][use], gamma[use]
    unit = data.units.get(name, "")
    best = pictures._best(values, name)
    which = "min" if pictures.lower_is_better(name) else "max"
    figure = {"label": pictures.axis_label(data, name), "unit": unit, "colour": colour,
            "levels": [], "optimum": None,
            "best": {"x": float(where[best].real), "y": float(where[best].imag),
                     "text": f"measured {which} {name} {_value_text(values[best], unit)}<br>"
                             f"Γ {polar_text(where[best])}<br>"
                             f"Z {impedance_text(where[best], z0)}"}}
    surface = surface_of(where, values)
    if surface is None:
        return figure, None
    optimum = surface.optimum(pictures.lower_is_better(name))
    value, at, on_edge = optimum
    figure["optimum"] = {"x": at.real, "y": at.imag,
                       "text": f"estimated optimum {name} {_value_text(value, unit)}<br>"
                               f"Γ {polar_text(at)}<br>Z {impedance_text(at, z0)}"
                               + ("<br>at the edge of the measured region" if on_edge else "")}
    figure["levels"] = _contour_levels(surface, pictures.contour_levels(values), where, size)
    return figure, optimum


def smith_figure(data, z0=Z0):
    """What the report's Smith chart of a fixed pull draws, and the optima
    of each quantity for the summary."""
    gamma = data.pulled_gamma
    keep = np.isfinite(gamma)
    view = _zoom_view(gamma[keep]) if keep.any() else [WHOLE, WHOLE]
    size = max(view[0][1] - view[0][0], view[1][1] - view[1][0])
    names = [n for n in _varying(data, _scalars(data)) if n != "Freq"]
    quantities, optima = {}, {}
    for name in names:
        figure, optimum = _quantity_contours(data, name, gamma, keep, size, CONTOUR_COLOUR, z0)
        quantities[name] = figure
        optima[name] = optimum
    default = next((n for n in ("Pout", "Gt", "Eff") if n in quantities), next(iter(quantities),
                                                                              None))
    points = [k for k in range(len(data)) if keep[k]]
    figure = {
        "kind": "smith", "z0": z0, "side": data.pulled_side,
        "gamma": data.pulled_gamma_name,
        "fine": _polyline(grid_curves(FINE_VALUES, FINE_VALUES, samples=181)[:-1]),
        "grid": _polyline(grid_curves()),
        "labels": _labels(grid_labels(gamma[keep])),
        "zoom_labels": None if view[0] == WHOLE else _labels(view_labels(view)),
        "points": {"x": _numbers(gamma[keep].real), "y": _numbers(gamma[keep].imag),
                   "hover": [_hover(data, k, gamma[k], z0) for k in points]},
        "view": view, "quantities": quantities, "default": default,
    }
    return figure, optima


# ---------------------------------------------------------------------------
# Curves of swept files and plans


def _curve(name, x, y, rows):
    rows = sorted((r for r in rows if np.isfinite(y[r]) and np.isfinite(x[r])),
                  key=lambda r: x[r])
    return {"name": name, "x": _numbers(x[rows]), "y": _numbers(y[rows])}


def _compression_marks(data, name, drive, rows, gain):
    """The P1dB and P3dB marks of one curve of a quantity (Pout or the
    gain); [] for other quantities."""
    if name not in ("Pout", gain) or gain is None or "Pout" not in data:
        return [], {}
    found = compression.compression_points(drive[rows], data["Pout"][rows], data[gain][rows])
    marks = []
    for level, point in found.items():
        if point is not None:
            point.efficiency = _interpolated(drive[rows], data, "Eff", rows, point.drive)
            y = point.pout if name == "Pout" else point.gain
            marks.append({"name": point.name, "x": round(point.drive, 4), "y": round(y, 4),
                          "text": f"{point.name}: Pout {point.pout:.2f} dBm at Pin_avail "
                                  f"{point.drive:.2f} dBm, {gain} {point.gain:.2f} dB"})
    return marks, found


def _interpolated(drive, data, name, rows, at):
    """A quantity of one curve at a drive between measured ones, or None."""
    if name not in data:
        return None
    values = data[name][rows]
    keep = np.isfinite(drive) & np.isfinite(values)
    order = np.argsort(drive[keep], kind="stable")
    return float(np.interp(at, drive[keep][order], values[keep][order])) if keep.any() else None


def _groups_of_panel(data, f):
    """(x values, x label, [(curve name, rows)]) of one frequency panel."""
    if isinstance(data, (PowerSweep, BiasSweep, ToneSweep)):
        x, xlabel, _ = pictures.swept_axis(data)
        return x, xlabel, [("", list(range(len(data))))]
    if isinstance(data, SweepPlan):
        rows = np.flatnonzero((data.frequency_index == f) & data.measured)
        level = pictures._plan_x_level(data)
        if level is None:
            x = np.zeros(len(data))
            for k, r in enumerate(rows):
                x[r] = k + 1
            return x, "point", [("", list(rows))]
        quantity = data.sweeps[level].quantity_in(data)
        others = [j for j in range(len(data.sweeps)) if j != level]
        groups = {}
        for r in rows:
            key = tuple(data.indices[r, others])
            if key not in groups:
                groups[key] = (", ".join(pictures._step_label(data, j, r) for j in others), [])
            groups[key][1].append(r)
        return data[quantity], pictures.axis_label(data, quantity), [
            groups[k] for k in sorted(groups)]
    rows = np.flatnonzero(data.frequency_index == f)
    if "Pin_avail" in data:
        x, xlabel = data["Pin_avail"], pictures.axis_label(data, "Pin_avail")
    else:
        x, xlabel = data.power_values[data.power_index], "Drive (sweep setting)"
    groups = {}
    for r in rows:
        key = (data.tuner[r], data.state[r], data.bias_index[r])
        if key not in groups:
            groups[key] = (pictures._older_label(data, r), [])
        groups[key][1].append(r)
    return x, xlabel, [groups[k] for k in sorted(groups)]


def _frequency_labels(data):
    if isinstance(data, (SweepPlan, OlderSweepPlan)):
        return [f"{f:g} GHz" for f in data.frequencies]
    return [f"{data.frequency:g} GHz"]


def curves_figure(data):
    """What the report's curves of a swept file or plan draw, and the
    compression points of each curve for the summary."""
    names = [n for n in _scalars(data) if n != "Freq"]
    frequencies = _frequency_labels(data)
    gain = compression.gain_name(data)
    drive_label = pictures.axis_label(data, "Pin_avail") if "Pin_avail" in data else None
    quantities, found, xlabel, xlog = {}, [], "", False
    for name in names:
        panels = []
        for f in range(len(frequencies)):
            x, xlabel, groups = _groups_of_panel(data, f)
            traces, marks = [], []
            for label, rows in groups:
                traces.append(_curve(label or pictures.axis_label(data, name), x, data[name],
                                     rows))
                if xlabel == drive_label and not data.linear:
                    more, points = _compression_marks(data, name, x, rows, gain)
                    for mark in more:
                        mark["curve"] = label
                    marks += more
                    if name == "Pout":
                        found.append((frequencies[f], label, points))
            panels.append({"traces": traces, "marks": marks})
        quantities[name] = {"label": pictures.axis_label(data, name), "panels": panels}
    if isinstance(data, ToneSweep):
        xlog = bool(pictures.swept_axis(data)[2])
    default = next((n for n in ("Pout", "C/I3") if n in quantities), next(iter(quantities), None))
    return {"kind": "curves", "frequencies": frequencies, "xlabel": xlabel, "xlog": xlog,
            "quantities": quantities, "default": default}, found


# ---------------------------------------------------------------------------
# HTML


def _table(headers, rows, cls=""):
    head = "".join(f"<th>{h}</th>" for h in headers)
    body = "".join("<tr>" + "".join(cell for cell in row) + "</tr>" for row in rows)
    return f'<table class="{cls}"><thead><tr>{head}</tr></thead><tbody>{body}</tbody></table>'


def _cell(value, unit="", sort=None):
    """A table cell; sort: the value sorted by (numbers sort as numbers)."""
    if sort is None and not isinstance(value, str):
        if np.iscomplexobj(value):
            sort = abs(value) if np.isfinite(value) else None
        else:
            sort = float(value) if np.isfinite(value) else None
    text = value if isinstance(value, str) else _value_text(value, unit)
    key = "" if sort is None else f' data-sort="{sort:.9g}"'
    return f"<td{key}>{html.escape(text)}</td>"


def _count_cell(number):
    return _cell(str(int(number)), sort=int(number))


def _header_rows(data):
    rows = [("File", data.path), ("Kind", data.kind), ("Label", data.label),
            ("Date/time", data.date_time)]
    if hasattr(data, "frequency"):
        rows.append(("Frequency", f"{data.frequency:g} GHz"))
    if isinstance(data, (SweepPlan, OlderSweepPlan)):
        rows.append(("Frequencies", ", ".join(f"{f:g}" for f in data.frequencies) + " GHz"))
    if isinstance(data, FixedPull):
        rows.append(("Bias", f"mode {data.bias_mode}: Vout {data.bias_vout:g} V, Iout "
                             f"{data.bias_iout:g} mA, Vin {data.bias_vin:g} V, Iin "
                             f"{data.bias_iin:g} mA"))
        rows.append(("Pulled", f"{data.pulled_gamma_name} ({data.pulled_side}, harmonic "
                               f"{data.pulled_harmonic})"))
    if isinstance(data, BiasSweep):
        rows.append(("Swept bias", pictures.swept_axis(data)[1]))
    if isinstance(data, SweepPlan):
        rows.append(("Sweeps", "; ".join(f"{s.name} ({s.unit}), steps "
                                         + "/".join(str(n) for n in s.steps)
                                         for s in data.sweeps) or "none"))
    if isinstance(data, OlderSweepPlan):
        rows.append(("Tuners", f"present {', '.join(data.tuner_present) or 'none'}; swept "
                               f"{', '.join(data.tuner_swept) or 'none'}"))
    measured = int(data.measured.sum()) if hasattr(data, "measured") else len(data)
    rows.append(("Points", f"{measured}" + (f" measured of {len(data)}"
                                            if measured != len(data) else "")))
    rows.append(("Quantities", ", ".join(
        n + (f" ({data.units[n]})" if data.units.get(n) not in ("", None) else "")
        for n in data.quantities)))
    return "".join(f"<tr><th>{html.escape(k)}</th><td>{html.escape(str(v))}</td></tr>"
                   for k, v in rows)


def _optima_table(data, figure, optima, z0):
    rows = []
    for name, quantity in figure["quantities"].items():
        values = data[name]
        best = pictures._best(values, name)
        gamma = data.pulled_gamma[best]
        optimum = optima.get(name)
        estimated = ["—", "—", "—"]
        if optimum is not None:
            value, at, on_edge = optimum
            estimated = [_value_text(value, quantity["unit"]) + (" (edge)" if on_edge else ""),
                         polar_text(at), impedance_text(at, z0)]
        rows.append([_cell(name), _cell(float(values[best]), quantity["unit"]),
                     _cell(polar_text(gamma)), _cell(impedance_text(gamma, z0))]
                    + [_cell(t) for t in estimated])
    headers = ["Quantity", "Best measured", "Γ", f"Z (Z0 {z0:g} Ω)", "Estimated optimum", "Γ",
               f"Z (Z0 {z0:g} Ω)"]
    return "<h3>Optima</h3>" + _table(headers, rows, "optima sortable")


def _compression_table(found):
    rows = []
    for frequency, curve, points in found:
        for level in compression.LEVELS:
            point = points.get(level)
            if point is None:
                rows.append([_cell(frequency), _cell(curve or "—"), _cell(f"P{level:g}dB"),
                             _cell("not reached"), _cell(""), _cell(""), _cell("")])
            else:
                efficiency = getattr(point, "efficiency", None)
                rows.append([_cell(frequency), _cell(curve or "—"), _cell(point.name),
                             _cell(point.drive, "dBm"), _cell(point.pout, "dBm"),
                             _cell(point.gain, "dB"),
                             _cell("—" if efficiency is None else efficiency, "%")])
    if not rows:
        return ""
    return "<h3>Compression points</h3>" + _table(
        ["Frequency", "Curve", "Point", "Pin_avail", "Pout", "Gain", "Eff"], rows,
        "compression sortable")


def _points_table(data):
    measured = data.measured if hasattr(data, "measured") else np.ones(len(data), dtype=bool)
    rows_of = np.flatnonzero(measured)
    note = ""
    if len(rows_of) > TABLE_ROWS:
        note = f"<p class='note'>The first {TABLE_ROWS} of {len(rows_of)} points.</p>"
        rows_of = rows_of[:TABLE_ROWS]
    headers = ["#"]
    extra = []
    if isinstance(data, (SweepPlan, OlderSweepPlan)):
        headers.append("Frequency (GHz)")
        extra.append(lambda r: _cell(float(data.frequencies[data.frequency_index[r]])))
    if isinstance(data, SweepPlan):
        for j, sweep in enumerate(data.sweeps):
            headers.append(html.escape(f"{sweep.name} step"))
            extra.append(lambda r, j=j: _count_cell(data.indices[r, j] + 1))
    if isinstance(data, OlderSweepPlan):
        headers += ["Tuner", "State", "Bias step", "Drive step"]
        extra += [lambda r: _cell(TUNER_NAMES[data.tuner[r]]),
                  lambda r: _count_cell(data.state[r] + 1),
                  lambda r: _count_cell(data.bias_index[r] + 1),
                  lambda r: _count_cell(data.power_index[r] + 1)]
    names = list(data.quantities)
    headers += [html.escape(n + (f" ({data.units[n]})" if data.units.get(n) not in
                                 ("", None, "Real Imag") else "")) for n in names]
    rows = []
    for r in rows_of:
        row = [_count_cell(r + 1)] + [e(r) for e in extra]
        row += [_cell(data[n][r]) for n in names]
        rows.append(row)
    return "<h3>Points</h3>" + note + _table(headers, rows, "points sortable")


def _section(index, path, data, z0, notes=()):
    name = html.escape(os.path.basename(path))
    parts = [f'<section class="file" id="file-{index}">', f"<h2>{name}</h2>",
             f'<table class="header">{_header_rows(data)}</table>']
    parts += [f'<p class="note">{html.escape(note)}</p>' for note in notes]
    if isinstance(data, FixedPull):
        figure, optima = smith_figure(data, z0)
        controls = _select("quantity", figure["quantities"], figure["default"], "Contours of")
        parts += [f'<div class="controls">{controls}</div>',
                  f'<div class="chart smith" data-figure="figure-{index}"></div>',
                  '<p class="optimum"></p>',
                  _optima_table(data, figure, optima, z0)]
    else:
        figure, found = curves_figure(data)
        controls = _select("quantity", figure["quantities"], figure["default"], "Quantity")
        if len(figure["frequencies"]) > 1:
            controls += _select("frequency", dict.fromkeys(figure["frequencies"]),
                                figure["frequencies"][0], "Frequency",
                                values=range(len(figure["frequencies"])))
        parts += [f'<div class="controls">{controls}</div>',
                  f'<div class="chart curves" data-figure="figure-{index}"></div>',
                  _compression_table(found)]
    parts.append(_points_table(data))
    script = json.dumps(figure, ensure_ascii=False, allow_nan=False).replace("</", "<\\/")
    parts.append(f'<script type="application/json" id="figure-{index}">{script}</script>')
    parts.append("</section>")
    return "\n".join(parts), data.kind


def _select(role, options, default, caption, values=None):
    values = list(options) if values is None else list(values)
    items = "".join(
        f'<option value="{html.escape(str(v))}"{" selected" if o == default else ""}>'
        f"{html.escape(o)}</option>" for o, v in zip(options, values))
    return (f'<label>{html.escape(caption)} <select class="{role}" data-role="{role}">'
            f"{items}</select></label>")


def _read_noting(path, kind):
    """The file's data and what the reading left out (the package's
    warnings: said in the report, and warned again to the caller)."""
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always", PullfileWarning)
        data = read(path, kind=kind)
    notes = [str(w.message) for w in caught if issubclass(w.category, PullfileWarning)]
    for note in notes:
        warnings.warn(PullfileWarning(note), stacklevel=3)
    return data, notes


def _failed_section(index, path, error):
    return (f'<section class="file failed" id="file-{index}"><h2>'
            f"{html.escape(os.path.basename(path))}</h2><p class='error'>"
            f"{html.escape(str(error))}</p></section>"), "unreadable"


def _asset(name):
    with open(os.path.join(HERE, name), encoding="utf-8") as stream:
        return stream.read()


def html_report(paths, z0=Z0, kind=None, title="pullfile report"):
    """(HTML text, [(path, message)] of the files that could not be read)."""
    sections, contents, failures = [], [], []
    for index, path in enumerate(paths, 1):
        try:
            data, notes = _read_noting(path, kind)
            section, what = _section(index, path, data, z0, notes)
        except (PullfileError, pictures.PlotError, ValueError) as error:
            failures.append((path, str(error)))
            section, what = _failed_section(index, path, error)
        sections.append(section)
        contents.append(f'<li><a href="#file-{index}">{html.escape(os.path.basename(path))}'
                        f"</a> <span class='kind'>{html.escape(what)}</span></li>")
    toc = f'<nav><h2>Contents</h2><ol>{"".join(contents)}</ol></nav>' if len(paths) > 1 else ""
    made = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    page = f"""<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="generator" content="pullfile {__version__}">
<title>{html.escape(title)}</title>
<style>{_asset("report.css")}</style>
<script>{plotly_script()}</script>
</head><body>
<header><h1>{html.escape(title)}</h1><p>{len(paths)} file{"s" if len(paths) != 1 else ""},
made {made} by pullfile {__version__}. Charts: drag to zoom, double-click to reset,
hover for values. Click a table heading to sort.</p></header>
{toc}
{"".join(sections)}
<script>{_asset("report.js")}</script>
</body></html>
"""
    return page, failures


def write_report(paths, output, z0=Z0, kind=None):
    """Writes the report of paths into output; returns the failures."""
    page, failures = html_report(paths, z0, kind)
    with open(output, "w", encoding="utf-8") as stream:
        stream.write(page)
    return failures
