"""Timings of the Python package on a generated campaign: the per-file cost
of pullfile.read against the library's own read, and read_many with 1, 2,
4 and 8 workers (processes and threads).

    PYTHONPATH=python PULLFILE_LIBRARY=build/default/libpullfile.so \\
        /usr/bin/python3 bench/python_many.py [--files 2000] [--folder DIR]

The per-file costs are the best of --repeat runs over 500 files; the runs of
read_many take 1, 2, 4 and 8 workers in turns (its worker processes already
started, as read_many keeps them between calls) and give medians.
"""

import os
import statistics
import sys
import tempfile
import time
from ctypes import byref, create_string_buffer

import pandas  # noqa: F401  (imported before timing: a one-off cost of its own)

import pullfile
from pullfile import _library, _records as rec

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
        seconds = campaign.best(lambda: [step(p) for p in sample], repeat)
        print(f"| {name} | {seconds / len(sample) * 1e6:.0f} |")


def read_many_rates(files, repeat):
    """Runs of 1, 2, 4 and 8 workers in turns, so that a change in the
    machine's load meets them alike; medians of the turns."""
    for pool in ("processes", "threads"):
        start = time.perf_counter()
        pullfile.read_many(files, workers=8, pool=pool, progress=False)  # starts the workers
        first = time.perf_counter() - start
        runs = {workers: [] for workers in (1, 2, 4, 8)}
        for _ in range(repeat):
            for workers in runs:
                start = time.perf_counter()
                pullfile.read_many(files, workers=workers, pool=pool, progress=False)
                runs[workers].append(time.perf_counter() - start)
        print(f"\n| {pool} | median s | best s | files/s (median) | speed-up (medians) |\n"
              "|--:|--:|--:|--:|--:|")
        one = statistics.median(runs[1])
        for workers, times in runs.items():
            median = statistics.median(times)
            print(f"| {workers} | {median:.3f} | {min(times):.3f} | {len(files) / median:.0f} | "
                  f"{one / median:.2f} |")
        print(f"\nFirst call with 8 workers ({pool}, starting them): {first:.3f} s, "
              f"{one / first:.2f} times faster than the median with 1.")


def main():
    arguments = campaign.bench_arguments(repeat=9)
    with tempfile.TemporaryDirectory() as scratch:
        files = campaign.bench_files(arguments, scratch)
        print(f"{len(files)} fixed load pull files of 25 positions, {os.cpu_count()} processors, "
              f"load average {os.getloadavg()[0]:.1f}\n")
        per_file_costs(files, arguments.repeat)
        read_many_rates(files, arguments.repeat)


if __name__ == "__main__":
    main()
