"""The package's catalog of named quantities is the library's: every name
and unit a read's catalog carries, entry by entry, as the package spells
it (the entries the column header mapping leaves alone stay empty), and
every entry of the library's table, docs/catalog.tsv, with whether a
record keeps it linear."""

import ctypes
import os
import unittest

import support  # noqa: F401,I001 (first: puts the package on the path)

from pullfile import _catalog, _library
from pullfile import _records as rec

FIXTURES = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "fixtures")
TABLE = os.path.join(os.path.dirname(__file__), "..", "..", "docs", "catalog.tsv")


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


class CatalogAsTheLibrarysTable(unittest.TestCase):
    def test_every_entry_with_its_name_unit_and_linear_storage(self):
        with open(TABLE, encoding="utf-8", newline="") as table:
            lines = table.read().split("\n")
        self.assertEqual(lines[0].split("\t"),
                         ["index", "name", "unit", "token", "alternate_token", "stored_linear"])
        rows = [line.split("\t") for line in lines[1:] if line]
        self.assertEqual([int(row[0]) for row in rows], list(range(len(_catalog.NAMES))))
        for index, name, unit, _token, _alternate, linear in rows:
            index = int(index)
            self.assertEqual(name, _catalog.NAMES[index], index)
            self.assertEqual(unit, _catalog.UNITS[index], index)
            self.assertEqual(linear == "1", index in _catalog.LINEAR_STORED, index)


if __name__ == "__main__":
    unittest.main()
