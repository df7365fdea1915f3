"""Files per second of pullfile.dask.read_campaign on a local cluster of
1, 2, 4 and 8 worker processes (one thread each, loopback only) over a
generated campaign, against read_many on the same files.

    PYTHONPATH=python PULLFILE_LIBRARY=build/default/libpullfile.so \\
        /usr/bin/python3 bench/python_dask.py [--files 2000] [--folder DIR]

A run is read_campaign(files, client) until every partition is read on
the workers, then the same with .compute() into one pandas frame, on a
cluster already started; each figure is the best of --repeat runs.
"""

import argparse
import logging
import os
import sys
import tempfile
import time

from distributed import Client, LocalCluster, wait

import pullfile
import pullfile.dask

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import campaign  # noqa: E402


def best(function, repeat):
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        function()
        times.append(time.perf_counter() - start)
    return min(times)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--files", type=int, default=2000)
    parser.add_argument("--folder")
    parser.add_argument("--repeat", type=int, default=3)
    arguments = parser.parse_args()
    with tempfile.TemporaryDirectory() as scratch:
        folder = arguments.folder or scratch
        pattern = os.path.join(folder, "**", "*.txt")
        if len(pullfile.many.expand_paths(pattern) if arguments.folder else []) \
                < arguments.files:
            campaign.write_campaign(folder, arguments.files)
        files = pullfile.many.expand_paths(pattern)[:arguments.files]
        expected = pullfile.read_many(files)
        print(f"{len(files)} fixed load pull files of 25 positions, {len(expected)} rows, "
              f"{os.cpu_count()} processors, load average {os.getloadavg()[0]:.1f}\n")
        print("| Workers | read on the workers, s | files/s | and gathered into one pandas "
              "frame, s | files/s |\n|--:|--:|--:|--:|--:|")
        for workers in (1, 2, 4, 8):
            with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                              host="127.0.0.1", dashboard_address=None,
                              silence_logs=logging.ERROR) as cluster, Client(cluster) as client:
                def read():
                    wait(pullfile.dask.read_campaign(files, client))

                def gather():
                    frame = pullfile.dask.read_campaign(files, client).compute()
                    assert len(frame) == len(expected)
                reading = best(read, arguments.repeat)
                gathering = best(gather, arguments.repeat)
            print(f"| {workers} | {reading:.2f} | {len(files) / reading:.0f} | "
                  f"{gathering:.2f} | {len(files) / gathering:.0f} |")


if __name__ == "__main__":
    main()
