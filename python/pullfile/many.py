"""Reading the many files of a characterisation campaign into one table.

read_many reads the files in chunks on a pool of worker processes (or
threads), each chunk giving plain numpy columns, and builds one pandas
DataFrame at the end: a "file" column, the file's header fields, then
its points' columns (as to_frame gives them).  Processes are the default:
the library releases the interpreter lock while it reads, but turning a
small file's record into arrays is Python work that holds it, so threads
gain little (docs/performance.md has the figures).
"""

import collections
import concurrent.futures
import concurrent.futures.process
import glob
import math
import multiprocessing
import os
import sys
import time
import warnings

import numpy as np

from . import frames
from ._read import PullfileError, detect_kind, read

Failure = collections.namedtuple("Failure", "path message")

# Chunks per worker: enough for an even load and a moving progress bar,
# few enough that each chunk's round trip stays small against its work.
_CHUNKS_PER_WORKER = 4
_MAX_CHUNK = 64
# A progress bar only when more than this much work is still ahead.
_PROGRESS_AHEAD_SECONDS = 1.0


class ReadManyError(PullfileError):
    """Files of a read_many call could not be read; failures lists each
    one's path and message."""

    def __init__(self, failures):
        lines = [f"{f.path}: {f.message}" for f in failures]
        super().__init__(f"{len(failures)} of the files could not be read:\n" + "\n".join(lines))
        self.failures = failures


class Part:
    """The rows of some files as columns: numpy arrays, or Text."""

    def __init__(self):
        self.rows, self.columns, self.units, self.failures = 0, {}, {}, []
        self.warnings = []


class Text:
    """A text column as codes into its categories, -1 where it has none: a
    file's path, kind or label repeats over all its rows."""

    def __init__(self, codes, categories):
        self.codes, self.categories = codes, categories

    def values(self):
        return np.array(self.categories + [None], dtype=object)[self.codes]


class PerFile:
    """A column of one value per file, over each file's count of rows: a
    file's header fields, sent between processes without the repeats."""

    def __init__(self, values, counts):
        self.values, self.counts = values, counts

    def array(self):
        return np.repeat(self.values, self.counts)


_MISSING = object()


def read_chunk(paths, kind=None, linear=False, keep_warnings=True):
    """Reads the files into one Part; a file that cannot be read becomes a
    Failure with its path and message.  With keep_warnings, the warnings of
    the reads (PullfileWarning: a part of a file left out) are kept in the
    part, for the calling process to give again."""
    part, tables, counts = Part(), [], []
    for path in paths:
        try:
            data = _read_keeping_warnings(path, kind, linear, part.warnings) \
                if keep_warnings else read(path, kind, linear)
        except Exception as error:  # every failure is reported, none ends the others
            part.failures.append(Failure(os.fspath(path), _message(error)))
            continue
        tables.append(_file_table(data))
        counts.append(len(data))
        for name, unit in _units(data).items():
            part.units.setdefault(name, unit)
    part.columns, part.rows = _stack(tables, counts), sum(counts)
    return part


def _read_keeping_warnings(path, kind, linear, kept):
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        data = read(path, kind, linear)
    kept += [(w.category, str(w.message)) for w in caught]
    return data


def _file_table(data):
    """One file's columns: its path and header fields as single values,
    then the arrays of its points (which win over a header field of the
    same name)."""
    points = dict(_point_columns(data))
    table = {"file": data.path}
    table.update((name, value) for name, value in frames.header_fields(data).items()
                 if name != "path" and name not in points)
    table.update(points)
    return table


def _point_columns(data):
    placing = frames.placing_columns(data)
    for name, values, _ in placing:
        yield name, values
    placed = {name for name, _, _ in placing}
    for name, values in data.quantities.items():
        yield (name if name not in placed else f"{name} (quantity)"), values


def _units(data):
    units = {name: unit for name, _, unit in frames.placing_columns(data)}
    units.update(data.units)
    return units


def _stack(tables, counts):
    """One column per name over the rows of the tables (dicts of columns,
    single values or arrays), in the order the names first come; the rows
    of a table that lacks a column hold nothing there."""
    names = dict.fromkeys(name for table in tables for name in table)
    return {name: _join([table.get(name, _MISSING) for table in tables], counts)
            for name in names}


