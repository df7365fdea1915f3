"""python3 -m pullfile plot: pictures of every example kind, and contours
and best points of the Smith chart where the data puts them."""

import contextlib
import io
import os
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

import support  # noqa: F401,I001 (first: puts the package on the path)
import matplotlib.tri as mtri
import numpy as np

import pullfile
from pullfile import plot
from pullfile.__main__ import main
from support import DataFile, example, example_files

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def run(*arguments):
    """(exit status, stderr) of the command line."""
    error = io.StringIO()
    with contextlib.redirect_stderr(error):
        try:
            status = main(list(arguments))
        except SystemExit as stop:
            status = stop.code
    return status, error.getvalue()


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
        for path in files:
            with self.subTest(example=os.path.basename(path)):
                out = self.output(os.path.basename(path) + ".png")
                self.assertEqual(run("plot", path, "-o", out), (0, ""))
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
                self.assertEqual(run("plot", *arguments, "-o", out), (0, ""))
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
                got, error = run(*arguments)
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
                    self.assertEqual(run("plot", path, "-o", out), (0, ""))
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


def load_pull(points):
    """A load pull file of (gamma, Pout) points."""
    lines = [f"{g.real:.4f} {g.imag:.4f} 2.1400 27.50 {pout:.2f} " for g, pout in points]
    return ("Load Pull data file\n! test\nDate/time: 05/14/2024 11:02\nFrequency 2.1400\n"
            f"positions: {len(points)}\nSource: 0.58 0.12 Load: 0.0 0.0\n"
            "Freq Pin_avail_dBm Pout_dBm\n" + "\n".join(lines) + "\n")


RING = [(complex(-0.6, 0.1), 40.6)] + [
    (complex(-0.6, 0.1) + 0.1 * np.exp(1j * k * np.pi / 3), 40.0 + 0.1 * k) for k in range(6)]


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
