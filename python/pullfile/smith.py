"""A Smith chart drawn on matplotlib axes, in the reflection coefficient
plane: the unit circle, circles of constant normalised resistance and arcs
of constant normalised reactance, labelled as on the printed charts.
"""

import numpy as np

RESISTANCES = (0.2, 0.5, 1.0, 2.0, 5.0)
REACTANCES = (0.2, 0.5, 1.0, 2.0, 5.0)
Z0 = 50.0  # ohms: the bench's reference impedance unless told otherwise
GRID = dict(color="#9a9a9a", linewidth=0.6, zorder=1)
OUTLINE = dict(color="#303030", linewidth=1.3, zorder=2)
LABEL = dict(color="#505050", fontsize=7.5, zorder=3, clip_on=True, gid="smith-label")
LABEL_BOX = dict(boxstyle="round,pad=0.12", fc="white", ec="none", alpha=0.85)

# A resistance label stands where its circle crosses the real axis, unless
# measured points are there: then at the first of these reactances along
# the circle whose place is clear of them.
_LABEL_REACTANCES = (0.0, -0.1, 0.1, -0.25, 0.25, -0.5, 0.5, -1.0, 1.0)
LABEL_CLEARANCE = 0.07


def gamma_of(z):
    """Reflection coefficient of a normalised impedance."""
    return (z - 1) / (z + 1)


def impedance_of(gamma, z0=Z0):
    """The impedance (ohms) that a reflection coefficient stands for."""
    return z0 * (1 + gamma) / (1 - gamma)


def _plot(ax, gamma, **style):
    ax.plot(np.real(gamma), np.imag(gamma), **style)


def _clear_place(candidates, avoid):
    """The first candidate farther than LABEL_CLEARANCE from every point of
    avoid and outside the region they enclose, else the farthest one."""
    if avoid is None or len(avoid) == 0:
        return candidates[0]
    hull = _hull_path(avoid)
    distances = np.array([np.abs(avoid - c).min() for c in candidates])
    for c, d in zip(candidates, distances):
        if d > LABEL_CLEARANCE and (hull is None or not hull.contains_point((c.real, c.imag))):
            return c
    return candidates[int(np.argmax(distances))]


def _hull_path(points):
    from matplotlib.path import Path
    from scipy.spatial import ConvexHull, QhullError

    unique = np.unique(points)
    if len(unique) < 3:
        return None
    try:
        hull = ConvexHull(np.column_stack((unique.real, unique.imag)))
    except QhullError:
        return None
    return Path(hull.points[hull.vertices])


def _resistance_circles(ax, avoid):
    x = np.tan(np.linspace(-np.pi / 2 + 1e-4, np.pi / 2 - 1e-4, 721))
    for r in RESISTANCES:
        _plot(ax, gamma_of(r + 1j * x), **GRID)
        place = _clear_place([gamma_of(r + 1j * t) for t in _LABEL_REACTANCES], avoid)
        ax.text(place.real, place.imag, f"{r:g}", ha="center", va="center", bbox=LABEL_BOX,
                **LABEL)


def _reactance_arcs(ax):
    r = np.concatenate(([0.0], np.geomspace(1e-3, 1e4, 600)))
    for x in REACTANCES:
        for sign in (1, -1):
            _plot(ax, gamma_of(r + 1j * sign * x), **GRID)
            edge = gamma_of(1j * sign * x)
            ax.text(1.075 * edge.real, 1.075 * edge.imag, f"{'+' if sign > 0 else '−'}j{x:g}",
                    ha="center", va="center", **LABEL)


def draw_smith_chart(ax, avoid=None, z0=Z0):
    """Draws the chart on ax and sets ax up for it (equal aspect, no frame).
    avoid: measured reflection coefficients that grid labels keep clear of."""
    t = np.linspace(0, 2 * np.pi, 721)
    _resistance_circles(ax, avoid)
    _reactance_arcs(ax)
    ax.plot([-1, 1], [0, 0], **GRID)
    ax.plot(np.cos(t), np.sin(t), **OUTLINE)
    ax.text(-1.06, 0, "0", ha="right", va="center", **LABEL)
    # Upright and larger than the other labels: small, it reads as an 8.
    ax.text(1.05, 0, "∞", ha="left", va="center", **{**LABEL, "fontsize": 12})
    ax.text(0.012, 0.012, f"Z0 = {z0:g} Ω", transform=ax.transAxes, ha="left", va="bottom",
            fontsize=9, color="#303030", zorder=9,
            bbox=dict(boxstyle="round,pad=0.2", fc="white", ec="none", alpha=0.9))
    ax.set_xlim(-1.16, 1.16)
    ax.set_ylim(-1.16, 1.16)
    ax.set_aspect("equal")
    ax.set_axis_off()


FINE_VALUES = (0.1, 0.3, 0.4, 0.6, 0.7, 0.8, 0.9, 1.2, 1.5, 3.0, 4.0)
FINE_GRID = dict(color="#d0d0d0", linewidth=0.5, zorder=0.5)


def _visible_place(gamma, view, pick):
    """The point of a grid curve chosen by pick among those inside the view
    (a little in from its edges) and the chart, or None."""
    (x0, x1), (y0, y1) = view
    inset = 0.035 * (x1 - x0)  # labels stand wholly inside the frame
    x0, x1, y0, y1 = x0 + inset, x1 - inset, y0 + inset, y1 - inset
    inside = gamma[(gamma.real > x0) & (gamma.real < x1) & (gamma.imag > y0) &
                   (gamma.imag < y1) & (np.abs(gamma) < 1)]
    return inside[pick(inside)] if len(inside) else None