def _join(pieces, counts):
    present = [p for p in pieces if p is not _MISSING]
    if all(isinstance(p, (str, Text)) for p in present):
        return _join_text(pieces, counts)
    if len(present) == len(pieces) and all(np.isscalar(p) for p in pieces):
        return PerFile(np.array(pieces), np.array(counts, dtype=np.int64))
    if len(present) == len(pieces) and all(isinstance(p, PerFile) for p in pieces):
        return PerFile(np.concatenate([p.values for p in pieces]),
                       np.concatenate([p.counts for p in pieces]))
    like = next((p for p in present if isinstance(p, np.ndarray)), present[0])
    like = like.values if isinstance(like, PerFile) else like
    arrays = []
    for piece, count in zip(pieces, counts):
        if piece is _MISSING or piece is None:
            arrays.append(_missing(like, count))
        elif isinstance(piece, Text):
            arrays.append(piece.values())
        elif isinstance(piece, PerFile):
            arrays.append(piece.array())
        elif isinstance(piece, np.ndarray):
            arrays.append(piece)
        else:
            arrays.append(np.full(count, piece))
    return _concatenate(arrays)


def _join_text(pieces, counts):
    categories = {}
    codes = []
    for piece, count in zip(pieces, counts):
        if isinstance(piece, Text):
            mapping = np.array([categories.setdefault(c, len(categories))
                                for c in piece.categories] + [-1], dtype=np.int32)
            codes.append(mapping[piece.codes])
        else:
            code = -1 if piece is _MISSING else categories.setdefault(piece, len(categories))
            codes.append(np.full(count, code, dtype=np.int32))
    return Text(np.concatenate(codes) if codes else np.empty(0, np.int32), list(categories))


def _missing(like, count):
    """count cells of nothing, in a type that joins like's."""
    like = np.asarray(like)
    if like.dtype.kind == "c":
        return np.full(count, complex(np.nan, np.nan))
    if like.dtype.kind in "iufb":
        return np.full(count, np.nan)
    return np.full(count, None, dtype=object)


def _concatenate(arrays):
    if not arrays:
        return np.empty(0)
    if any(a.dtype == object for a in arrays):
        arrays = [a.astype(object) for a in arrays]
    return np.concatenate(arrays)


def _message(error):
    if isinstance(error, PullfileError):
        return error.message
    return f"{type(error).__name__}: {error}"


def expand_paths(paths):
    """The files named: a glob pattern, a folder (every file below it whose
    title names a kind), a path, or a list of any of these."""
    if isinstance(paths, (str, os.PathLike)):
        paths = [paths]
    files = []
    for item in paths:
        item = os.fspath(item)
        if glob.has_magic(item):
            found = sorted(glob.glob(item, recursive=True))
            if not found:
                raise FileNotFoundError(f"no file matches {item}")
            files += [f for f in found if os.path.isfile(f)]
        elif os.path.isdir(item):
            files += _data_files_below(item)
        else:
            files.append(item)
    return files


def _data_files_below(folder):
    files = []
    for top, folders, names in os.walk(folder):
        folders.sort()
        for name in sorted(names):
            path = os.path.join(top, name)
            try:
                detect_kind(path)
            except PullfileError:
                continue  # not a data file of any kind
            files.append(path)
    return files


def default_workers():
    try:
        return len(os.sched_getaffinity(0))
    except AttributeError:
        return os.cpu_count() or 1


def _chunks(files, workers):
    size = max(1, min(_MAX_CHUNK, math.ceil(len(files) / (workers * _CHUNKS_PER_WORKER))))
    return [files[k:k + size] for k in range(0, len(files), size)]


# Worker processes kept for the next call: starting them costs about as
# much as reading a thousand small files.
_processes = {}
_KEPT_POOLS = 3
# Fewer files than this per worker are not worth a process of their own.
_FILES_PER_WORKER = 16


def _executor(pool, workers):
    """A pool of workers: threads made for the call, or processes kept
    between calls (one pool per number of workers asked for)."""
    if pool == "threads":
        return concurrent.futures.ThreadPoolExecutor(max_workers=workers), True
    if pool != "processes":
        raise ValueError(f"pool must be 'processes' or 'threads', not {pool!r}")
    key = (os.getpid(), workers)
    if key not in _processes:
        if any(pid != key[0] for pid, _ in _processes):
            _processes.clear()  # a forked child: the pools are its parent's
        while len(_processes) >= _KEPT_POOLS:
            _processes.pop(next(iter(_processes))).shutdown(wait=False, cancel_futures=True)
        # Forked workers start at once with the package (and the library)
        # already loaded; elsewhere the platform's default start.
        context = None
        if sys.platform.startswith("linux"):
            context = multiprocessing.get_context("fork")
        _processes[key] = concurrent.futures.ProcessPoolExecutor(max_workers=workers,
                                                                 mp_context=context)
    return _processes[key], False


def shutdown():
    """Ends the worker processes that read_many keeps."""
    for key, executor in list(_processes.items()):
        del _processes[key]
        if key[0] == os.getpid():
            executor.shutdown(wait=False, cancel_futures=True)


