"""Finding and loading the pullfile shared library.

Places tried, in order: the PULLFILE_LIBRARY environment setting (a library
file, or a folder that holds one), the package's own folder, the library
folder that cmake --install recorded beside the package, then the system's
usual library search (the loader's path, find_library, and /usr/local/lib,
where cmake --install puts the library by default and where the loader
looks only once ldconfig has run).
"""

import ctypes
import ctypes.util
import os
import sys
from ctypes import POINTER, c_char_p, c_int16, c_int32

from . import _records as rec

ENVIRONMENT_SETTING = "PULLFILE_LIBRARY"

if sys.platform == "win32":
    FILE_NAMES = ("pullfile.dll", "libpullfile.dll")
elif sys.platform == "darwin":
    FILE_NAMES = ("libpullfile.1.dylib", "libpullfile.dylib")
else:
    FILE_NAMES = ("libpullfile.so.1", "libpullfile.so")


class LibraryNotFound(OSError):
    """The shared library could not be found or loaded."""


def _in_folder(folder):
    return [os.path.join(folder, name) for name in FILE_NAMES
            if os.path.isfile(os.path.join(folder, name))]


def _from_environment():
    setting = os.environ.get(ENVIRONMENT_SETTING)
    if not setting:
        return None
    paths = _in_folder(setting) if os.path.isdir(setting) else [setting]
    if not paths:
        raise LibraryNotFound(
            f"{ENVIRONMENT_SETTING}={setting}: no pullfile library in that folder")
    try:
        return ctypes.CDLL(paths[0])
    except OSError as error:
        raise LibraryNotFound(f"{ENVIRONMENT_SETTING}={setting}: {error}") from error


def _first_loadable(paths):
    for path in paths:
        try:
            return ctypes.CDLL(path)
        except OSError:
            continue
    return None


def _from_package_folder():
    return _first_loadable(_in_folder(os.path.dirname(os.path.abspath(__file__))))


def _from_installation():
    """cmake --install writes _installed.py into the installed package."""
    try:
        from . import _installed
    except ImportError:
        return None
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), _installed.LIBRARY_FOLDER)
    return _first_loadable(_in_folder(os.path.normpath(folder)))


DEFAULT_INSTALL_FOLDER = "/usr/local/lib"


def _from_system():
    names = list(FILE_NAMES)
    found = ctypes.util.find_library("pullfile")
    if found:
        names.append(found)
    if sys.platform not in ("win32", "darwin"):
        names += _in_folder(DEFAULT_INSTALL_FOLDER)
    return _first_loadable(names)


def _declare(library):
    """Argument and result types of the eleven exports."""
    signatures = {
        "ReadFixedPullFile": (c_int32, [c_int32, c_char_p, POINTER(rec.FixedPullData), c_char_p]),
        "ReadPowerSweepFile": (c_int32, [c_char_p, POINTER(rec.PowerSweepData), c_char_p]),
        "ReadBiasSweepFile": (c_int32, [c_char_p, POINTER(rec.BiasSweepData), c_char_p]),
        "ReadToneSweepFile": (c_int16, [c_char_p, POINTER(rec.ToneSweepData), c_char_p]),
        "ReadSweepPlanFile": (c_int16, [c_char_p, POINTER(rec.SweepPlanData),
                                        POINTER(rec.SweepPlanDataOld), POINTER(c_int32),
                                        c_char_p]),
        "FreeFixedPullData": (c_int32, [POINTER(rec.FixedPullData)]),
        "FreePowerSweepData": (c_int32, [POINTER(rec.PowerSweepData)]),
        "FreeBiasSweepData": (c_int32, [POINTER(rec.BiasSweepData)]),
        "FreeToneSweepData": (c_int32, [POINTER(rec.ToneSweepData)]),
        "FreeSweepPlanData": (c_int32, [POINTER(rec.SweepPlanData)]),
        "FreeSweepPlanDataOld": (c_int32, [POINTER(rec.SweepPlanDataOld)]),
    }
    for name, (result, arguments) in signatures.items():
        function = getattr(library, name)
        function.restype = result
        function.argtypes = arguments
    return library


_library = None


def library():
    """The loaded library, declared; loaded on first use."""
    global _library
    if _library is None:
        loaded = (_from_environment() or _from_package_folder() or _from_installation()
                  or _from_system())
        if loaded is None:
            raise LibraryNotFound(
                "the pullfile shared library was not found: build it and set "
                f"{ENVIRONMENT_SETTING} to its path, copy it into {os.path.dirname(__file__)}, "
                "or install it")
        _library = _declare(loaded)
    return _library
