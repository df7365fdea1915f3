"""python3 -m pullfile plot: pictures of every example kind, and contours
and best points of the Smith chart where the data puts them."""

import os
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

import support  # noqa: F401,I001 (first: puts the package on the path)
import matplotlib.tri as mtri
import numpy as np

import pullfile
from pullfile import plot, smith
from support import DataFile, example, example_files, run_main

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


class PicturesOfEveryKind(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.folder.cleanup()

    def output(self, name):
        return os.path.join(self.folder.name, name)

    def test_every_example_gives_a_png(self):
        files = example_files()
        self.assertGreaterEqual(len(files), 9)
        # The multi-sweep examples: a note on what the reading leaves out.
        notes = {"swept_power_multi.txt": "the file announces 2 sweeps; only the first is read",
                 "swept_pull.txt": "also give ΓLd_2nd"}
        for path in files:
            name = os.path.basename(path)
            with self.subTest(example=name):
                out = self.output(name + ".png")
                status, error = run_main("plot", path, "-o", out)
                self.assertEqual(status, 0)
                if name in notes:
                    self.assertTrue(error.startswith("pullfile: " + path), error)
                    self.assertIn(notes[name], error)
                else:
                    self.assertEqual(error, "")
                with open(out, "rb") as stream:
                    self.assertEqual(stream.read(8), PNG_SIGNATURE)

    def test_svg_output_and_the_choices_of_the_command_line(self):
        cases = [
            ([example("load_pull.txt"), "-q", "Pout", "-q", "Eff"], "pull.svg"),
            ([example("swept_pull.txt"), "--kind", "swept-pull"], "swept_pull.svg"),
            ([example("sweep_plan.txt"), "--frequency", "2.17", "-q", "Gt"], "plan.svg"),
            ([example("power_vs_tone_spacing.txt"), "-q", "C/I3"], "tone.svg"),
        ]
        for arguments, name in cases:
            with self.subTest(arguments=arguments):
                out = self.output(name)
                self.assertEqual(run_main("plot", *arguments, "-o", out), (0, ""))
                self.assertTrue(ElementTree.parse(out).getroot().tag.endswith("svg"))

    def test_errors_give_a_message_and_the_exit_status(self):
        cases = [
            (["plot", example("load_pull.txt"), "-o", self.output("a.pdf")], 2, ".png or .svg"),
            (["plot", example("load_pull.txt"), "-o", self.output("a.png"), "-q", "ACPR1_high"],
             1, "holds no quantity 'ACPR1_high'"),
            (["plot", "/nonexistent/pull.txt", "-o", self.output("a.png"), "--kind",
              "load-pull"], 1, "Error reading Load Pull data file </nonexistent/pull.txt>"),
            (["plot", example("sweep_plan.txt"), "-o", self.output("a.png"), "-f", "5.0"],
             1, "no frequency 5 GHz"),
            (["plot", example("load_pull.txt")], 2, "-o"),
            (["plot", example("load_pull.txt"), "-o", self.output("a.png"), "--kind", "noise"],
             2, "unknown kind 'noise'"),
        ]
        for arguments, status, message in cases:
            with self.subTest(arguments=arguments):
                got, error = run_main(*arguments)
                self.assertEqual(got, status)
                self.assertIn(message, error)
                self.assertFalse(os.path.exists(self.output("a.png")))


class ContoursFollowTheData(unittest.TestCase):
    def check(self, data, name):
        fig, details = plot.fixed_pull_figure(data, [name])
        try:
            drawn = details[name]
            values, gamma = data[name], data.pulled_gamma
            best = np.nanargmin(values) if plot.lower_is_better(name) else np.nanargmax(values)
            self.assertEqual(drawn["best"], best)
            self.assertEqual(drawn["value"], values[best])
            self.assertEqual(drawn["gamma"], gamma[best])
            levels = drawn["levels"]
            self.assertGreaterEqual(len(levels), 3)
            self.assertTrue(np.all((levels > values.min()) & (levels < values.max())))
            steps = np.diff(levels)
            np.testing.assert_allclose(steps, steps[0])
            # Along every drawn line, interpolating the measured values
            # linearly over the triangulation gives the line's level, to
            # within one step (the drawn field is a smoother interpolant).
            linear = mtri.LinearTriInterpolator(mtri.Triangulation(gamma.real, gamma.imag),
                                                values)
            for level, segments in zip(levels, drawn["contours"].allsegs):
                self.assertTrue(segments, f"no line at {level}")
                vertices = np.concatenate(segments)
                interpolated = linear(vertices[:, 0], vertices[:, 1])
                inside = ~np.ma.getmaskarray(interpolated)
                error = np.abs(np.asarray(interpolated)[inside] - level)
                self.assertLess(error.max(), steps[0], f"level {level}")
        finally:
            plot.plt.close(fig)

    def test_load_pull_example(self):
        data = pullfile.read(example("load_pull.txt"))
        for name in ("Pout", "Eff", "Gt"):
            with self.subTest(quantity=name):
                self.check(data, name)

    def test_source_pull_example(self):
        self.check(pullfile.read(example("source_pull.txt")), "Gt")

    def test_levels_are_round_values_inside_the_range(self):
        cases = [
            (np.array([37.9, 41.5]), [38.5, 39.0, 39.5, 40.0, 40.5, 41.0]),
            (np.array([20.0, 61.4]), [25.0, 30.0, 35.0, 40.0, 45.0, 50.0, 55.0]),  # 60: too near
            (np.array([5.0, 5.0]), []),
        ]
        for values, levels in cases:
            with self.subTest(values=values):
                np.testing.assert_allclose(plot.contour_levels(values), levels)


# The pulled coefficient of a 2nd harmonic load pull goes to the load side's
# second slot; the gamma line names the fundamentals only.
HARMONIC_PULL = """2nd Harmonic Load Pull data file
! 2nd harmonic load pull near the edge of the chart
Date/time: 05/14/2024 11:02
Frequency 2.1400
positions: 7
Source: 0.58 0.12 Load: -0.61 0.13
Freq Pin_avail_dBm Pout_dBm
-0.7621 -0.4400 4.2800 27.50 40.00 
-0.6821 -0.4400 4.2800 27.50 39.97 
-0.7221 -0.3707 4.2800 27.50 39.89 
-0.8021 -0.3707 4.2800 27.50 39.73 
-0.8421 -0.4400 4.2800 27.50 39.65 
-0.8021 -0.5093 4.2800 27.50 39.73 
-0.7221 -0.5093 4.2800 27.50 39.89 
"""

# A plan that steps only the load reflection coefficient.
GAMMA_PLAN = """Power sweep plan data file
! load states only
Date/time: 05/17/2024 16:32:08
Frequencies = 1
Sweep variables = 1
Sweep 1 <F0 Load Gamma> <Real Imag>
! Frequency (GHz), steps of sweep 1
2.1400 7
! Data blocks
Frequency = 2.1400
Source gammas = 0, Load gammas = 1
Flag Gamma_ld_re Gamma_ld_im Freq Pin_avail_dBm Pout_dBm
1 -0.6065 0.1289 2.1400 27.50 40.60
1 -0.5065 0.1289 2.1400 27.50 40.35
1 -0.5565 0.2155 2.1400 27.50 40.71
1 -0.6565 0.2155 2.1400 27.50 40.61
1 -0.7065 0.1289 2.1400 27.50 40.35
1 -0.6565 0.0423 2.1400 27.50 40.09
0
"""


class ChartsOfOtherLayouts(unittest.TestCase):
    def test_a_harmonic_pull_is_drawn_over_its_pulled_coefficient(self):
        with DataFile(HARMONIC_PULL) as path:
            data = pullfile.read(path)
        self.assertEqual((data.kind, data.pulled_gamma_name), ("load-pull-2nd", "ΓLd_2nd"))
        self.assertEqual(data.pulled_gamma[1], -0.6821 - 0.44j)
        np.testing.assert_array_equal(data["ΓLd"], [-0.61 + 0.13j] * 7)
        fig, details = plot.fixed_pull_figure(data)
        plot.plt.close(fig)
        self.assertEqual(details["Pout"]["best"], 0)
        self.assertAlmostEqual(details["Pout"]["value"], 40.0, places=12)
        self.assertEqual(details["Pout"]["gamma"], -0.7621 - 0.44j)

    def test_a_plan_of_reflection_coefficients_only_gets_a_smith_chart(self):
        with DataFile(GAMMA_PLAN) as path:
            data = pullfile.read(path)
        self.assertEqual(data.measured.tolist(), [True] * 6 + [False])
        fig, details = plot.plan_figure(data)
        plot.plt.close(fig)
        drawn = details[0]["Pout"]
        self.assertEqual(drawn["best"], 2)
        self.assertAlmostEqual(drawn["value"], 40.71, places=12)
        self.assertEqual(drawn["gamma"], -0.5565 + 0.2155j)
        self.assertTrue(np.all((drawn["levels"] > 40.09) & (drawn["levels"] < 40.71)))


# A plan without sweep variables: one point at each frequency.
FREQUENCY_PLAN = """Power sweep plan data file
! frequencies only
Date/time: 05/17/2024 16:32:08
Frequencies = 3
Sweep variables = 0
! Frequency (GHz)
2.1100
2.1400
2.1700
! Data blocks
Frequency = 2.1100
Source gammas = 0, Load gammas = 0
Flag Freq Pin_avail_dBm Pout_dBm
1 2.1100 27.50 40.10

Frequency = 2.1400
Source gammas = 0, Load gammas = 0
Flag Freq Pin_avail_dBm Pout_dBm
1 2.1400 27.50 40.60

Frequency = 2.1700
Source gammas = 0, Load gammas = 0
Flag Freq Pin_avail_dBm Pout_dBm
0
"""

# An older plan that steps no tuner: one state per frequency, a power sweep.
UNSWEPT_OLDER_PLAN = """Sweep plan data file
! drive only
Date/time: 05/13/2019 10:11:12
Swept tuners: none
Tuners present: Source Load
Frequencies, 1
! Frequency (GHz)
2.1400,
Power sweep: 20.0 to 24.0, 3
Max compression (dB): 3.0
User 0
! block
!
!
Points = 3
Gamma: Source (0.5800 0.1200) Load (-0.5826 0.2121)
Freq Pin_avail_dBm Pout_dBm
2.1400 20.00 34.39
2.1400 22.00 36.24
2.1400 24.00 37.90
"""


class PlansOfOtherShapes(unittest.TestCase):
    def test_plans_without_sweeps_or_swept_tuners_are_drawn(self):
        cases = [(FREQUENCY_PLAN, "sweep-plan", 3), (UNSWEPT_OLDER_PLAN, "sweep-plan-older", 3)]
        for text, kind, rows in cases:
            with self.subTest(kind), DataFile(text) as path:
                data = pullfile.read(path)
                self.assertEqual((data.kind, len(data)), (kind, rows))
                out = path + ".png"
                try:
                    self.assertEqual(run_main("plot", path, "-o", out), (0, ""))
                finally:
                    if os.path.exists(out):
                        os.remove(out)

    def test_the_unswept_older_plan_rows(self):
        with DataFile(UNSWEPT_OLDER_PLAN) as path:
            data = pullfile.read(path)
        self.assertEqual(data.tuner_swept, [])
        self.assertEqual((data.tuner.tolist(), data.power_index.tolist()), ([0] * 3, [0, 1, 2]))
        np.testing.assert_allclose(data.power_values, [20.0, 22.0, 24.0])
        np.testing.assert_allclose(data["Pout"], [34.39, 36.24, 37.90])


def load_pull(points, decimals=2):
    """A load pull file of (gamma, Pout) points."""
    lines = [f"{g.real:.4f} {g.imag:.4f} 2.1400 27.50 {pout:.{decimals}f} "
             for g, pout in points]
    return ("Load Pull data file\n! test\nDate/time: 05/14/2024 11:02\nFrequency 2.1400\n"
            f"positions: {len(points)}\nSource: 0.58 0.12 Load: 0.0 0.0\n"
            "Freq Pin_avail_dBm Pout_dBm\n" + "\n".join(lines) + "\n")


RING = [(complex(-0.6, 0.1), 40.6)] + [
    (complex(-0.6, 0.1) + 0.1 * np.exp(1j * k * np.pi / 3), 40.0 + 0.1 * k) for k in range(6)]


# A known surface: Pout a paraboloid in the reflection coefficient, best at
# OPTIMUM inside two rings of positions around CENTRE, as a bench steps a
# load tuner.  Its contour at level L is the circle about OPTIMUM of radius
# sqrt((PEAK - L) / CURVATURE).
CENTRE, OPTIMUM, PEAK, CURVATURE = complex(-0.55, 0.15), complex(-0.52, 0.17), 41.0, 25.0
RINGS = [CENTRE] + [CENTRE + r * np.exp(2j * np.pi * k / n)
                    for r, n in ((0.12, 6), (0.25, 12)) for k in range(n)]
# The outer ring's 12-gon holds a circle of this radius about CENTRE and
# lies inside one of OUTER_HULL_RADIUS.
OUTER_HULL_RADIUS = 0.25
INNER_HULL_RADIUS = OUTER_HULL_RADIUS * np.cos(np.pi / 12)
# The spline reproduces the paraboloid from 19 points to within this (Γ).
CIRCLE_TOLERANCE = 0.015


def paraboloid(gamma):
    return PEAK - CURVATURE * abs(gamma - OPTIMUM) ** 2


class ContoursOfAKnownSurface(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        points = [(g, paraboloid(g)) for g in RINGS]
        with DataFile(load_pull(points, decimals=3)) as path:
            cls.data = pullfile.read(path)
        cls.fig, details = plot.fixed_pull_figure(cls.data, ["Pout"])
        cls.drawn = details["Pout"]

    @classmethod
    def tearDownClass(cls):
        plot.plt.close(cls.fig)

    def test_the_optimum_of_the_surface_is_the_paraboloid_peak(self):
        value, gamma, on_edge = self.drawn["optimum"]
        self.assertLess(abs(gamma - OPTIMUM), 0.01)
        self.assertAlmostEqual(value, PEAK, delta=0.03)
        self.assertFalse(on_edge)
        self.assertEqual(self.drawn["best"], 0)  # the best measured point: the centre

    def test_each_level_inside_the_hull_is_one_closed_circle(self):
        levels = self.drawn["levels"]
        np.testing.assert_allclose(levels, np.arange(39.25, 40.8, 0.25), atol=1e-9)
        inside = 0
        for level, pieces in zip(levels, self.drawn["contours"].allsegs):
            radius = np.sqrt((PEAK - level) / CURVATURE)
            with self.subTest(level=level):
                for piece in pieces:
                    distance = np.hypot(piece[:, 0] - OPTIMUM.real, piece[:, 1] - OPTIMUM.imag)
                    self.assertLess(np.abs(distance - radius).max(), CIRCLE_TOLERANCE)
                closed = [np.allclose(p[0], p[-1]) for p in pieces]
                offset = abs(OPTIMUM - CENTRE)
                if radius + offset < INNER_HULL_RADIUS - CIRCLE_TOLERANCE:
                    inside += 1
                    self.assertEqual(closed, [True])
                elif radius + offset > OUTER_HULL_RADIUS + CIRCLE_TOLERANCE:
                    self.assertNotIn(True, closed)  # cut where the measured region ends
        self.assertGreaterEqual(inside, 3)

    def test_every_piece_is_labelled_once_clear_of_the_points_and_the_other_labels(self):
        lines = self.drawn["contours"]
        pieces = sum(len(p) for p in lines.allsegs)
        places = np.array([complex(*t.get_position()) for t in lines.labelTexts])
        self.assertEqual(len(places), pieces)
        gaps = np.abs(places[:, None] - places[None, :]) + np.eye(len(places))
        self.assertGreater(gaps.min(), 0.02)
        self.assertGreater(np.abs(places[:, None] - np.array(RINGS)[None, :]).min(), 0.01)


class MarksOfTheOptima(unittest.TestCase):
    def legend(self, data, names):
        fig, _ = plot.fixed_pull_figure(data, names)
        try:
            return [t.get_text() for t in fig.axes[-1].get_legend().get_texts()]
        finally:
            plot.plt.close(fig)

    def test_quantities_best_at_one_point_share_a_mark_and_each_has_its_estimate(self):
        texts = self.legend(pullfile.read(example("load_pull.txt")), ["Pout", "Eff"])
        measured = [t for t in texts if t.startswith("measured max")]
        self.assertEqual(measured, ["measured max Pout 40.60 dBm, max Eff 58.00 %: "
                                    "Γ 0.620∠168.0°, Z 11.8 + j5.0 Ω"])
        estimated = [t for t in texts if t.startswith("estimated optimum")]
        self.assertEqual([t.split()[2] for t in estimated], ["Pout", "Eff"])

    def test_marks_at_one_place_are_set_side_by_side(self):
        # Pout and Gt (Pout less a fixed drive) have the same estimated optimum.
        data = pullfile.read(example("load_pull.txt"))
        fig, details = plot.fixed_pull_figure(data, ["Pout", "Gt"])
        try:
            self.assertAlmostEqual(details["Pout"]["optimum"][1], details["Gt"]["optimum"][1],
                                   places=6)
            fig.canvas.draw()
            ax = fig.axes[-1]
            marks = [line for line in ax.get_lines() if line.get_marker() in ("*", "P")]
            self.assertEqual([m.get_marker() for m in marks].count("P"), 2)
            places = [m.get_transform().transform(m.get_xydata())[0] for m in marks]
            gaps = [np.hypot(*(a - b)) for i, a in enumerate(places) for b in places[i + 1:]]
            size = max(m.get_markersize() for m in marks) * fig.dpi / 72
            self.assertGreater(min(gaps), 0.6 * size)  # none hides another
        finally:
            plot.plt.close(fig)

    def test_impedances_at_the_reference_impedance(self):
        cases = [(0j, 50.0, "50.0 + j0.0 Ω"), (0.5j, 50.0, "30.0 + j40.0 Ω"),
                 (-0.5j, 50.0, "30.0 − j40.0 Ω"), (0.5j, 25.0, "15.0 + j20.0 Ω")]
        for gamma, z0, text in cases:
            with self.subTest(gamma=gamma, z0=z0):
                self.assertEqual(smith.impedance_text(gamma, z0), text)

    def test_grid_labels_keep_clear_of_the_measured_points(self):
        data = pullfile.read(example("load_pull.txt"))  # around the 0.2 circle's label
        fig, _ = plot.fixed_pull_figure(data, zoom=False)
        try:
            ax = fig.axes[0]
            texts = {t.get_text(): complex(*t.get_position()) for t in ax.texts}
            self.assertIn("Z0 = 50 Ω", texts)
            gamma = data.pulled_gamma
            for label in ("0.2", "0.5", "1", "2", "5"):
                self.assertGreater(np.abs(gamma - texts[label]).min(), smith.LABEL_CLEARANCE)
        finally:
            plot.plt.close(fig)


class PointSetsWithoutArea(unittest.TestCase):
    def test_points_that_span_no_area_still_give_a_chart_with_the_best_point(self):
        cases = [
            ("no positions", [], None),
            ("two positions", RING[:2], 0),
            ("all on one line", [(complex(-0.5 + 0.1 * k, 0.1), 39.0 + k) for k in range(4)], 3),
            ("a repeated position", RING + [(RING[0][0], 40.2)], 0),
        ]
        for what, points, best in cases:
            with self.subTest(what), DataFile(load_pull(points)) as path:
                fig, details = plot.fixed_pull_figure(pullfile.read(path))
                plot.plt.close(fig)
                if best is None:
                    self.assertEqual(details, {})
                else:
                    self.assertEqual(details["Pout"]["best"], best)
                    self.assertAlmostEqual(details["Pout"]["gamma"], points[best][0], places=4)
                contoured = what == "a repeated position"
                self.assertEqual(details.get("Pout", {}).get("contours") is not None, contoured)


if __name__ == "__main__":
    unittest.main()
