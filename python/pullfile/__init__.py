"""Read the data files of a load-pull / source-pull bench with numpy.

    >>> import pullfile
    >>> pull = pullfile.read("examples/load_pull.txt")
    >>> pull["Pout"].max(), pull.pulled_gamma[pull["Pout"].argmax()]

pullfile.read tells the kind of file from its title line and returns one
object per kind, with the header fields as attributes and the quantities of
the points as numpy arrays keyed by catalog name ("Pout", "Gt", "Eff",
"ΓLd" ...), in the file's units.  The shared library libpullfile is loaded
through ctypes on first use: from the PULLFILE_LIBRARY environment setting,
this package's folder, or the system's library path.
"""

try:
    import numpy  # noqa: F401
except ImportError as error:  # an interpreter that does not see Debian's packages
    raise ImportError("pullfile needs numpy (and matplotlib for plots): install "
                      "python3-numpy and python3-matplotlib and run /usr/bin/python3") from error

from ._library import ENVIRONMENT_SETTING, LibraryNotFound  # noqa: E402
from ._read import (FIXED_PULL_KINDS, KINDS, BiasSweep, Data, FixedPull,  # noqa: E402
                    OlderSweepPlan, PowerSweep, PullfileError, PullfileWarning, SweepPlan,
                    SweepVariable, ToneSweep, detect_kind, read)
from .many import Failure, ReadManyError, read_many  # noqa: E402

__version__ = "1.0.0"

__all__ = [
    "read", "detect_kind", "PullfileError", "PullfileWarning", "LibraryNotFound", "KINDS",
    "FIXED_PULL_KINDS",
    "Data", "FixedPull", "PowerSweep", "BiasSweep", "ToneSweep", "SweepPlan",
    "OlderSweepPlan", "SweepVariable", "ENVIRONMENT_SETTING", "__version__",
    "read_many", "ReadManyError", "Failure",
]
