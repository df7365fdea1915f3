"""Writes a characterisation campaign of small fixed load pull files, as a
bench leaves them: one folder per device, one file per frequency and bias
point, each with a ring of load tuner positions around an optimum (CR LF
line ends, deterministic).  For read_many and Dask runs.

    /usr/bin/python3 bench/campaign.py OUT_DIR [--files N] [--positions P]

Every --every-th file (0: none) is left without its data lines, so that a
campaign also holds files that cannot be read.
"""

import argparse
import math
import os
import time

COLUMNS = ("Gamma_ld_re Gamma_ld_im Freq Pin_avail_dBm Pin_deliv_dBm Pout_dBm Gt_dB Gp_dB "
           "Vout_v Iout_mA Vin_v Iin_mA Eff_% Tcase")


def positions(count, centre):
    """Load gammas on two rings around the optimum."""
    points = [centre]
    for k in range(count - 1):
        radius = 0.15 if k % 2 == 0 else 0.3
        angle = 2 * math.pi * k / max(count - 1, 1)
        points.append(complex(centre.real + radius * math.cos(angle),
                              centre.imag + radius * math.sin(angle)))
    return points


def file_text(device, frequency, bias, count, broken):
    optimum = complex(-0.6 + 0.01 * device, 0.13 - 0.02 * bias)
    vout, iout = 28.0 + 2 * bias, 150.0
    lines = [
        "Load Pull data file",
        f"! DUT-{device:03d} GaN HEMT 10 W, load pull at {frequency:.2f} GHz, bias {bias}",
        f"Bias: mode 1 Vout={vout:.1f} Iout={iout:.1f} Vin=-2.80 Iin=0.10",
        "Date/time: 05/14/2024 10:42:17",
        f"Frequency {frequency:.4f} GHz",
        "User params = 1",
        "User names: Tcase",
        "User units: degC",
        f"positions: {count}",
        "Gamma_dut Source (0.5800 0.1200) Load (0.0000 0.0000)",
        COLUMNS,
    ]
    if broken:
        return "\r\n".join(lines[:9] + ["positions are missing"]) + "\r\n"
    for gamma in positions(count, optimum):
        loss = 12.0 * abs(gamma - optimum) ** 2
        pout = 40.6 - loss - 0.2 * (frequency - 2.0)
        gain = pout - 27.5
        current = 673.9 * 10 ** (-loss / 20)
        efficiency = 100 * 10 ** (pout / 10) / 1000 / (vout * current / 1000)
        lines.append(f"{gamma.real:.4f} {gamma.imag:.4f} {frequency:.4f} 27.50 27.30 "
                     f"{pout:.2f} {gain:.2f} {gain + 0.2:.2f} {vout:.2f} {current:.1f} "
                     f"-2.80 0.10 {efficiency:.2f} {46 + loss:.1f}")
    return "\r\n".join(lines) + "\r\n"


def write_campaign(folder, files, count=25, every=0):
    """Writes the files and returns their paths: devices of 20 files each
    (5 frequencies x 4 bias points)."""
    paths = []
    for n in range(files):
        device, rest = divmod(n, 20)
        frequency, bias = 1.8 + 0.1 * (rest // 4), rest % 4
        directory = os.path.join(folder, f"device_{device:03d}")
        os.makedirs(directory, exist_ok=True)
        path = os.path.join(directory, f"load_pull_{frequency:.2f}GHz_bias{bias}.txt")
        broken = every > 0 and n % every == every - 1
        with open(path, "wb") as stream:
            stream.write(file_text(device, frequency, bias, count, broken).encode("ascii"))
        paths.append(path)
    return paths


def bench_arguments(repeat):
    """--files, --folder and --repeat of the Python benchmarks."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--files", type=int, default=2000)
    parser.add_argument("--folder")
    parser.add_argument("--repeat", type=int, default=repeat)
    return parser.parse_args()


def bench_files(arguments, scratch):
    """The first --files campaign files of --folder, written there (or in
    scratch, without --folder) when it holds fewer."""
    import pullfile.many

    folder = arguments.folder or scratch
    files = pullfile.many.expand_paths(os.path.join(folder, "**", "*.txt")) \
        if arguments.folder else []
    if len(files) < arguments.files:
        files = write_campaign(folder, arguments.files)
    return files[:arguments.files]


def best(function, repeat):
    """The shortest of repeat runs of function, in seconds."""
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        function()
        times.append(time.perf_counter() - start)
    return min(times)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder")
    parser.add_argument("--files", type=int, default=2000)
    parser.add_argument("--positions", type=int, default=25)
    parser.add_argument("--every", type=int, default=0,
                        help="leave every N-th file unreadable (0: none)")
    arguments = parser.parse_args()
    paths = write_campaign(arguments.folder, arguments.files, arguments.positions,
                           arguments.every)
    print(f"{len(paths)} files in {arguments.folder}")


if __name__ == "__main__":
    main()
