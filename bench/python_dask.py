"""Files per second of pullfile.dask.read_campaign on a local cluster of
1, 2, 4 and 8 worker processes (one thread each, loopback only) over a
generated campaign, against read_many on the same files.

    PYTHONPATH=python PULLFILE_LIBRARY=build/default/libpullfile.so \\
        /usr/bin/python3 bench/python_dask.py [--files 2000] [--folder DIR]

A run is read_campaign(files, client) until every partition is read on
the workers, then the same with .compute() into one pandas frame, on a
cluster already started; each figure is the best of --repeat runs.
"""

import logging
import os
import sys
import tempfile

from distributed import Client, LocalCluster, wait

import pullfile
import pullfile.dask

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import campaign  # noqa: E402


def main():
    arguments = campaign.bench_arguments(repeat=3)
    with tempfile.TemporaryDirectory() as scratch:
        files = campaign.bench_files(arguments, scratch)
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
                reading = campaign.best(read, arguments.repeat)
                gathering = campaign.best(gather, arguments.repeat)
            print(f"| {workers} | {reading:.2f} | {len(files) / reading:.0f} | "
                  f"{gathering:.2f} | {len(files) / gathering:.0f} |")


if __name__ == "__main__":
    main()
