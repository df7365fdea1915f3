"""Plots of bench data files.

- Fixed pull files: a Smith chart with the measured reflection coefficients
  as dots, contours of one or more quantities interpolated over them by
  Delaunay triangulation, and the best point of each quantity marked.
- Swept power, power vs bias and power vs tone spacing files: the
  quantities against drive, bias or tone spacing, one panel each.
- Sweep plans: one panel per frequency (or the chosen frequency).

Every figure function returns (figure, details); details records what was
drawn (contour levels, best points), so callers and tests can check it.
"""

import matplotlib.path as mpath
import matplotlib.pyplot as plt
import numpy as np
from matplotlib.ticker import FuncFormatter, MaxNLocator
from matplotlib.transforms import offset_copy

from . import _catalog as cat
from . import compression
from ._read import (SWEPT_BIAS, TUNER_NAMES, BiasSweep, FixedPull, OlderSweepPlan, PowerSweep,
                    SweepPlan, ToneSweep)
from .smith import Z0, draw_smith_chart, impedance_text, polar_text, zoom_to
from .surface import surface_of

CONTOUR_COLOURS = ("#1f5fbf", "#c0392b", "#2e8b3a")

# Quantities for which the smallest value is the best one: distortion,
# spurious and mismatch figures.  Everything else is best at its maximum.
_LOWER_IS_BETTER = ("ACPR", "EVM", "I3", "I5", "I7", "Refl", "Spur", "C_2nd", "C_3rd",
                    cat.GAMMA + "in_mag")

_DEFAULTS = {
    "fixed": ("Pout",),
    "swept": ("Pout", "Gt", "Eff"),
    "tone": ("C/I3", "C/I5", "I3", "Pout"),
    "plan": ("Pout",),
}


class PlotError(ValueError):
    """A plot that the file cannot give (an unknown quantity, no data)."""


def lower_is_better(name):
    return name.startswith(_LOWER_IS_BETTER)


def axis_label(data, name):
    unit = data.units.get(name, "")
    return f"{name} ({unit})" if unit and unit != "Real Imag" else name


def _scalar_names(data):
    return [n for n, v in data.quantities.items() if not np.iscomplexobj(v)]


def choose_quantities(data, wanted, defaults):
    """Catalog names of the quantities to plot: the ones asked for (an
    unknown one is an error), else the present defaults, else the first
    scalar quantity of the file."""
    scalars = _scalar_names(data)
    if wanted:
        names = []
        for name in wanted:
            key = data.key(name)
            if key is None or key not in scalars:
                raise PlotError(f"the file holds no quantity {name!r}; it holds "
                                + ", ".join(scalars))
            names.append(key)
        return names
    names = [key for key in (data.key(n) for n in defaults) if key in scalars][:3]
    if not names and scalars:
        names = [n for n in scalars if n != "Freq"][:1] or scalars[:1]
    if not names:
        raise PlotError("the file holds no quantity to plot")
    return names


def contour_levels(values, count=10):
    """Round contour levels inside the range of the values.  Levels within
    a few per cent of the extremes are left out: they would draw only
    fragments around single measured points."""
    finite = values[np.isfinite(values)]
    if len(finite) == 0:
        return np.array([])
    low, high = float(finite.min()), float(finite.max())
    if high <= low:
        return np.array([])
    margin = 0.04 * (high - low)
    ticks = MaxNLocator(nbins=count, steps=[1, 2, 2.5, 5, 10]).tick_values(low, high)
    return ticks[(ticks > low + margin) & (ticks < high - margin)]


# ---------------------------------------------------------------------------
# Smith chart with contours


def _best(values, name):
    return int(np.nanargmin(values) if lower_is_better(name) else np.nanargmax(values))


