"""python3 -m pullfile plot FILE -o OUT.png|OUT.svg [--quantity NAME] [--frequency F]
python3 -m pullfile report FILE... -o REPORT.html [--z0 OHMS]

Exit status: 0 on success, 1 when a file cannot be read or plotted (a
report is still written, with the message in place of that file), 2 on a
usage error.
"""

import argparse
import contextlib
import os
import sys
import warnings

from . import KINDS, PullfileError, PullfileWarning, __version__, read
from ._library import LibraryNotFound
from ._read import kind_name

FORMATS = (".png", ".svg")


def _parser():
    parser = argparse.ArgumentParser(
        prog="python3 -m pullfile",
        description="Plots of load-pull / source-pull bench data files.")
    parser.add_argument("--version", action="version", version=f"pullfile {__version__}")
    commands = parser.add_subparsers(dest="command", required=True, metavar="COMMAND")
    plot = commands.add_parser(
        "plot", help="draw a file: Smith chart contours for fixed pulls, curves for the rest",
        description="Fixed pull files: Smith chart with the measured reflection "
                    "coefficients and contours of a quantity (output power by default). "
                    "Swept files: the quantities against drive, bias or tone spacing. "
                    "Sweep plans: one panel per frequency.")
    plot.add_argument("file", metavar="FILE")
    plot.add_argument("-o", "--output", required=True, metavar="OUT",
                      help="picture to write, .png or .svg")
    plot.add_argument("-q", "--quantity", action="append", metavar="NAME",
                      help="quantity to plot, by catalog name (Pout, Gt, Eff, C/I3, ...); "
                           "repeat for more (fixed pull: up to three contour sets)")
    plot.add_argument("-f", "--frequency", type=float, metavar="GHZ",
                      help="sweep plans: only the panel of this frequency")
    plot.add_argument("-k", "--kind", metavar="KIND",
                      help="kind of file, when the title line does not tell it: "
                           + ", ".join(KINDS) + " (or a fixed pull kind's code 0 to 5)")
    plot.add_argument("--linear", action="store_true",
                      help="plot powers and gains as stored (mW, ratios), not dBm and dB")
    report = commands.add_parser(
        "report", help="one self-contained interactive HTML report of one or more files",
        description="Writes one HTML file that opens offline: per file the header, an "
                    "interactive Smith chart with a contour selector (fixed pulls) or curves "
                    "with quantity and frequency selectors (swept files, plans), and a "
                    "sortable table of the points; several files get a table of contents.")
    report.add_argument("files", nargs="+", metavar="FILE")
    report.add_argument("-o", "--output", required=True, metavar="REPORT.html")
    report.add_argument("-k", "--kind", metavar="KIND", help="kind of every file, when the "
                        "title lines do not tell it (as for plot)")
    report.add_argument("--z0", type=float, default=50.0, metavar="OHMS",
                        help="reference impedance of the chart and the impedances (50)")
    for command in (plot, report):
        command.set_defaults(run=_plot if command is plot else _report)
    return parser


def _check_kind(arguments, parser):
    if arguments.kind is not None:
        try:
            kind_name(arguments.kind)
        except ValueError as error:
            parser.error(str(error))


@contextlib.contextmanager
def _warnings_said():
    """What the reading left out: said on stderr once the block is done,
    not fatal (an error in the block says only the error)."""
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always", PullfileWarning)
        yield
    for warning in caught:
        print(f"pullfile: {warning.message}", file=sys.stderr)


def _report(arguments, parser):
    import matplotlib

    matplotlib.use("Agg")  # the report shares the pictures' helpers, never a window
    from .report import ReportError, write_report

    if not arguments.output.lower().endswith((".html", ".htm")):
        parser.error(f"the output must end in .html: {arguments.output}")
    if arguments.z0 <= 0:
        parser.error("--z0 must be positive")
    _check_kind(arguments, parser)
    try:
        with _warnings_said():
            failures = write_report(arguments.files, arguments.output, arguments.z0,
                                    arguments.kind)
    except (ReportError, LibraryNotFound, OSError) as error:
        print(f"pullfile: {error}", file=sys.stderr)
        return 1
    for path, message in failures:
        print(f"pullfile: {path}: {message}", file=sys.stderr)
    return 1 if failures else 0


def _plot(arguments, parser):
    import matplotlib

    matplotlib.use("Agg")  # files only, no window
    from .plot import PlotError, save  # matplotlib only for this command

    extension = os.path.splitext(arguments.output)[1].lower()
    if extension not in FORMATS:
        parser.error(f"the output must end in {' or '.join(FORMATS)}: {arguments.output}")
    if arguments.quantity and len(arguments.quantity) > 3:
        parser.error("at most three --quantity")
    _check_kind(arguments, parser)
    try:
        with _warnings_said():
            data = read(arguments.file, kind=arguments.kind, linear=arguments.linear)
        save(data, arguments.output, arguments.quantity, arguments.frequency)
    except (PullfileError, PlotError, LibraryNotFound, OSError) as error:
        print(f"pullfile: {error}", file=sys.stderr)
        return 1
    return 0


def main(argv=None):
    parser = _parser()
    arguments = parser.parse_args(argv)
    return arguments.run(arguments, parser)


if __name__ == "__main__":
    sys.exit(main())
