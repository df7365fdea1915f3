"""python3 -m pullfile report: one self-contained HTML file of many bench
files.  What the browser makes of it is checked by browser_report.py."""

import json
import os
import re
import tempfile
import unittest
import warnings

import support  # noqa: F401,I001 (first: puts the package on the path)
import numpy as np

import pullfile
from pullfile import plot, report
from support import example, example_files, run_main


def figures(page):
    """The JSON of each chart of a report, by section number."""
    found = re.findall(r'<script type="application/json" id="figure-(\d+)">(.*?)</script>', page,
                       re.S)
    return {int(k): json.loads(text.replace("<\\/", "</")) for k, text in found}


class TheReportFile(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.path = os.path.join(cls.folder.name, "report.html")
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", pullfile.PullfileWarning)
            cls.status = run_main("report", *example_files(), "-o", cls.path)
        with open(cls.path, encoding="utf-8") as stream:
            cls.page = stream.read()

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_every_example_is_in_it_after_a_table_of_contents(self):
        self.assertEqual(self.status[0], 0, self.status[1])
        files = example_files()
        contents = re.findall(r'<li><a href="#file-(\d+)">([^<]+)</a>', self.page)
        self.assertEqual(contents, [(str(k), os.path.basename(p)) for k, p in
                                    enumerate(files, 1)])
        self.assertEqual(len(re.findall(r'<section class="file" id="file-\d+">', self.page)),
                         len(files))
        self.assertEqual(sorted(figures(self.page)), list(range(1, len(files) + 1)))

    def test_it_opens_offline(self):
        # plotly.js and the report's own script are inlined; nothing is fetched.
        self.assertIn("plotly.js v", self.page[:20000])
        self.assertIsNone(re.search(r"<script[^>]+src=|<link[^>]+href=|<img[^>]+src=",
                                    self.page))
        self.assertIn("window.pullfileReport", self.page)

    def test_the_smith_chart_data_follows_the_pictures(self):
        files = example_files()
        number = files.index(example("load_pull.txt")) + 1
        figure = figures(self.page)[number]
        data = pullfile.read(example("load_pull.txt"))
        self.assertEqual((figure["kind"], figure["default"], figure["z0"]), ("smith", "Pout", 50.0))
        self.assertEqual(len(figure["points"]["x"]), len(data))
        self.assertEqual(len(figure["points"]["hover"]), len(data))
        self.assertIn("Pout 40.60 dBm", figure["points"]["hover"][0])
        self.assertIn("Z 11.8 + j5.0 Ω", figure["points"]["hover"][0])
        fig, details = plot.fixed_pull_figure(data, ["Pout", "Eff"])
        plot.plt.close(fig)
        for name in ("Pout", "Eff"):
            with self.subTest(quantity=name):
                drawn, charted = details[name], figure["quantities"][name]
                np.testing.assert_allclose([level["level"] for level in charted["levels"]],
                                           drawn["levels"])
                value, gamma, _ = drawn["optimum"]
                self.assertAlmostEqual(charted["optimum"]["x"], gamma.real, places=9)
                self.assertAlmostEqual(charted["optimum"]["y"], gamma.imag, places=9)
                self.assertIn(f"{value:.2f}", charted["optimum"]["text"])
                for level in charted["levels"]:  # one label per piece
                    self.assertEqual(len(level["labels"]), level["x"].count(None))

    def section(self, name):
        number = example_files().index(example(name)) + 1
        return self.page.split(f'id="file-{number}"')[1].split("</section>")[0]

    def test_a_plan_lists_only_the_coefficients_its_file_holds(self):
        section = self.section("sweep_plan.txt")
        quantities = re.search(r"<th>Quantities</th><td>([^<]*)</td>", section).group(1)
        self.assertIn("ΓLd (Real Imag)", quantities)
        self.assertNotIn("ΓSrc", section)

    def test_swept_power_lists_its_compression_points(self):
        number = example_files().index(example("swept_power_single.txt")) + 1
        section = self.page.split(f'id="file-{number}"')[1].split("</section>")[0]
        self.assertIn("<h3>Compression points</h3>", section)
        self.assertIn('<td>P1dB</td><td data-sort="25.1940299">25.19 dBm</td>', section)
        self.assertIn('<td data-sort="40.8410448">40.84 %</td>', section)  # Eff there
        marks = figures(self.page)[number]["quantities"]["Pout"]["panels"][0]["marks"]
        self.assertEqual([m["name"] for m in marks], ["P1dB", "P3dB"])


class ReportCommandLine(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.output = os.path.join(self.folder.name, "r.html")

    def tearDown(self):
        self.folder.cleanup()

    def test_an_unreadable_file_is_reported_in_place_and_fails_the_run(self):
        status, error = run_main("report", example("load_pull.txt"), "/nonexistent/pull.txt",
                            "-o", self.output)
        self.assertEqual(status, 1)
        self.assertIn("pullfile: /nonexistent/pull.txt: ", error)
        with open(self.output, encoding="utf-8") as stream:
            page = stream.read()
        self.assertIn('<section class="file failed" id="file-2">', page)
        self.assertEqual(list(figures(page)), [1])

    def test_usage_errors(self):
        cases = [(["report", example("load_pull.txt"), "-o", "r.png"], ".html"),
                 (["report", "-o", "r.html"], "FILE"),
                 (["report", example("load_pull.txt"), "-o", "r.html", "--z0", "0"], "--z0")]
        for arguments, message in cases:
            with self.subTest(arguments=arguments):
                status, error = run_main(*arguments)
                self.assertEqual(status, 2)
                self.assertIn(message, error)

    def test_one_file_has_no_contents_and_z0_is_the_chart_reference(self):
        self.assertEqual(run_main("report", example("load_pull.txt"), "-o", self.output,
                             "--z0", "25"), (0, ""))
        with open(self.output, encoding="utf-8") as stream:
            page = stream.read()
        self.assertNotIn("<nav>", page)
        figure = figures(page)[1]
        self.assertEqual(figure["z0"], 25.0)
        self.assertIn("Z 5.9 + j2.5 Ω", figure["points"]["hover"][0])  # half of 11.8 + j5.0


class ReportFunctions(unittest.TestCase):
    def test_a_sweep_plan_has_a_panel_per_frequency_with_a_curve_per_load_state(self):
        data = pullfile.read(example("sweep_plan.txt"))
        figure, found = report.curves_figure(data)
        self.assertEqual(figure["frequencies"], ["2.11 GHz", "2.17 GHz"])
        self.assertEqual(figure["xlabel"], "Pin_avail (dBm)")
        panels = figure["quantities"]["Pout"]["panels"]
        self.assertEqual([len(p["traces"]) for p in panels], [3, 2])
        self.assertEqual([len(t["x"]) for t in panels[1]["traces"]], [4, 3])  # one unmeasured
        self.assertEqual(len(found), 5)


if __name__ == "__main__":
    unittest.main()