def contour_on_smith(ax, data, gamma, names, selection=None, z0=Z0):
    """Draws the chart, the measured points and the contours of names over
    gamma (a complex array); returns {name: {"levels", "best", "value",
    "gamma", "contours", "surface", "optimum"}} for each quantity that has
    a measured value.  "optimum" is (value, gamma, on_edge) of the smooth
    surface, or None when the points span no area; "contours" the drawn
    ContourSet or None.  Labels and markers come after the view is set:
    label_contours and mark_optima."""
    keep = np.isfinite(gamma) if selection is None else selection & np.isfinite(gamma)
    draw_smith_chart(ax, gamma[keep], z0)
    ax.plot(gamma[keep].real, gamma[keep].imag, "o", color="#202020", markersize=3, zorder=6,
            label=f"measured Γ ({int(keep.sum())} points)")
    details = {}
    for colour, name in zip(CONTOUR_COLOURS, names):
        use = keep & np.isfinite(data[name])
        if not use.any():
            continue
        values, where = data[name][use], gamma[use]
        levels, lines, optimum = contour_levels(values), None, None
        surface = surface_of(where, values)
        if surface is not None:
            optimum = surface.optimum(lower_is_better(name))
            if len(levels):
                x, y, z = surface.grid()
                lines = ax.contour(x, y, np.ma.masked_invalid(z), levels=levels,
                                   colors=colour, linewidths=1.3, zorder=4,
                                   algorithm="serial")
                ax.plot([], [], color=colour, linewidth=1.3,
                        label=f"{axis_label(data, name)} contours")
        if lines is None:
            levels = np.array([])
        k = _best(values, name)
        details[name] = {"levels": levels, "best": int(np.flatnonzero(use)[k]),
                         "value": float(values[k]), "gamma": complex(where[k]),
                         "contours": lines, "surface": surface, "optimum": optimum,
                         "colour": colour}
    return details


def _view_size(ax):
    (x0, x1), (y0, y1) = ax.get_xlim(), ax.get_ylim()
    return max(x1 - x0, y1 - y0)


def _drop_fragments(lines, shortest):
    """Removes the contour pieces shorter than shortest (in Γ): slivers cut
    off at a corner of the measured region, too short to carry a label."""
    for k, (segments, collection) in enumerate(zip(lines.allsegs, lines.collections)):
        kept = [s for s in segments if np.hypot(*np.diff(s, axis=0).T).sum() >= shortest]
        lines.allsegs[k] = kept
        lines.allkinds[k] = [None] * len(kept)
        collection.set_paths([mpath.Path(s) for s in kept])


def _label_place(piece, taken, placed):
    """The vertex of a piece farthest from taken and (half as much weight)
    from the labels already placed."""
    points = piece[:, 0] + 1j * piece[:, 1]
    clear = np.abs(points[:, None] - np.array(taken)[None, :]).min(axis=1) if taken else 1.0
    apart = (np.abs(points[:, None] - np.array(placed)[None, :]).min(axis=1) / 2
             if placed else 1.0)
    return points[int(np.argmax(np.minimum(clear, apart)))]


def label_contours(ax, details, avoid):
    """Labels every drawn piece of every level once, at the place of the
    piece farthest from the measured points, the optima and the labels
    already placed.  Pieces too short for a label are not drawn."""
    size = _view_size(ax)
    taken = [complex(g) for g in avoid]
    for drawn in details.values():
        taken.append(drawn["gamma"])
        if drawn["optimum"]:
            taken.append(drawn["optimum"][1])
    placed = []
    for drawn in details.values():
        lines = drawn["contours"]
        if lines is None:
            continue
        _drop_fragments(lines, 0.08 * size)
        positions = []
        for segments in lines.allsegs:
            for piece in segments:
                place = _label_place(piece, taken, placed)
                positions.append((place.real, place.imag))
                placed.append(place)
        if positions:
            ax.clabel(lines, fmt="%g", fontsize=8, inline=True, inline_spacing=3,
                      manual=positions)


def _where_text(gamma, z0):
    return f"Γ {polar_text(gamma)}, Z {impedance_text(gamma, z0)}"


def _value_text(data, name, value):
    return f"{name} {value:.2f} {data.units.get(name, '')}".rstrip()


COMBINED_COLOUR = "#303030"


def _best_measured_marks(data, details, z0):
    """One star per measured point that is best for some quantity, in the
    quantity's colour; a point best for several quantities gets one dark
    star whose legend entry names them all."""
    points = {}
    for name, drawn in details.items():
        points.setdefault(drawn["best"], []).append(name)
    marks = []
    for names in points.values():
        gamma = details[names[0]]["gamma"]
        colour = details[names[0]]["colour"] if len(names) == 1 else COMBINED_COLOUR
        which = ", ".join(("min " if lower_is_better(n) else "max ")
                          + _value_text(data, n, details[n]["value"]) for n in names)
        marks.append((gamma, "*", 15, colour, f"measured {which}: {_where_text(gamma, z0)}"))
    return marks