def _label_visible(ax, gamma, text, pick):
    """Writes text at one visible point of a grid curve, chosen by pick."""
    point = _visible_place(gamma, (ax.get_xlim(), ax.get_ylim()), pick)
    if point is not None:
        ax.text(point.real, point.imag, text, ha="center", va="center",
                bbox=dict(boxstyle="round,pad=0.1", fc="white", ec="none", alpha=0.8), **LABEL)


def label_zoomed_grid(ax):
    """A finer grid for a zoomed view, every circle and arc labelled where it
    passes through the view (resistance at the top, reactance at the left)."""
    x = np.tan(np.linspace(-np.pi / 2 + 1e-4, np.pi / 2 - 1e-4, 2001))
    r = np.concatenate(([0.0], np.geomspace(1e-3, 1e4, 2000)))
    for value in sorted(RESISTANCES + FINE_VALUES):
        curve = gamma_of(value + 1j * x)
        if value in FINE_VALUES:
            _plot(ax, curve, **FINE_GRID)
        _label_visible(ax, curve, f"{value:g}", lambda g: np.argmax(g.imag))
    for value in sorted(REACTANCES + FINE_VALUES):
        for sign in (1, -1):
            curve = gamma_of(r + 1j * sign * value)
            if value in FINE_VALUES:
                _plot(ax, curve, **FINE_GRID)
            _label_visible(ax, curve, f"{'+' if sign > 0 else '−'}j{value:g}",
                           lambda g: np.argmin(g.real))


def zoom_to(ax, gamma, margin=0.12):
    """Shows only the square around the points of gamma, framed."""
    centre = complex((gamma.real.min() + gamma.real.max()) / 2,
                     (gamma.imag.min() + gamma.imag.max()) / 2)
    half = max(np.ptp(gamma.real), np.ptp(gamma.imag)) / 2 + margin
    ax.set_xlim(centre.real - half, centre.real + half)
    ax.set_ylim(centre.imag - half, centre.imag + half)
    ax.set_axis_on()
    ax.set_xticks([])
    ax.set_yticks([])
    for text in [t for t in ax.texts if t.get_gid() == "smith-label"]:
        text.remove()  # the whole chart's labels, placed for the whole chart
    label_zoomed_grid(ax)
    return centre, half


def polar_text(gamma):
    """A reflection coefficient as magnitude and angle, '0.45∠150.0°'."""
    return f"{abs(gamma):.3f}∠{np.degrees(np.angle(gamma)):.1f}°"


def impedance_text(gamma, z0=Z0):
    """The impedance of a reflection coefficient, '12.3 + j4.5 Ω'."""
    z = impedance_of(gamma, z0)
    sign = "+" if z.imag >= 0 else "−"
    return f"{z.real:.1f} {sign} j{abs(z.imag):.1f} Ω"


def grid_curves(values=RESISTANCES, reactances=REACTANCES, samples=241):
    """The chart's grid as curves in the Γ plane, for drawing elsewhere
    (the report): circles of constant resistance, arcs of constant
    reactance (both signs) and the real axis; each a complex array."""
    x = np.tan(np.linspace(-np.pi / 2 + 1e-4, np.pi / 2 - 1e-4, samples))
    r = np.concatenate(([0.0], np.geomspace(1e-3, 1e4, samples)))
    curves = [gamma_of(v + 1j * x) for v in values]
    curves += [gamma_of(r + 1j * sign * v) for v in reactances for sign in (1, -1)]
    return curves + [np.array([-1.0 + 0j, 1.0 + 0j])]


def view_labels(view):
    """(Γ, text) of the grid labels of a zoomed view ((x0, x1), (y0, y1)):
    every circle and arc, coarse and fine, labelled where it passes through
    the view (resistance at the top, reactance at the left), as the zoomed
    pictures have them."""
    x = np.tan(np.linspace(-np.pi / 2 + 1e-4, np.pi / 2 - 1e-4, 2001))
    r = np.concatenate(([0.0], np.geomspace(1e-3, 1e4, 2000)))
    labels = []
    for value in sorted(RESISTANCES + FINE_VALUES):
        place = _visible_place(gamma_of(value + 1j * x), view, lambda g: np.argmax(g.imag))
        if place is not None:
            labels.append((place, f"{value:g}"))
    for value in sorted(REACTANCES + FINE_VALUES):
        for sign in (1, -1):
            place = _visible_place(gamma_of(r + 1j * sign * value), view,
                                   lambda g: np.argmin(g.real))
            if place is not None:
                labels.append((place, f"{'+' if sign > 0 else '−'}j{value:g}"))
    return labels


def grid_labels(avoid=None):
    """(Γ, text) of the grid labels of the whole chart: resistances where
    their circle is clear of avoid, reactances outside the unit circle, and
    the ends of the real axis."""
    labels = []
    for r in RESISTANCES:
        labels.append((_clear_place([gamma_of(r + 1j * t) for t in _LABEL_REACTANCES], avoid),
                       f"{r:g}"))
    for x in REACTANCES:
        for sign in (1, -1):
            labels.append((1.08 * gamma_of(1j * sign * x), f"{'+' if sign > 0 else '−'}j{x:g}"))
    return labels + [(-1.07 + 0j, "0"), (1.07 + 0j, "∞")]
