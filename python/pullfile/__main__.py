"""python3 -m pullfile plot FILE -o OUT.png|OUT.svg [--quantity NAME] [--frequency F]

Exit status: 0 on success, 1 when the file cannot be read or plotted, 2 on
a usage error.
"""

import argparse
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
    return parser


def _plot(arguments, parser):
    import matplotlib

    matplotlib.use("Agg")  # files only, no window
    from .plot import PlotError, save  # matplotlib only for this command

    extension = os.path.splitext(arguments.output)[1].lower()
    if extension not in FORMATS:
        parser.error(f"the output must end in {' or '.join(FORMATS)}: {arguments.output}")
    if arguments.quantity and len(arguments.quantity) > 3:
        parser.error("at most three --quantity")
    if arguments.kind is not None:
        try:
            kind_name(arguments.kind)
        except ValueError as error:
            parser.error(str(error))
    try:
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always", PullfileWarning)
            data = read(arguments.file, kind=arguments.kind, linear=arguments.linear)
        for warning in caught:  # what the reading left out: said, not fatal
            print(f"pullfile: {warning.message}", file=sys.stderr)
        save(data, arguments.output, arguments.quantity, arguments.frequency)
    except (PullfileError, PlotError, LibraryNotFound, OSError) as error:
        print(f"pullfile: {error}", file=sys.stderr)
        return 1
    return 0


def main(argv=None):
    parser = _parser()
    arguments = parser.parse_args(argv)
    return _plot(arguments, parser)


if __name__ == "__main__":
    sys.exit(main())
