"""Timings of the Python package on a generated campaign: the per-file cost
of pullfile.read against the library's own read, and read_many with 1, 2,
4 and 8 workers (processes and threads).

    PYTHONPATH=python PULLFILE_LIBRARY=build/default/libpullfile.so \\
        /usr/bin/python3 bench/python_many.py [--files 2000] [--folder DIR]

Each figure is the best of --repeat runs; a run of read_many includes
starting its workers.
"""

import argparse
import os
import sys
import tempfile
import time
from ctypes import byref, create_string_buffer

import pandas  # noqa: F401  (imported before timing: a one-off cost of its own)

import pullfile
from pullfile import _library, _records as rec, many

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import campaign  # noqa: E402


def library_read(path):
    """The library's read and release alone, through ctypes."""
    lib = _library.library()
    record = rec.FixedPullData()
    error = create_string_buffer(rec.ERROR_TEXT_SIZE)
    status = lib.ReadFixedPullFile(1, os.fsencode(path), byref(record), error)
    lib.FreeFixedPullData(byref(record))
    assert status == 0, error.value


def best(function, repeat):
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        function()
        times.append(time.perf_counter() - start)
    return min(times)


def per_file_costs(files, repeat):
    sample = files[:500]
    steps = [
        ("library read and release (ctypes call)", lambda p: library_read(p)),
        ("pullfile.detect_kind", pullfile.detect_kind),
        ("pullfile.read, kind given", lambda p: pullfile.read(p, "load-pull")),
        ("pullfile.read", pullfile.read),
        ("pullfile.read(...).to_frame()", lambda p: pullfile.read(p).to_frame()),
    ]
    print("| Step | us per file |\n|---|--:|")
    for name, step in steps:
        seconds = best(lambda: [step(p) for p in sample], repeat)
        print(f"| {name} | {seconds / len(sample) * 1e6:.0f} |")


def read_many_rates(files, repeat):
    print("\n| Pool | Workers | s | files/s | speed-up |\n|---|--:|--:|--:|--:|")
    for pool in ("processes", "threads"):
        one = None
        for workers in (1, 2, 4, 8):
            seconds = best(lambda: pullfile.read_many(files, workers=workers, pool=pool,
                                                      progress=False), repeat)
            one = one or seconds
            print(f"| {pool} | {workers} | {seconds:.3f} | {len(files) / seconds:.0f} | "
                  f"{one / seconds:.2f} |")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--files", type=int, default=2000)
    parser.add_argument("--folder")
    parser.add_argument("--repeat", type=int, default=5)
    arguments = parser.parse_args()
    with tempfile.TemporaryDirectory() as scratch:
        folder = arguments.folder or scratch
        files = many.expand_paths(os.path.join(folder, "**", "*.txt")) if arguments.folder \
            else []
        if len(files) < arguments.files:
            files = campaign.write_campaign(folder, arguments.files)
        files = files[:arguments.files]
        print(f"{len(files)} fixed load pull files of 25 positions, {os.cpu_count()} processors\n")
        per_file_costs(files, arguments.repeat)
        read_many_rates(files, arguments.repeat)


if __name__ == "__main__":
    main()