class _Progress:
    """A tqdm bar on standard error, opened once the work still ahead is
    estimated at more than a second: progress None means only when
    standard error is a terminal, True always, False never."""

    def __init__(self, setting, total, clock=time.monotonic):
        if setting is None:
            setting = sys.stderr.isatty()
        self.enabled, self.total, self.done = bool(setting), total, 0
        self.clock = clock
        self.start, self.bar = clock(), None

    def update(self, count):
        self.done += count
        if self.bar is not None:
            self.bar.update(count)
            return
        if not self.enabled or self.done >= self.total:
            return
        elapsed = self.clock() - self.start
        if elapsed * (self.total - self.done) / self.done > _PROGRESS_AHEAD_SECONDS:
            from tqdm import tqdm
            self.bar = tqdm(total=self.total, initial=self.done, unit="file", file=sys.stderr,
                            desc="reading")

    def close(self):
        if self.bar is not None:
            self.bar.close()


def _read_parts(chunks, kind, linear, workers, pool, progress):
    if workers <= 1 or len(chunks) <= 1:
        for chunk in chunks:
            part = read_chunk(chunk, kind, linear)
            progress.update(len(chunk))
            yield part
        return
    executor, own = _executor(pool, min(workers, len(chunks)))
    futures = {}
    try:
        # Warnings are kept by worker processes, whose standard error is not
        # the caller's; threads warn as they go (catching them is not
        # thread-safe).
        futures = {executor.submit(read_chunk, chunk, kind, linear, pool == "processes"): k
                   for k, chunk in enumerate(chunks)}
        parts = [None] * len(chunks)
        for future in concurrent.futures.as_completed(futures):
            parts[futures[future]] = future.result()
            progress.update(len(chunks[futures[future]]))
    except concurrent.futures.process.BrokenProcessPool:
        shutdown()
        raise
    finally:
        for future in futures:
            future.cancel()
        if own:
            executor.shutdown(wait=False)
    yield from parts


def frame_of(parts, categories=True):
    """One DataFrame of the parts' rows, in their order: "file", the header
    fields, then the point columns; units in attrs["units"].  Text that
    repeats over a file's rows (its path, kind, label ...) is a
    categorical column (with categories False, plain objects)."""
    import pandas as pd

    stacked = _stack([p.columns for p in parts], [p.rows for p in parts])
    columns = {}
    for name, column in stacked.items():
        if isinstance(column, Text):
            column = pd.Categorical.from_codes(column.codes, column.categories) \
                if categories else column.values()
        elif isinstance(column, PerFile):
            column = column.array()
        columns[name] = column
    # The arrays are the frame's own: no copy into consolidated blocks.
    frame = pd.DataFrame(columns, copy=False)
    units = {}
    for part in parts:
        for name, unit in part.units.items():
            units.setdefault(name, unit)
    frame.attrs["units"] = units
    return frame


def read_many(paths, kind=None, workers=None, progress=None, errors="raise", linear=False,
              pool="processes"):
    """Reads many files into one pandas DataFrame.

    paths: a glob pattern ("campaign/**/*.txt"), a folder (every file below
    it whose title names a kind), a list of paths, or a mix.  kind and
    linear: as for pullfile.read, the same for every file.  workers: worker
    processes (threads with pool="threads"); None for one per processor, 1
    to read in this process.  progress: a tqdm bar on standard error, by
    default only when it is a terminal and more than a second of work is
    ahead.

    Returns the frame: one row per point, a "file" column, each file's
    header fields as columns, then the point columns of to_frame; units in
    frame.attrs["units"].  A file that cannot be read is never skipped in
    silence: errors="raise" (the default) reads every other file and then
    raises ReadManyError listing each failure's path and message;
    errors="collect" returns (frame, failures), a list of Failure(path,
    message).
    """
    if errors not in ("raise", "collect"):
        raise ValueError(f"errors must be 'raise' or 'collect', not {errors!r}")
    files = expand_paths(paths)
    workers = default_workers() if workers is None else max(int(workers), 1)
    workers = max(1, min(workers, math.ceil(len(files) / _FILES_PER_WORKER)))
    chunks = _chunks(files, workers)
    bar = _Progress(progress, len(files))
    try:
        parts = list(_read_parts(chunks, kind, linear, workers, pool, bar))
    finally:
        bar.close()
    for part in parts:
        for category, message in part.warnings:
            warnings.warn(category(message), stacklevel=2)
    frame = frame_of(parts)
    failures = [f for p in parts for f in p.failures]
    if errors == "collect":
        return frame, failures
    if failures:
        raise ReadManyError(failures)
    return frame
