"""A Smith chart drawn on matplotlib axes, in the reflection coefficient
plane: the unit circle, circles of constant normalised resistance and arcs
of constant normalised reactance, labelled as on the printed charts.
"""

import numpy as np

RESISTANCES = (0.2, 0.5, 1.0, 2.0, 5.0)
REACTANCES = (0.2, 0.5, 1.0, 2.0, 5.0)
GRID = dict(color="#9a9a9a", linewidth=0.6, zorder=1)
OUTLINE = dict(color="#303030", linewidth=1.3, zorder=2)
LABEL = dict(color="#505050", fontsize=7.5, zorder=3)


def gamma_of(z):
    """Reflection coefficient of a normalised impedance."""
    return (z - 1) / (z + 1)


def _plot(ax, gamma, **style):
    ax.plot(np.real(gamma), np.imag(gamma), **style)


def _resistance_circles(ax):
    x = np.tan(np.linspace(-np.pi / 2 + 1e-4, np.pi / 2 - 1e-4, 721))
    for r in RESISTANCES:
        _plot(ax, gamma_of(r + 1j * x), **GRID)
        ax.text((r - 1) / (r + 1) + 0.012, 0.015, f"{r:g}", ha="left", va="bottom",
                rotation=90, **LABEL)


def _reactance_arcs(ax):
    r = np.concatenate(([0.0], np.geomspace(1e-3, 1e4, 600)))
    for x in REACTANCES:
        for sign in (1, -1):
            _plot(ax, gamma_of(r + 1j * sign * x), **GRID)
            edge = gamma_of(1j * sign * x)
            ax.text(1.075 * edge.real, 1.075 * edge.imag, f"{'+' if sign > 0 else '−'}j{x:g}",
                    ha="center", va="center", **LABEL)


def draw_smith_chart(ax):
    """Draws the chart on ax and sets ax up for it (equal aspect, no frame)."""
    t = np.linspace(0, 2 * np.pi, 721)
    _resistance_circles(ax)
    _reactance_arcs(ax)
    ax.plot([-1, 1], [0, 0], **GRID)
    ax.plot(np.cos(t), np.sin(t), **OUTLINE)
    ax.text(-1.075, 0, "0", ha="center", va="center", **LABEL)
    ax.text(1.075, 0, "∞", ha="center", va="center", **LABEL)
    ax.set_xlim(-1.16, 1.16)
    ax.set_ylim(-1.16, 1.16)
    ax.set_aspect("equal")
    ax.set_axis_off()


def polar_text(gamma):
    """A reflection coefficient as magnitude and angle, '0.45∠150.0°'."""
    return f"{abs(gamma):.3f}∠{np.degrees(np.angle(gamma)):.1f}°"
