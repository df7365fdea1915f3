"""The package's catalog of named quantities is the library's: every name
and unit a read's catalog carries, entry by entry, as the package spells
it (the entries the column header mapping leaves alone stay empty)."""

import ctypes
import os
import unittest

import support  # noqa: F401,I001 (first: puts the package on the path)

from pullfile import _catalog, _library
from pullfile import _records as rec

FIXTURES = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "fixtures")


def spelled(raw):
    """A catalog field as the package spells it: byte 0xE2 is capital Gamma."""
    return raw.decode("cp437").replace("\u0393", _catalog.GAMMA)


class CatalogFromTheLibrary(unittest.TestCase):
    def test_names_and_units_of_every_entry(self):
        record = rec.FixedPullData()
        error = ctypes.create_string_buffer(4352)
        path = os.path.join(FIXTURES, "fixed_pull", "load_pull.txt").encode()
        self.assertEqual(_library.library().ReadFixedPullFile(1, path, ctypes.byref(record),
                                                              error), 0, error.value)
        try:
            entries = record.catalog.entries
            self.assertEqual(len(entries), len(_catalog.NAMES))
            compared = 0
            for index, entry in enumerate(entries):
                if not entry.name:
                    continue
                compared += 1
                self.assertEqual(spelled(entry.name), _catalog.NAMES[index], index)
                self.assertEqual(spelled(entry.unit), _catalog.UNITS[index], index)
            self.assertGreater(compared, 70)
        finally:
            _library.library().FreeFixedPullData(ctypes.byref(record))


if __name__ == "__main__":
    unittest.main()
