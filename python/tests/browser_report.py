"""The report in a real browser: each example's report, and one of all of
them, opened in headless Chromium through selenium.  Fails on any error in
the browser console; checks that every chart is drawn, that a Smith chart
holds one marker per measured point and that choosing another quantity
redraws the contours (and the curves); saves a screenshot of each report.

    PULLFILE_LIBRARY=build/default/libpullfile.so /usr/bin/python3 \\
        python/tests/browser_report.py [--screenshots FOLDER]

Needs Debian's chromium, chromium-driver and python3-selenium.  Not found
by the package tests' discovery (run.py): ctest runs it on its own.
"""

import argparse
import os
import sys
import tempfile
import time
import unittest
import warnings

import support  # noqa: F401,I001 (first: puts the package on the path)
import matplotlib

matplotlib.use("Agg")
import numpy as np  # noqa: E402

import pullfile  # noqa: E402
from pullfile.report import write_report  # noqa: E402
from support import example_files, headless_chromium  # noqa: E402

SCREENSHOTS = os.environ.get("PULLFILE_SCREENSHOTS")
WAIT = 60  # seconds for a report to draw; a loaded 2-core machine takes a few


# The state of one chart: its traces by role, the markers drawn in the
# measured trace's SVG group and the chart's annotation texts.
CHART_STATE = """
const chart = arguments[0];
const data = chart.data || [];
const groups = chart.querySelectorAll('.scatterlayer .trace');
const shown = data.filter(t => t.visible !== false);  // hidden traces have no SVG group
const measured = shown.findIndex(t => t.meta && t.meta.role === 'measured');
const roles = data.map(t => (t.meta && t.meta.role) || '');
return {
  traces: shown.length, groups: groups.length, roles: roles,
  quantities: data.filter(t => t.meta && t.meta.quantity).map(t => t.meta.quantity),
  markers: measured < 0 ? -1 : groups[measured].querySelectorAll('path.point').length,
  annotations: Array.from(chart.querySelectorAll('.annotation-text')).map(a => a.textContent),
  title: (chart.querySelector('.gtitle') || {}).textContent || '',
  quantity: chart.dataset.quantity || '',
};
"""


