"""A smooth surface of one quantity over the reflection coefficient plane.

A load pull measures a quantity at a dozen to a few hundred tuner
positions.  The contours and the optimum come from a thin-plate spline
through them (with light smoothing, so one noisy point does not raise a
ripple), evaluated on a fine grid.  The surface is kept only where the data
supports it: inside the convex hull of the measured positions and inside
the unit circle.  Both the Smith chart pictures and the report draw from
it.
"""

import contourpy
import numpy as np
from scipy.interpolate import RBFInterpolator
from scipy.optimize import minimize
from scipy.spatial import Delaunay, QhullError

# The thin-plate spline's smoothing, for coordinates scaled to the spread of
# the points and values scaled to their range: about a per cent of the
# range may be traded for a smoother surface.
SMOOTHING = 1e-3
GRID_POINTS = 241


class Surface:
    """The interpolated quantity; None from surface_of when the points span
    no area.  gamma and values: the measured positions (complex) and the
    quantity there (finite values only, each position once)."""

    def __init__(self, gamma, values):
        self.gamma, self.values = gamma, values
        self.points = np.column_stack((gamma.real, gamma.imag))
        self.hull = Delaunay(self.points)
        self.centre = self.points.mean(axis=0)
        self.scale = max(float(np.ptp(self.points, axis=0).max()) / 2, 1e-9)
        self.offset = float(values.mean())
        self.span = max(float(np.ptp(values)), 1e-12)
        self.spline = RBFInterpolator((self.points - self.centre) / self.scale,
                                      (values - self.offset) / self.span,
                                      kernel="thin_plate_spline", smoothing=SMOOTHING)
        self._grid = None

    def inside(self, x, y):
        """True where (x, y) is inside the measured region and the chart."""
        xy = np.column_stack((np.ravel(x), np.ravel(y)))
        keep = (self.hull.find_simplex(xy, tol=1e-9) >= 0) & (np.hypot(xy[:, 0], xy[:, 1]) < 1)
        return keep.reshape(np.shape(x))

    def evaluate(self, x, y):
        """The surface at (x, y); NaN outside the measured region."""
        x, y = np.asarray(x, dtype=float), np.asarray(y, dtype=float)
        xy = np.column_stack((x.ravel(), y.ravel()))
        z = self.spline((xy - self.centre) / self.scale) * self.span + self.offset
        z = z.reshape(x.shape)
        return np.where(self.inside(x, y), z, np.nan)

    def grid(self):
        """(x, y, z) on a square grid over the measured region, z NaN outside."""
        if self._grid is None:
            low, high = self.points.min(axis=0), self.points.max(axis=0)
            pad = 0.01 * (high - low).max()
            x = np.linspace(low[0] - pad, high[0] + pad, GRID_POINTS)
            y = np.linspace(low[1] - pad, high[1] + pad, GRID_POINTS)
            xx, yy = np.meshgrid(x, y)
            self._grid = (x, y, self.evaluate(xx, yy))
        return self._grid

    def lines(self, level):
        """The level's contour pieces, each an (n, 2) array of x, y; a
        closed piece ends with its first vertex."""
        x, y, z = self.grid()
        generator = contourpy.contour_generator(x, y, np.ma.masked_invalid(z),
                                                line_type="Separate")
        return generator.lines(level)

    def optimum(self, lower_is_better=False):
        """(value, gamma, on_edge) of the surface's best point: the grid's
        best refined by a local search inside the region.  on_edge is True
        when it lies on the border of the measured region, where the true
        optimum is likely outside."""
        x, y, z = self.grid()
        sign = 1.0 if lower_is_better else -1.0
        k = np.nanargmin(sign * z)
        start = np.array([x[k % len(x)], y[k // len(x)]])

        def cost(p):
            value = self.evaluate(np.array([p[0]]), np.array([p[1]]))[0]
            return sign * value if np.isfinite(value) else np.inf

        found = minimize(cost, start, method="Nelder-Mead",
                         options={"xatol": 1e-6, "fatol": 1e-9, "initial_simplex":
                                  [start, start + [0.003, 0], start + [0, 0.003]]})
        best = found.x if found.fun <= cost(start) else start
        cell = (x[1] - x[0]) * 1.5
        on_edge = not all(self.inside(np.array([best[0] + dx]), np.array([best[1] + dy]))[0]
                          for dx, dy in ((cell, 0), (-cell, 0), (0, cell), (0, -cell)))
        return sign * cost(best), complex(best[0], best[1]), on_edge


def surface_of(gamma, values):
    """The Surface over the finite measured points, or None when fewer than
    three distinct positions are left or they lie on one line.  A position
    measured twice (benches often repeat the first one at the end) enters
    once, with its first measurement."""
    keep = np.isfinite(gamma) & np.isfinite(values)
    gamma, values = gamma[keep], values[keep]
    _, first = np.unique(gamma, return_index=True)
    first.sort()
    gamma, values = gamma[first], values[first]
    if len(gamma) < 3:
        return None
    try:
        return Surface(gamma, values)
    except (QhullError, np.linalg.LinAlgError, ValueError):
        return None
