"""Draws the pictures of docs/python.md and the README from the examples:
one of each kind of file, and a screenshot of the interactive report in
headless Chromium.

    scripts/doc-pictures.sh          (builds the library when it is missing)

Every picture in docs/pictures/ comes from here; none is edited by hand.
"""

import os
import shutil
import sys
import tempfile
import time
import warnings

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(TOP, "python"))
sys.path.insert(0, os.path.join(TOP, "python", "tests"))

import matplotlib  # noqa: E402

matplotlib.use("Agg")

import pullfile  # noqa: E402
from pullfile import plot  # noqa: E402
from pullfile.report import write_report  # noqa: E402
from support import headless_chromium  # noqa: E402

PICTURES = os.path.join(TOP, "docs", "pictures")
EXAMPLES = os.path.join(TOP, "examples")

# (picture, example, quantities): one of each kind of file.
KINDS = [
    ("load_pull_contours.png", "load_pull.txt", ["Pout", "Eff"]),
    ("source_pull_contours.png", "source_pull.txt", ["Gt"]),
    ("swept_power.png", "swept_power_single.txt", None),
    ("power_vs_bias.png", "power_vs_bias.txt", None),
    ("power_vs_tone_spacing.png", "power_vs_tone_spacing.txt", ["C/I3", "I3", "Pout"]),
    ("sweep_plan.png", "sweep_plan.txt", ["Pout"]),
    ("sweep_plan_older.png", "sweep_plan_older.txt", ["Gt"]),
    ("swept_pull.png", "swept_pull.txt", ["Gt"]),
]


def pictures():
    for picture, name, quantities in KINDS:
        data = pullfile.read(os.path.join(EXAMPLES, name))
        plot.save(data, os.path.join(PICTURES, picture), quantities)
        print(f"docs/pictures/{picture}")


def report_screenshot():
    """The report of two examples, its top in a 1280 px wide window: the
    header, the load pull's summary and its Smith chart."""
    folder = tempfile.mkdtemp()
    try:
        page = os.path.join(folder, "report.html")
        os.chdir(TOP)  # the report names the files as given: examples/...
        write_report([os.path.join("examples", n) for n in ("load_pull.txt",
                                                            "swept_power_single.txt")], page)
        browser = headless_chromium("1280,1300", "--hide-scrollbars")
        try:
            browser.get("file://" + page)
            started = time.monotonic()
            while not browser.execute_script(
                    "return !!(window.pullfileReport && window.pullfileReport.ready)"):
                if time.monotonic() - started > 60:
                    raise RuntimeError("the report's charts were not drawn")
                time.sleep(0.05)
            browser.execute_script(
                "document.querySelector('#file-1 h2').scrollIntoView()")
            browser.save_screenshot(os.path.join(PICTURES, "report.png"))
        finally:
            browser.quit()
    finally:
        shutil.rmtree(folder)
    print("docs/pictures/report.png")


def main():
    os.makedirs(PICTURES, exist_ok=True)
    warnings.simplefilter("ignore", pullfile.PullfileWarning)
    pictures()
    report_screenshot()
    return 0


if __name__ == "__main__":
    sys.exit(main())
