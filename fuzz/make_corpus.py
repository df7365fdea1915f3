#!/usr/bin/env python3
"""Fills the seed corpora fuzz/corpus/<target>/.

Two kinds of seed:
  copy_*     every test fixture and example file, sorted to its reader by
             its title line (swept power files go to the sweep plan target
             too, which reads them as swept pulls);
  hostile_*  mutations of one well-formed file per target: truncated at
             every line, every number of the header at -1, 0, capacity + 1,
             32767 and beyond, separators removed, 70,000-character lines,
             NUL and high bytes, CR-only and LF-only line ends, huge wave
             data announcements and huge plans.
Seeds of the fixed pull target begin with one byte that selects the pull
kind (its value modulo 6).  This script never rewrites the other seeds:
corpus/<target>/finding_* are the inputs of fixed findings, and
corpus/<target>/fuzzed_* the small inputs that longer fuzz runs found to
reach new code (kept so that short runs start from there).

Usage: fuzz/make_corpus.py   (from anywhere; rewrites copy_* and hostile_*)
"""
import hashlib
import pathlib
import re

ROOT = pathlib.Path(__file__).resolve().parent.parent
CORPUS = ROOT / "fuzz" / "corpus"
FIXTURES = ROOT / "tests" / "fixtures"
BASES = FIXTURES / "robustness"

# Fixed pull title keywords, the harmonic ones first (a "2nd Harmonic Load
# Pull" title also contains "Load Pull").
PULL_KINDS = [(2, "2nd harmonic load pull"), (3, "3rd harmonic load pull"),
              (4, "2nd harmonic source pull"), (5, "3rd harmonic source pull"),
              (0, "source pull"), (1, "load pull")]

BASE_FILES = {
    "fixed_pull": [(1, "load_pull_lsna.txt"), (4, "source2_pull_lsna.txt")],
    "power_sweep": [(None, "swept_power_multi_lsna.txt"), (None, "swept_power_single.txt")],
    "bias_sweep": [(None, "bias_sweep_lsna.txt")],
    "tone_sweep": [(None, "tone_sweep_lsna.txt")],
    "sweep_plan": [(None, "sweep_plan_lsna.txt"), (None, "sweep_plan_older_lsna.txt"),
                   (None, "swept_power_multi.txt")],
}

# Capacities + 1: sweep levels (6), gamma harmonics (10), user parameters
# (25), bias points (51), sweep points (101), plan frequencies (401).
COUNTS = [b"-1", b"0", b"7", b"11", b"26", b"52", b"102", b"402", b"32767", b"99999999999"]


def targets_of(content):
    """The fuzz targets that read a file with this content, with the kind
    byte for the fixed pull target."""
    title = content.split(b"\n", 1)[0].decode("latin-1").lower()
    if "sweep plan data file" in title:
        return [("sweep_plan", None)]
    if "swept " in title:
        return [("power_sweep", None), ("sweep_plan", None)]
    if "power vs bias data file" in title:
        return [("bias_sweep", None)]
    if "power vs tone spacing data file" in title:
        return [("tone_sweep", None)]
    for kind, keyword in PULL_KINDS:
        if keyword in title:
            return [("fixed_pull", kind)]
    return []


def seed_bytes(content, kind):
    return content if kind is None else bytes([kind]) + content


def write_seed(target, prefix, content, kind):
    data = seed_bytes(content, kind)
    name = f"{prefix}_{hashlib.sha1(data).hexdigest()[:12]}"
    (CORPUS / target / name).write_bytes(data)


def copy_fixtures():
    for folder in (FIXTURES, ROOT / "examples"):
        for path in sorted(folder.rglob("*")):
            if not path.is_file() or path.suffix in (".py", ".md"):
                continue
            content = path.read_bytes()
            for target, kind in targets_of(content):
                write_seed(target, "copy", content, kind)


def numbers_replaced(line, value):
    return re.sub(rb"-?\d+(\.\d+)?", value, line)