def _estimated_marks(data, details, z0):
    marks = []
    for name, drawn in details.items():
        if drawn["optimum"] is not None:
            value, gamma, on_edge = drawn["optimum"]
            note = ", at the edge of the measured region" if on_edge else ""
            marks.append((gamma, "P", 11, drawn["colour"], f"estimated optimum "
                          f"{_value_text(data, name, value)}: {_where_text(gamma, z0)}{note}"))
    return marks


def _clusters(marks, near):
    """Marks grouped with every mark closer than near to one of the group."""
    groups = []
    for mark in marks:
        touching = [g for g in groups if min(abs(mark[0] - m[0]) for m in g) < near]
        merged = [mark] + [m for g in touching for m in g]
        groups = [g for g in groups if g not in touching] + [merged]
    return groups


def mark_optima(ax, data, details, z0=Z0, estimated=True):
    """Marks each quantity's best measured point (star) and, when
    estimated, the optimum of its surface (filled cross); the legend gives
    value, Γ and impedance of each.  Marks that would cover one another are
    set side by side, in a row centred on their place."""
    marks = _best_measured_marks(data, details, z0)
    if estimated:
        marks += _estimated_marks(data, details, z0)
    order = {m[4]: i for i, m in enumerate(marks)}
    ax.legend_entries = []
    for group in _clusters(marks, 0.02 * _view_size(ax)):
        group.sort(key=lambda m: (m[1] != "*", m[0].real))
        centre = np.mean([m[0] for m in group])
        for i, (gamma, symbol, size, colour, text) in enumerate(group):
            shift = (i - (len(group) - 1) / 2) * 12
            where = offset_copy(ax.transData, fig=ax.figure, x=shift, y=0, units="points")
            at = centre if len(group) > 1 else gamma
            handle = ax.plot(at.real, at.imag, symbol, color=colour, markersize=size,
                             markeredgecolor="white", markeredgewidth=0.8, zorder=7,
                             transform=where)[0]
            ax.legend_entries.append((handle, text))
    ax.legend_entries.sort(key=lambda entry: order[entry[1]])


def smith_legend(ax):
    """The legend of a Smith chart panel, below it: the lines and points
    drawn with labels, then the optima."""
    handles, texts = ax.get_legend_handles_labels()
    for handle, text in getattr(ax, "legend_entries", []):
        handles.append(handle)
        texts.append(text)
    ax.legend(handles, texts, loc="upper center", bbox_to_anchor=(0.5, -0.01), fontsize=8.5,
              frameon=False)


# Measured regions narrower than this (in the gamma plane) get a zoomed
# panel beside the whole chart.
ZOOM_BELOW = 0.9


def _pull_title(data, names):
    side = "load" if data.pulled_side == "load" else "source"
    if data.pulled_harmonic == 1:
        pull = f"{side.capitalize()} pull at {data.frequency:g} GHz"
    else:
        order = {2: "2nd", 3: "3rd"}[data.pulled_harmonic]
        pull = f"{order} harmonic {side} pull, fundamental {data.frequency:g} GHz"
    title = f"{pull}: " + ", ".join(axis_label(data, n) for n in names) + " contours"
    return title + ("\n" + data.label if data.label else "")


def _needs_zoom(gamma):
    return len(gamma) > 0 and max(np.ptp(gamma.real), np.ptp(gamma.imag)) < ZOOM_BELOW


def smith_panel(ax, data, gamma, names, selection=None, zoom=False, labels=True, z0=Z0):
    """A whole Smith chart panel: contours, the view (zoomed to the points
    when zoom), contour labels and the optima; returns the details of
    contour_on_smith."""
    details = contour_on_smith(ax, data, gamma, names, selection, z0)
    keep = np.isfinite(gamma) if selection is None else selection & np.isfinite(gamma)
    if zoom:
        zoom_to(ax, gamma[keep])
    if labels:
        label_contours(ax, details, gamma[keep])
    mark_optima(ax, data, details, z0, estimated=labels)
    return details


