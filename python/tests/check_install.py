"""Installs the package as a user would and imports it from a clean
environment: no PULLFILE_LIBRARY, no source tree on the path, only PATH and
the installed folder on PYTHONPATH.

    check_install.py --build BUILD_DIR --scratch SCRATCH [--cmake CMAKE] [--config=C]

1. cmake --install into a scratch prefix: the package must load the library
   of that prefix by itself and read every example.
2. pip install --no-build-isolation --no-index of a copy of python/ into
   another prefix (when this interpreter has pip): the package must import
   and find the library on the loader's path.
Exit status 0 when both hold.
"""

import argparse
import glob
import json
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REPOSITORY = os.path.dirname(os.path.dirname(HERE))
EXAMPLES = sorted(glob.glob(os.path.join(REPOSITORY, "examples", "*.txt")))

# Run in the clean interpreter: where the package and the library came from,
# and what each example gave.
PROBE = """
import json, sys
import pullfile
from pullfile import _library
points = {path: len(pullfile.read(path)) for path in sys.argv[1:]}
print(json.dumps({"package": pullfile.__file__, "library": _library.library()._name,
                  "points": points}))
"""


def run(command, **options):
    done = subprocess.run(command, capture_output=True, text=True, **options)
    if done.returncode != 0:
        sys.exit(f"failed ({done.returncode}): {' '.join(command)}\n{done.stdout}\n{done.stderr}")
    return done.stdout


def installed_package(prefix):
    found = glob.glob(os.path.join(prefix, "**", "pullfile", "__init__.py"), recursive=True)
    if len(found) != 1:
        sys.exit(f"expected one installed package under {prefix}, found {found}")
    return os.path.dirname(os.path.dirname(found[0]))


def probe(site, scratch, extra=None):
    environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "PYTHONPATH": site}
    environment.update(extra or {})
    output = run([sys.executable, "-c", PROBE] + EXAMPLES, env=environment, cwd=scratch)
    return json.loads(output)


def check(condition, message):
    if not condition:
        sys.exit(message)


def check_every_file(site, how):
    """Every file of the package's folder (modules, the report's assets) is
    installed."""
    source = os.path.join(REPOSITORY, "python", "pullfile")
    shipped = {n for n in os.listdir(source) if not n.endswith(".pyc") and n != "__pycache__"}
    installed = set(os.listdir(os.path.join(site, "pullfile")))
    check(shipped <= installed, f"{how}: not installed: {sorted(shipped - installed)}")


def check_examples(result, how):
    check(set(result["points"]) == set(EXAMPLES), f"{how}: not every example was read")
    empty = [path for path, count in result["points"].items() if count == 0]
    check(not empty, f"{how}: no points read from {empty}")


def check_cmake_install(arguments):
    prefix = os.path.join(arguments.scratch, "cmake")
    command = [arguments.cmake, "--install", arguments.build, "--prefix", prefix]
    if arguments.config:
        command += ["--config", arguments.config]
    run(command)
    site = installed_package(prefix)
    check_every_file(site, "cmake install")
    result = probe(site, arguments.scratch)
    check(result["package"].startswith(site), f"package imported from {result['package']}")
    library = os.path.realpath(result["library"])
    check(library.startswith(os.path.realpath(prefix) + os.sep),
          f"cmake install: library loaded from {library}, not from {prefix}")
    check_examples(result, "cmake install")
    return os.path.dirname(library)


def check_pip_install(arguments, library_folder):
    if subprocess.run([sys.executable, "-m", "pip", "--version"],
                      capture_output=True).returncode != 0:
        print("pip install: skipped, this interpreter has no pip (python3-pip)")
        return
    source = os.path.join(arguments.scratch, "source")
    shutil.copytree(os.path.join(REPOSITORY, "python"), source,
                    ignore=shutil.ignore_patterns("__pycache__", "*.egg-info", "build"))
    prefix = os.path.join(arguments.scratch, "pip")
    run([sys.executable, "-m", "pip", "install", "--no-build-isolation", "--no-index",
         "--no-cache-dir", "--disable-pip-version-check", "--prefix", prefix, source])
    site = installed_package(prefix)
    check(not os.path.exists(os.path.join(site, "pullfile", "_installed.py")),
          "pip install: the package holds a cmake install location")
    check_every_file(site, "pip install")
    result = probe(site, arguments.scratch, {"LD_LIBRARY_PATH": library_folder})
    check(result["package"].startswith(site), f"package imported from {result['package']}")
    check_examples(result, "pip install")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--scratch", required=True)
    parser.add_argument("--cmake", default="cmake")
    parser.add_argument("--config", default="")
    arguments = parser.parse_args()
    shutil.rmtree(arguments.scratch, ignore_errors=True)
    os.makedirs(arguments.scratch)
    library_folder = check_cmake_install(arguments)
    check_pip_install(arguments, library_folder)
    print("installed packages import and read every example")


if __name__ == "__main__":
    main()