def mutations(content):
    """Hostile variants of one well-formed file."""
    lines = content.split(b"\r\n")
    header = lines[:min(len(lines), 40)]
    # Lines that get a 70,000-character tail: the title, the column header,
    # the first data line, and a line just after the first wave heading.
    column = next((i for i, x in enumerate(header) if x.startswith(b"Freq ")), 1)
    wave = next((i for i, x in enumerate(lines) if x.startswith(b"LSNA data wave")), 2)
    long_lines = {0, column, column + 1, wave + 1}
    header = lines[:max(len(header), wave + 2)]
    yield b""
    for i in range(1, len(lines)):
        if i > len(header) and i % 5 != 0:
            continue
        yield b"\r\n".join(lines[:i]) + b"\r\n"           # truncated after line i
        yield b"\r\n".join(lines[:i]) + b"\r\n" + lines[i][: len(lines[i]) // 2]
    for i, line in enumerate(header):
        rest = lines[:i] + [None] + lines[i + 1:]
        def with_line(new):
            return b"\r\n".join(new if x is None else x for x in rest)
        if re.search(rb"\d", line):
            for value in COUNTS:
                yield with_line(numbers_replaced(line, value))
        stripped = re.sub(rb"[:=(<,]", b"", line)
        if stripped != line:
            yield with_line(stripped)                        # separators gone
        if i in long_lines:
            yield with_line(line + b" " + b"7.5 " * 17500)   # 70,000 characters
        yield with_line(b"\0" + line)
        yield with_line(line.replace(b" ", b"\xe2\xff", 2))
    yield content.replace(b"\r\n", b"\r")                    # CR-only line ends
    yield content.replace(b"\r\n", b"\n")
    yield content.replace(b"\r\n", b"\0")
    yield content.rstrip(b"\r\n")
    for huge in (b"32767", b"16384", b"-32768", b"2"):
        yield re.sub(rb"(pairs|harmonics|sidebands) = \d+", rb"\1 = " + huge, content)
    yield re.sub(rb"positions: \d+", b"positions: 32767", content)


def plan_mutations(content):
    """Huge plans: many frequencies, six levels of many steps."""
    text = content
    yield re.sub(rb"Number of frequencies = \d+", b"Number of frequencies = 32767", text)
    yield re.sub(rb"Number of sweeps = \d+", b"Number of sweeps = 6", text)
    sweeps = b"".join(b"Sweep %d <Pout> <dBm>\r\n" % j for j in range(6))
    table = b"".join(b"%d.000 99 99 99 99 99 99\r\n" % f for f in range(400))
    yield (b"Power sweep plan data file\r\n! huge\r\nDate/time: x\r\n"
           b"Number of frequencies = 400\r\nNumber of sweeps = 6\r\n" + sweeps +
           b"table\r\n" + table + b"none\r\n")
    yield (b"Power sweep plan data file\r\n! wide\r\nDate/time: x\r\n"
           b"Number of frequencies = 1\r\nNumber of sweeps = 6\r\n" + sweeps +
           b"table\r\n1.000 32767 32767 32767 32767 32767 32767\r\n")
    yield re.sub(rb"Frequencies, \d+", b"Frequencies, 32767", text)
    yield re.sub(rb"2\.140, \d+", b"2.140, 32767", text)
    yield re.sub(rb", 3\r\n", b", 32767\r\n", text)
    yield re.sub(rb"Number of sweeps: \d+", b"Number of sweeps: 32767", text)


def hostile_seeds():
    for target, bases in BASE_FILES.items():
        for kind, name in bases:
            content = (BASES / name).read_bytes()
            seen = set()
            variants = list(mutations(content))
            if target == "sweep_plan":
                variants += list(plan_mutations(content))
            for variant in variants:
                if variant in seen:
                    continue
                seen.add(variant)
                write_seed(target, "hostile", variant, kind)
        if target == "fixed_pull":
            # Kinds outside the six, and titles of every kind.
            for kind in range(6):
                write_seed(target, "hostile", b"Load Pull\r\n", kind)


def main():
    for target in BASE_FILES:
        folder = CORPUS / target
        folder.mkdir(parents=True, exist_ok=True)
        for old in folder.glob("copy_*"):
            old.unlink()
        for old in folder.glob("hostile_*"):
            old.unlink()
    copy_fixtures()
    hostile_seeds()
    for target in BASE_FILES:
        files = list((CORPUS / target).iterdir())
        size = sum(f.stat().st_size for f in files)
        print(f"{target}: {len(files)} seeds, {size // 1024} KB")


if __name__ == "__main__":
    main()