def fixed_pull_figure(data, quantities=None, zoom=None, z0=Z0):
    """Smith chart of a fixed pull.  zoom: None decides from the spread of
    the measured points, True or False forces the zoomed panel beside the
    whole chart."""
    names = choose_quantities(data, quantities, _DEFAULTS["fixed"])
    gamma = data.pulled_gamma
    finite = gamma[np.isfinite(gamma)]
    zoom = _needs_zoom(finite) if zoom is None else zoom and len(finite) > 0
    if not zoom:
        fig, ax = plt.subplots(figsize=(7.6, 9.2))
        details = smith_panel(ax, data, gamma, names, z0=z0)
        ax.set_title(_pull_title(data, names), fontsize=10.5, pad=22)
    else:
        fig, (whole, ax) = plt.subplots(1, 2, figsize=(14.5, 8.6),
                                        gridspec_kw={"width_ratios": [1, 1.15]})
        smith_panel(whole, data, gamma, names, labels=False, z0=z0)
        whole.set_title("whole chart", fontsize=9.5, color="#404040")
        details = smith_panel(ax, data, gamma, names, zoom=True, z0=z0)
        (x0, x1), (y0, y1) = ax.get_xlim(), ax.get_ylim()
        whole.add_patch(plt.Rectangle((x0, y0), x1 - x0, y1 - y0, fill=False, color="#707070",
                                      lw=0.8, ls="--"))
        fig.suptitle(_pull_title(data, names), fontsize=11)
    smith_legend(ax)
    fig.tight_layout()
    return fig, details


# ---------------------------------------------------------------------------
# Swept files


_BIAS_AXES = {0: "Output voltage", 1: "Output current", 2: "Input voltage", 3: "Input current"}


# The columns that may hold a power vs bias file's swept values, by the kind
# of bias swept: quiescent values first, as the bias list names them.
_BIAS_COLUMNS = {0: ("Vq_out", "V_out"), 1: ("Iq_out", "I_out"), 2: ("Vq_in", "V_in"),
                 3: ("Iq_in", "I_in")}


def _bias_column(data):
    """The file's own column that holds the swept bias values, or None."""
    for name in _BIAS_COLUMNS.get(data.swept_bias, ()):
        key = data.key(name)
        if key is not None and len(data[key]) == len(data.bias_values) and np.allclose(
                data[key], data.bias_values, equal_nan=True):
            return key
    return None


def swept_axis(data):
    """(x values, x label, log scale) of a swept file."""
    if isinstance(data, BiasSweep):
        column = _bias_column(data)
        if column is not None:
            return data.bias_values, axis_label(data, column), False
        what = _BIAS_AXES.get(data.swept_bias, _BIAS_AXES[0])
        return data.bias_values, f"{what} bias, {data.bias_name} ({data.bias_unit})", False
    if isinstance(data, ToneSweep):
        x = data.tone_spacing
        positive = x[x > 0]
        log = len(positive) == len(x) and len(x) > 1 and positive.max() >= 10 * positive.min()
        return x, "Tone spacing (MHz)", log
    if "Pin_avail" in data:
        return data["Pin_avail"], axis_label(data, "Pin_avail"), False
    x = np.linspace(data.sweep_start, data.sweep_stop, len(data))
    return x, "Drive (sweep setting)", False


COMPRESSION_MARKS = {1.0: ("D", "#d35400"), 3.0: ("s", "#8e44ad")}


def compression_text(point, level, data):
    if point is None:
        return (f"P{level:g}dB not reached: {compression.deepest(data):.2f} dB compression "
                "at most")
    text = (f"{point.name}: Pout {point.pout:.2f} dBm at Pin_avail {point.drive:.2f} dBm, "
            f"{compression.gain_name(data)} {point.gain:.2f} dB")
    efficiency = compression.value_at(data, "Eff", point.drive)
    return text + (f", Eff {efficiency:.1f} %" if efficiency is not None else "")


def _mark_compression(axes, names, data, points):
    """Compression points on the Pout and gain panels, the small-signal gain
    and the compressed gains as dotted lines, and the points listed in the
    first panel's legend."""
    gain = compression.gain_name(data)
    panels = dict(zip(names, axes))
    small_signal = next((p.small_signal for p in points.values() if p is not None), None)
    if gain in panels and small_signal is not None:
        for level in [0.0] + list(points):
            panels[gain].axhline(small_signal - level, color="#909090", linewidth=0.8,
                                 linestyle=":" if level else "--", zorder=1,
                                 label=None if level else f"small-signal {gain} "
                                 f"{small_signal:.2f} dB; 1 and 3 dB below")
        if panels[gain] is not axes[0]:
            panels[gain].legend(fontsize=8, loc="lower left", frameon=True, framealpha=0.9)
    first = axes[0]
    for level, point in points.items():
        symbol, colour = COMPRESSION_MARKS.get(level, ("o", "#555555"))
        text = compression_text(point, level, data)
        if point is None:
            first.plot([], [], linestyle="none", label=text)
            continue
        for ax in axes:
            ax.axvline(point.drive, color=colour, linewidth=0.8, linestyle=":", zorder=1)
        for name, y in (("Pout", point.pout), (gain, point.gain)):
            if name in panels:
                panels[name].plot(point.drive, y, symbol, color=colour, markersize=8,
                                  markeredgecolor="white", zorder=5,
                                  label=text if panels[name] is first else None)
        if first is not panels.get("Pout") and first is not panels.get(gain):
            first.plot([], [], symbol, color=colour, label=text)
    first.legend(fontsize=8, loc="best", frameon=True, framealpha=0.9)


