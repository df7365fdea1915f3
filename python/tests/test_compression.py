"""Compression points of power sweeps, and the axes of the swept plots."""

import unittest

import support  # noqa: F401,I001 (first: puts the package on the path)
import numpy as np

import pullfile
from pullfile import compression, plot
from support import example

DRIVES = np.arange(10.0, 24.0, 2.0)
# Compression 0, 0, 0.5, 1, 2, 3, 4 dB: P1dB exactly at 16 dBm, P3dB at 20.
GAINS = np.array([15.0, 15.0, 14.5, 14.0, 13.0, 12.0, 11.0])


class CompressionPoints(unittest.TestCase):
    def test_points_of_known_gain_curves(self):
        cases = [
            ("measured at the levels", DRIVES, GAINS, {1.0: (16.0, 14.0), 3.0: (20.0, 12.0)}),
            ("between points", DRIVES, GAINS + [0, 0, 0, 0.5, 0, 0, 0],
             {1.0: (16.0 + 2 / 3, 14.0), 3.0: (20.0, 12.0)}),
            ("in any order", DRIVES[::-1], GAINS[::-1], {1.0: (16.0, 14.0), 3.0: (20.0, 12.0)}),
            ("not compressed 3 dB", DRIVES[:5], GAINS[:5], {1.0: (16.0, 14.0), 3.0: None}),
            ("gain expansion first", DRIVES, GAINS + [0, 0.4, 0.4, 0, 0, 0, 0],
             {1.0: (16.0, 14.0), 3.0: (20.0, 12.0)}),
            ("one point", DRIVES[:1], GAINS[:1], {1.0: None, 3.0: None}),
        ]
        for what, drives, gains, expected in cases:
            with self.subTest(what):
                found = compression.compression_points(drives, drives + gains, gains)
                self.assertEqual(set(found), {1.0, 3.0})
                for level, want in expected.items():
                    point = found[level]
                    if want is None:
                        self.assertIsNone(point)
                        continue
                    self.assertAlmostEqual(point.drive, want[0], places=9)
                    self.assertAlmostEqual(point.gain, want[1], places=9)
                    self.assertAlmostEqual(point.pout, want[0] + want[1], places=9)
                    self.assertEqual(point.small_signal, gains[np.argmin(drives)])

    def test_the_example_sweep_is_marked_and_listed(self):
        data = pullfile.read(example("swept_power_single.txt"))
        fig, details = plot.swept_figure(data)
        try:
            p1, p3 = details["compression"][1.0], details["compression"][3.0]
            # Gt falls from 14.50 dB: 13.90 at 24 dBm, 13.23 at 26, 12.12 at 28, 10.60 at 30.
            self.assertAlmostEqual(p1.drive, 24 + 2 * (1 - 0.60) / (1.27 - 0.60), places=9)
            self.assertAlmostEqual(p3.drive, 28 + 2 * (3 - 2.38) / (3.90 - 2.38), places=9)
            legend = [t.get_text() for t in fig.axes[0].get_legend().get_texts()]
            # Eff between 35.05 and 44.75 %, and between 52.70 and 57.65 %.
            self.assertEqual(legend, [
                "P1dB: Pout 38.69 dBm at Pin_avail 25.19 dBm, Gt 13.50 dB, Eff 40.8 %",
                "P3dB: Pout 40.32 dBm at Pin_avail 28.82 dBm, Gt 11.50 dB, Eff 54.7 %"])
        finally:
            plot.plt.close(fig)

    def test_a_sweep_that_stays_linear_says_so(self):
        data = pullfile.read(example("swept_power_single.txt"))
        for name in data.names:
            data.quantities[name] = data.quantities[name][:7]  # up to 24 dBm: 0.6 dB
        fig, details = plot.swept_figure(data)
        try:
            self.assertEqual(details["compression"], {1.0: None, 3.0: None})
            legend = [t.get_text() for t in fig.axes[0].get_legend().get_texts()]
            self.assertEqual(legend, ["P1dB not reached: 0.60 dB compression at most",
                                      "P3dB not reached: 0.60 dB compression at most"])
        finally:
            plot.plt.close(fig)


class AxesOfSweptPlots(unittest.TestCase):
    def test_axes_carry_the_file_names_and_units(self):
        cases = [("power_vs_bias.txt", "Iq_out (mA)"), ("power_vs_tone_spacing.txt",
                  "Tone spacing (MHz)"), ("swept_power_single.txt", "Pin_avail (dBm)")]
        for name, xlabel in cases:
            with self.subTest(name):
                fig, details = plot.swept_figure(pullfile.read(example(name)))
                try:
                    self.assertEqual(fig.axes[-1].get_xlabel(), xlabel)
                    self.assertEqual([ax.get_ylabel() for ax in fig.axes],
                                     [plot.axis_label(pullfile.read(example(name)), q)
                                      for q in details["quantities"]])
                finally:
                    plot.plt.close(fig)

    def test_sideband_values_share_the_panel_of_their_quantity(self):
        fig, _ = plot.swept_figure(pullfile.read(example("power_vs_tone_spacing.txt")),
                                   ["I3", "C/I3"])
        try:
            panel, other = fig.axes
            self.assertEqual([t.get_text() for t in panel.get_legend().get_texts()],
                             ["I3", "I3_up", "I3_lo"])
            styles = {(line.get_linestyle(), line.get_marker()) for line in panel.get_lines()}
            self.assertEqual(len(styles), 3)
            self.assertIsNone(other.get_legend())
        finally:
            plot.plt.close(fig)

    def test_curves_of_a_plan_differ_in_line_style_and_marker(self):
        fig, _ = plot.plan_figure(pullfile.read(example("sweep_plan_older.txt")), "Gt")
        try:
            for ax in fig.axes:
                lines = [line for line in ax.get_lines() if line.get_linestyle() != "None"]
                self.assertGreaterEqual(len(lines), 4)
                styles = [(line.get_linestyle(), line.get_marker()) for line in lines]
                self.assertEqual(len(set(styles)), len(styles))
                labels = [line.get_label() for line in lines]
                self.assertTrue(all("Iq_out" in label for label in labels), labels)
                # Every curve compresses 1 dB (Gt 14.39 to 12.12 dB at 2.11 GHz), none 3 dB.
                marks = [line.get_marker() for line in ax.get_lines()
                         if line.get_linestyle() == "None"]
                self.assertEqual(marks, ["D"] * len(lines))
                legend = [t.get_text() for t in ax.get_legend().get_texts()]
                self.assertEqual(legend[-1], "P1dB of each curve")
        finally:
            plot.plt.close(fig)


if __name__ == "__main__":
    unittest.main()