class ReportsInChromium(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # What the reading of an example leaves out is the read tests' business.
        warnings.simplefilter("ignore", pullfile.PullfileWarning)
        cls.folder = tempfile.TemporaryDirectory()
        cls.shots = SCREENSHOTS or cls.folder.name
        os.makedirs(cls.shots, exist_ok=True)
        cls.browser = headless_chromium(
            "1280,1600", "--allow-file-access-from-files",
            capabilities={"goog:loggingPrefs": {"browser": "ALL"}})
        cls.browser.set_page_load_timeout(WAIT)

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        cls.folder.cleanup()

    def open(self, paths, name):
        output = os.path.join(self.folder.name, name + ".html")
        self.assertEqual(write_report(paths, output), [])
        self.browser.get("file://" + output)
        started = time.monotonic()
        while not self.browser.execute_script(
                "return !!(window.pullfileReport && window.pullfileReport.ready)"):
            self.assertLess(time.monotonic() - started, WAIT, f"{name}: charts not drawn")
            time.sleep(0.05)
        self.assertConsoleClean(name)
        return output

    def assertConsoleClean(self, name):
        errors = [entry["message"] for entry in self.browser.get_log("browser")
                  if entry["level"] in ("SEVERE", "ERROR")]
        self.assertEqual(errors, [], f"{name}: errors in the browser console")

    def state(self, chart):
        return self.browser.execute_script(CHART_STATE, chart)

    def choose(self, section, role, value, chart):
        from selenium.webdriver.support.ui import Select

        before = self.browser.execute_script("return window.pullfileReport.redraws")
        Select(section.find_element("css selector", f"select.{role}")).select_by_value(value)
        started = time.monotonic()
        while self.browser.execute_script("return window.pullfileReport.redraws") == before:
            self.assertLess(time.monotonic() - started, WAIT, f"no redraw after {value}")
            time.sleep(0.02)
        return self.state(chart)

    def check_smith(self, section, data):
        chart = section.find_element("css selector", "div.chart.smith")
        state = self.state(chart)
        self.assertEqual(state["groups"], state["traces"])  # every trace drawn
        self.assertEqual(state["markers"], int(np.isfinite(data.pulled_gamma).sum()))
        self.assertEqual(state["quantity"], "Pout")
        self.assertIn("Z0 = 50 Ω", state["annotations"])
        self.check_hover(chart, data)
        contours = state["roles"].count("contour")
        self.assertGreater(contours, 0)
        self.assertEqual(set(state["quantities"]), {"Pout"})
        after = self.choose(section, "quantity", "Eff", chart)
        self.assertEqual(after["quantity"], "Eff")
        self.assertEqual(set(after["quantities"]), {"Eff"})
        self.assertGreater(after["roles"].count("contour"), 0)
        self.assertNotEqual(after["annotations"], state["annotations"])  # Eff's level labels
        self.assertEqual(after["markers"], state["markers"])
        self.assertIn("Eff", section.find_element("css selector", "p.optimum").text)

    def check_hover(self, chart, data):
        """The mouse on the first measured point shows all its quantities."""
        from selenium.webdriver.common.action_chains import ActionChains

        index = self.browser.execute_script(
            "return arguments[0].data.filter(t => t.visible !== false)"
            ".findIndex(t => t.meta && t.meta.role === 'measured')", chart)
        group = chart.find_elements("css selector", ".scatterlayer .trace")[index]
        point = group.find_elements("css selector", "path.point")[0]
        ActionChains(self.browser).move_to_element(point).perform()
        started = time.monotonic()
        while not chart.find_elements("css selector", ".hoverlayer .hovertext"):
            self.assertLess(time.monotonic() - started, 10, "no hover text")
            time.sleep(0.05)
        text = chart.find_element("css selector", ".hoverlayer .hovertext").text
        for name in data.names:
            if name != data.pulled_gamma_name:
                self.assertIn(name, text)
        self.assertIn("Z ", text)

    def check_curves(self, section, data):
        chart = section.find_element("css selector", "div.chart.curves")
        state = self.state(chart)
        self.assertEqual(state["groups"], state["traces"])
        self.assertGreater(state["roles"].count("curve"), 0)
        other = next(n for n in ("Gt", "Eff", "C/I3", "I3") if n in data and n != "Pout")
        after = self.choose(section, "quantity", other, chart)
        self.assertEqual(set(after["quantities"]), {other})
        self.assertNotEqual(after["title"], state["title"])
        frequencies = section.find_elements("css selector", "select.frequency")
        if frequencies:
            last = str(len(data.frequencies) - 1)
            moved = self.choose(section, "frequency", last, chart)
            self.assertIn(f"{data.frequencies[-1]:g} GHz", moved["title"])

    def test_each_example_report(self):
        files = example_files()
        self.assertGreaterEqual(len(files), 9)
        for path in files:
            name = os.path.splitext(os.path.basename(path))[0]
            with self.subTest(example=name):
                self.open([path], name)
                data = pullfile.read(path)
                section = self.browser.find_element("css selector", "section.file")
                if isinstance(data, pullfile.FixedPull):
                    self.check_smith(section, data)
                else:
                    self.check_curves(section, data)
                self.assertConsoleClean(name)
                self.browser.save_screenshot(os.path.join(self.shots, name + ".png"))

    def test_a_report_of_all_examples_has_contents_and_sorts(self):
        files = example_files()
        self.open(files, "all")
        links = self.browser.find_elements("css selector", "nav a")
        self.assertEqual(len(links), len(files))
        drawn = self.browser.execute_script("return window.pullfileReport.charts")
        self.assertEqual(drawn, len(files))
        table = self.browser.find_element("css selector", "#file-1 table.points")
        heading = next(h for h in table.find_elements("css selector", "th")
                       if h.text.startswith("Pout"))
        column = table.find_elements("css selector", "th").index(heading)
        for order, pick in (("ascending", np.sort), ("descending", lambda v: np.sort(v)[::-1])):
            heading.click()
            self.assertEqual(heading.get_attribute("data-order"), order)
            cells = [float(row.find_elements("css selector", "td")[column]
                           .get_attribute("data-sort"))
                     for row in table.find_elements("css selector", "tbody tr")]
            self.assertEqual(cells, list(pick(np.array(cells))))
        self.assertConsoleClean("all")
        self.browser.save_screenshot(os.path.join(self.shots, "all.png"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--screenshots", metavar="FOLDER",
                        help="keep a screenshot of each report there")
    arguments, rest = parser.parse_known_args()
    global SCREENSHOTS
    SCREENSHOTS = arguments.screenshots or SCREENSHOTS
    started = time.monotonic()
    program = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
    print(f"browser test: {time.monotonic() - started:.1f} s")
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