SWEPT_COLOURS = ("#1f77b4", "#c0392b", "#2e8b3a")


def _sidebands(data, name):
    """The quantity and its upper and lower sideband values where the file
    has them (I3 with I3_up and I3_lo): drawn in one panel, since their
    difference is what an engineer looks for."""
    return [name] + [key for key in (data.key(name + "_up"), data.key(name + "_lo"))
                     if key is not None]


def swept_figure(data, quantities=None):
    defaults = _DEFAULTS["tone" if isinstance(data, ToneSweep) else "swept"]
    names = choose_quantities(data, quantities, defaults)
    x, xlabel, log = swept_axis(data)
    fig, axes = plt.subplots(len(names), 1, sharex=True, squeeze=False,
                             figsize=(7.5, 2.4 + 2.1 * len(names)))
    for ax, name in zip(axes[:, 0], names):
        family = _sidebands(data, name)
        for k, member in enumerate(family):
            ax.plot(x, data[member], color=SWEPT_COLOURS[k % len(SWEPT_COLOURS)], markersize=3.5,
                    linewidth=1.4, **line_style(k), label=member if len(family) > 1 else None)
        if len(family) > 1:
            ax.legend(fontsize=8, loc="best")
        ax.set_ylabel(axis_label(data, name))
        ax.grid(True, color="#d8d8d8", linewidth=0.6)
        if log:
            ax.set_xscale("log")
            ax.xaxis.set_major_formatter(FuncFormatter(lambda v, _: f"{v:g}"))
    points = compression.of_sweep(data) if isinstance(data, PowerSweep) else {}
    if points:
        _mark_compression(list(axes[:, 0]), names, data, points)
    axes[-1, 0].set_xlabel(xlabel)
    kind = {PowerSweep: "Swept power", BiasSweep: "Power vs bias",
            ToneSweep: "Power vs tone spacing"}[type(data)]
    axes[0, 0].set_title(f"{kind} at {data.frequency:g} GHz" +
                         (f"\n{data.label}" if data.label else ""), fontsize=10.5)
    fig.tight_layout()
    return fig, {"x": x, "quantities": names, "compression": points}


# ---------------------------------------------------------------------------
# Sweep plans


def _frequency_panels(data, frequency):
    indexes = list(range(len(data.frequencies)))
    if frequency is None:
        return indexes
    if not indexes:
        raise PlotError("the plan holds no frequency")
    nearest = int(np.argmin(np.abs(data.frequencies - frequency)))
    if abs(data.frequencies[nearest] - frequency) > 1e-6 * max(1.0, abs(frequency)):
        raise PlotError(f"the plan has no frequency {frequency:g} GHz; it has "
                        + ", ".join(f"{f:g}" for f in data.frequencies))
    return [nearest]


