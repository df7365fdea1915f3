"""read_many: every file's rows as pullfile.read gives them, the same with
processes, threads or none, failures reported with path and message, and
the progress bar's rule."""

import io
import os
import shutil
import sys
import tempfile
import unittest
import warnings
from unittest import mock

import support  # noqa: F401,I001 (first: puts the package on the path)
import numpy as np

import pullfile
from pullfile import many
from support import EXAMPLES, REPOSITORY, example, example_files

sys.path.insert(0, os.path.join(REPOSITORY, "bench"))
import campaign  # noqa: E402


def same(a, b):
    a, b = np.asarray(a), np.asarray(b)
    if a.dtype == object or b.dtype == object:
        return list(a) == list(b)
    return np.array_equal(a, b, equal_nan=True)


class Campaign(unittest.TestCase):
    """A small generated campaign, with every fifth file unreadable, beside
    the examples."""

    @classmethod
    def setUpClass(cls):
        # Workers even for these few files, which read_many would read alone.
        cls.few_files = mock.patch.object(many, "_FILES_PER_WORKER", 1)
        cls.few_files.start()
        cls.folder = tempfile.mkdtemp()
        cls.files = campaign.write_campaign(os.path.join(cls.folder, "campaign"), 40, every=5)
        cls.broken = cls.files[4::5]
        cls.good = [f for f in cls.files if f not in cls.broken]

    @classmethod
    def tearDownClass(cls):
        cls.few_files.stop()
        shutil.rmtree(cls.folder)
        many.shutdown()

    def check_rows(self, frame, paths):
        """The rows of each file are its pullfile.read values, its header
        fields repeated."""
        self.assertEqual(list(dict.fromkeys(frame["file"])), paths)
        for path in paths:
            data = pullfile.read(path)
            rows = frame[frame["file"] == path]
            self.assertEqual(len(rows), len(data), path)
            for name in data.names:
                self.assertTrue(same(rows[name], data[name]), f"{path} {name}")
            for name, value in pullfile.frames.header_fields(data).items():
                if name != "path" and name in rows and name not in data.quantities:
                    if not isinstance(data, (pullfile.SweepPlan, pullfile.OlderSweepPlan)) \
                            or name != "frequency":
                        self.assertTrue((rows[name] == value).all(), f"{path} {name}")

    def test_every_file_of_every_kind_as_read_alone(self):
        paths = example_files() + self.good[:6]
        frame = pullfile.read_many(paths, workers=2)
        self.check_rows(frame, paths)
        self.assertEqual(frame.attrs["units"]["Pout"], "dBm")
        # The plan holds no source coefficient: its rows leave that column empty.
        self.assertTrue(frame.loc[frame["file"] == example("sweep_plan.txt"), "ΓSrc"].isna().all())

    def test_processes_threads_and_none_give_the_same_frame(self):
        one = pullfile.read_many(self.good, workers=1)
        for pool in ("processes", "threads"):
            with self.subTest(pool=pool):
                self.assertTrue(pullfile.read_many(self.good, workers=3, pool=pool).equals(one))

    def test_failures_are_reported_with_path_and_message(self):
        missing = os.path.join(self.folder, "no such file.txt")
        paths = self.files + [missing]
        expected = {}
        for path in self.broken + [missing]:
            with self.assertRaises(pullfile.PullfileError) as caught:
                pullfile.read(path)
            expected[path] = caught.exception.message
        frame, failures = pullfile.read_many(paths, workers=2, errors="collect")
        self.assertEqual({f.path: f.message for f in failures}, expected)
        self.check_rows(frame, self.good)
        with self.assertRaises(pullfile.ReadManyError) as caught:
            pullfile.read_many(paths, workers=2)
        self.assertEqual(len(caught.exception.failures), len(expected))
        for path, message in expected.items():
            self.assertIn(f"{path}: {message}", str(caught.exception))

    def test_the_reads_warnings_reach_the_caller(self):
        expected = []
        for path in example_files():
            with warnings.catch_warnings(record=True) as caught:
                warnings.simplefilter("always")
                pullfile.read(path)
            expected += [str(w.message) for w in caught]
        self.assertTrue(expected, "no example warns any more: choose another file")
        for workers in (1, 2):
            with self.subTest(workers=workers), warnings.catch_warnings(record=True) as caught:
                warnings.simplefilter("always")
                pullfile.read_many(example_files(), workers=workers)
                self.assertEqual(sorted(str(w.message) for w in caught
                                        if w.category is pullfile.PullfileWarning),
                                 sorted(expected))

    def test_globs_and_folders(self):
        pattern = os.path.join(self.folder, "campaign", "**", "*.txt")
        self.assertEqual(many.expand_paths(pattern), sorted(self.files))
        with self.assertRaises(FileNotFoundError):
            many.expand_paths(os.path.join(self.folder, "*.none"))
        # A folder gives the files below it whose title names a kind.
        mixed = os.path.join(self.folder, "mixed")
        shutil.copytree(EXAMPLES, os.path.join(mixed, "examples"))
        with open(os.path.join(mixed, "notes.txt"), "w") as stream:
            stream.write("not a data file\n")
        self.assertEqual(many.expand_paths(mixed),
                         [os.path.join(mixed, "examples", os.path.basename(p))
                          for p in example_files()])


class Progress(unittest.TestCase):
    def bar_after(self, setting, total, done, elapsed, terminal=True):
        stderr = io.StringIO()
        stderr.isatty = lambda: terminal
        clock = iter([0.0, elapsed]).__next__
        with mock.patch.object(sys, "stderr", stderr):
            progress = many._Progress(setting, total, clock)
            progress.update(done)
            shown = progress.bar is not None
            progress.close()
        return shown

    def test_a_bar_only_on_a_terminal_with_more_than_a_second_ahead(self):
        cases = [
            # setting, files, done, seconds so far, terminal, bar
            (None, 1000, 100, 0.2, True, True),      # 1.8 s ahead
            (None, 1000, 500, 0.2, True, False),     # 0.2 s ahead
            (None, 1000, 100, 0.2, False, False),    # not a terminal
            (True, 1000, 100, 0.2, False, True),     # asked for
            (False, 1000, 100, 0.2, True, False),    # refused
            (None, 1000, 1000, 5.0, True, False),    # nothing ahead
        ]
        for setting, total, done, elapsed, terminal, shown in cases:
            with self.subTest(setting=setting, done=done, terminal=terminal):
                self.assertEqual(self.bar_after(setting, total, done, elapsed, terminal), shown)


if __name__ == "__main__":
    unittest.main()