def _panel_grid(count):
    columns = min(count, 3)
    rows = -(-count // columns)
    fig, axes = plt.subplots(rows, columns, squeeze=False,
                             figsize=(4.6 * columns + 0.6, 3.8 * rows + 0.8))
    for ax in axes.flat[count:]:
        ax.set_visible(False)
    return fig, list(axes.flat[:count])


LINE_STYLES = ("-", "--", "-.", ":")
MARKERS = ("o", "s", "^", "D", "v")


def line_style(k):
    """Line style and marker of curve k: curves differ by both as well as
    by colour, so they stay apart in grey print and for colour-blind eyes."""
    return {"linestyle": LINE_STYLES[k % len(LINE_STYLES)], "marker": MARKERS[k % len(MARKERS)]}


def _curves(ax, x, y, groups, labels, xlabel, ylabel, compressed=None):
    """One line per group, points in x order; at most ten in the legend.
    compressed: for curves against drive, rows -> {level: CompressionPoint}
    and the quantity's kind ("Pout" or "gain"), to mark P1dB and P3dB."""
    keys = sorted(set(groups))
    colours = plt.cm.viridis(np.linspace(0, 0.9, max(len(keys), 1)))
    marked = set()
    for k, (colour, key) in enumerate(zip(colours, keys)):
        rows = [i for i, g in enumerate(groups) if g == key and np.isfinite(y[i])]
        rows.sort(key=lambda i: x[i])
        if rows:
            ax.plot(x[rows], y[rows], color=colour, markersize=3.5, linewidth=1.3,
                    **line_style(k), label=labels.get(key) if len(keys) <= 10 else None)
        if rows and compressed is not None:
            found, what = compressed[0](rows), compressed[1]
            for level, point in found.items():
                if point is None:
                    continue
                symbol, mark = COMPRESSION_MARKS.get(level, ("o", "#555555"))
                ax.plot(point.drive, point.pout if what == "Pout" else point.gain, symbol,
                        color=mark, markersize=7, markeredgecolor="white", zorder=5,
                        label=None if level in marked else f"P{level:g}dB of each curve")
                marked.add(level)
    ax.set_xlabel(xlabel)
    ax.set_ylabel(ylabel)
    ax.grid(True, color="#d8d8d8", linewidth=0.6)
    if 1 < len(keys) <= 10 or marked:
        handles, texts = ax.get_legend_handles_labels()
        order = sorted(range(len(texts)), key=lambda i: texts[i].endswith("of each curve"))
        ax.legend([handles[i] for i in order], [texts[i] for i in order], fontsize=7, loc="best")
    return len(keys)


def _compressed(data, name, x, rows):
    """The compressed argument of _curves for a panel whose x is the
    drive, or None."""
    gain = compression.gain_name(data)
    if data.linear or gain is None or "Pout" not in data or name not in ("Pout", gain):
        return None
    drive, pout, gains = x[rows], data["Pout"][rows], data[gain][rows]

    def found(curve):
        return compression.compression_points(drive[curve], pout[curve], gains[curve])
    return found, "Pout" if name == "Pout" else "gain"


def _plan_x_level(data):
    """The innermost sweep level whose swept quantity the points carry."""
    for level in reversed(range(len(data.sweeps))):
        sweep = data.sweeps[level]
        if not sweep.is_gamma and sweep.quantity_in(data):
            return level
    return None


def _step_label(data, level, row):
    sweep = data.sweeps[level]
    quantity = sweep.quantity_in(data)
    if quantity:
        value = data[quantity][row]
        if np.iscomplexobj(value):
            return f"{sweep.name} {polar_text(value)}"
        return f"{sweep.name} {value:g} {sweep.unit}".strip()
    return f"{sweep.name} step {data.indices[row, level] + 1}"


def _current_plan_panel(ax, data, f, name):
    rows = np.flatnonzero((data.frequency_index == f) & data.measured)
    level = _plan_x_level(data)
    gammas = [j for j, s in enumerate(data.sweeps) if s.is_gamma and s.quantity_in(data)]
    if level is None and gammas:
        outer = np.all(np.delete(data.indices, gammas[0], axis=1) == 0, axis=1)
        selection = np.zeros(len(data), dtype=bool)
        selection[rows] = True
        gamma = data[data.sweeps[gammas[0]].quantity_in(data)]
        shown = gamma[selection & outer]
        return smith_panel(ax, data, gamma, [name], selection & outer,
                           zoom=_needs_zoom(shown[np.isfinite(shown)]))
    if level is None:
        x, xlabel = np.arange(len(data), dtype=float), "point"
    else:
        quantity = data.sweeps[level].quantity_in(data)
        x, xlabel = data[quantity], axis_label(data, quantity)
    others = [j for j in range(len(data.sweeps)) if j != level]
    groups = [tuple(data.indices[r, others]) for r in rows]
    labels = {}
    for r, g in zip(rows, groups):
        labels.setdefault(g, ", ".join(_step_label(data, j, r) for j in others))
    y = data[name][rows]
    drive = quantity == data.key("Pin_avail") if level is not None else False
    _curves(ax, x[rows], y, groups, labels, xlabel, axis_label(data, name),
            _compressed(data, name, x, rows) if drive else None)
    return {}


_TUNER_GAMMA = {0: "ΓSrc", 1: "ΓLd", 2: "ΓLd_2nd", 3: "ΓLd_3rd", 4: "ΓSrc_2nd", 5: "ΓSrc_3rd"}


def _older_plan_panel(ax, data, f, name):
    rows = np.flatnonzero(data.frequency_index == f)
    if "Pin_avail" in data:
        x, xlabel = data["Pin_avail"], axis_label(data, "Pin_avail")
    else:
        x, xlabel = data.power_values[data.power_index], "Drive (sweep setting)"
    groups = [(data.tuner[r], data.state[r], data.bias_index[r]) for r in rows]
    labels = {}
    for r, g in zip(rows, groups):
        labels.setdefault(g, _older_label(data, r))
    _curves(ax, x[rows], data[name][rows], groups, labels, xlabel, axis_label(data, name),
            _compressed(data, name, x, rows) if "Pin_avail" in data else None)
    return {}


def _older_label(data, row):
    tuner = data.tuner[row]
    parts = []
    gamma = _TUNER_GAMMA.get(tuner)
    if gamma in data:
        parts.append(f"{TUNER_NAMES[tuner]} Γ {polar_text(data[gamma][row])}")
    else:
        parts.append(f"{TUNER_NAMES[tuner]} state {data.state[row] + 1}")
    if len(data.bias_values) > 1:
        name, unit = SWEPT_BIAS.get(data.swept_bias, SWEPT_BIAS[0])
        value = data.bias_values[data.bias_index[row]]
        for column in _BIAS_COLUMNS.get(data.swept_bias, ()):  # the file's own name
            key = data.key(column)
            if key is not None and np.isclose(data[key][row], value):
                name, unit = key, data.units.get(key, unit)
                break
        parts.append(f"{name} {value:g} {unit}")
    return ", ".join(parts)


def _frequency_figure(data, name):
    """A plan without sweep variables: one point per frequency."""
    fig, ax = plt.subplots(figsize=(7.5, 4.6))
    rows = np.flatnonzero(data.measured)
    ax.plot(data.frequencies[data.frequency_index[rows]], data[name][rows], "o-", markersize=4)
    ax.set_xlabel("Frequency (GHz)")
    ax.set_ylabel(axis_label(data, name))
    ax.grid(True, color="#d8d8d8", linewidth=0.6)
    ax.set_title(f"Sweep plan: {axis_label(data, name)}" +
                 (f"\n{data.label}" if data.label else ""), fontsize=10.5)
    fig.tight_layout()
    return fig, {}


def plan_figure(data, quantity=None, frequency=None):
    names = choose_quantities(data, [quantity] if quantity else None, _DEFAULTS["plan"])
    if isinstance(data, SweepPlan) and not data.sweeps and frequency is None:
        return _frequency_figure(data, names[0])
    panels = _frequency_panels(data, frequency)
    if not panels:
        raise PlotError("the plan holds no frequency")
    fig, axes = _panel_grid(len(panels))
    details = {}
    draw = _current_plan_panel if isinstance(data, SweepPlan) else _older_plan_panel
    for ax, f in zip(axes, panels):
        details[f] = draw(ax, data, f, names[0])
        ax.set_title(f"{data.frequencies[f]:g} GHz", fontsize=10)
    kind = "Sweep plan" if isinstance(data, SweepPlan) else (
        "Swept pull" if data.kind == "swept-pull" else "Sweep plan (older layout)")
    fig.suptitle(f"{kind}: {axis_label(data, names[0])}" +
                 (f"\n{data.label}" if data.label else ""), fontsize=10.5)
    fig.tight_layout()
    return fig, details


# ---------------------------------------------------------------------------


def figure(data, quantities=None, frequency=None):
    """The figure that suits the file kind."""
    if isinstance(data, FixedPull):
        return fixed_pull_figure(data, quantities)
    if isinstance(data, (PowerSweep, BiasSweep, ToneSweep)):
        return swept_figure(data, quantities)
    if isinstance(data, (SweepPlan, OlderSweepPlan)):
        return plan_figure(data, quantities[0] if quantities else None, frequency)
    raise PlotError(f"no plot for {type(data).__name__}")


def save(data, output, quantities=None, frequency=None):
    """Draws the file's figure into output (.png or .svg); returns details."""
    fig, details = figure(data, quantities, frequency)
    try:
        fig.savefig(output, dpi=150, bbox_inches="tight", pad_inches=0.15)
    finally:
        plt.close(fig)
    return details
