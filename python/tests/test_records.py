"""The ctypes records against the public C header: the struct definitions
of include/pullfile/pullfile.h are parsed, and every field's name, order
and type must match; the sizes are the ones that hosts rely on."""

import ctypes
import re
import unittest

from support import header_text  # noqa: I001 (first: puts the package on the path)
from pullfile import _records as rec

BASE_TYPES = {"char": ctypes.c_char, "int16_t": ctypes.c_int16, "int32_t": ctypes.c_int32,
              "double": ctypes.c_double}


def describe(kind):
    """A ctypes type as a comparable tuple."""
    if issubclass(kind, ctypes.Array):
        return ("array", kind._length_, describe(kind._type_))
    if issubclass(kind, ctypes._Pointer):
        return ("pointer", describe(kind._type_))
    if issubclass(kind, ctypes.Structure):
        return ("struct", kind.__name__)
    return ("base", ctypes.sizeof(kind), kind._type_)


def describe_c(base, stars, dimensions, structs):
    if base in BASE_TYPES:
        kind = describe(BASE_TYPES[base])
    elif base in structs:
        kind = ("struct", base)
    else:
        raise AssertionError(f"unknown C type {base}")
    for _ in stars:
        kind = ("pointer", kind)
    for length in reversed(dimensions):
        kind = ("array", length, kind)
    return kind


def header_structs():
    """{struct name: [(field, description)]} from the header text."""
    text = header_text()
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    constants = {m[0]: int(m[1]) for m in re.findall(r"#define\s+(PULLFILE_\w+)\s+(\d+)", text)}
    bodies = re.findall(r"typedef struct (\w+) \{(.*?)\} (\w+);", text, flags=re.S)
    structs, names = {}, [b[0] for b in bodies]
    declaration = re.compile(r"^\s*(\w+)\s*(\**)\s*(\w+)((?:\[\w+\])*)\s*;\s*$")
    for name, body, alias in bodies:
        assert name == alias
        fields = []
        for line in body.strip().splitlines():
            match = declaration.match(line)
            assert match, f"{name}: cannot read {line!r}"
            base, stars, field, dims = match.groups()
            lengths = [int(constants.get(d, d)) for d in re.findall(r"\[(\w+)\]", dims)]
            fields.append((field, describe_c(base, stars, lengths, names)))
        structs[name] = fields
    return structs


class RecordsMatchHeader(unittest.TestCase):
    def test_every_record_of_the_header_is_declared_field_by_field(self):
        structs = header_structs()
        declared = {record.__name__: record for record in rec.RECORDS}
        self.assertEqual(set(structs), set(declared))
        for name, fields in structs.items():
            with self.subTest(record=name):
                ours = [(field, describe(kind)) for field, kind in declared[name]._fields_]
                self.assertEqual(ours, fields)

    def test_sizes_are_those_of_the_c_layout(self):
        sizes = [(rec.ParameterEntry, 30), (rec.ParameterCatalog, 3932),
                 (rec.MeasuredPoint, 1184), (rec.FixedPullData, 4104),
                 (rec.PowerSweepData, 123672), (rec.BiasSweepData, 64864),
                 (rec.ToneSweepData, 124448), (rec.SweepPlanData, 4368),
                 (rec.SweepPlanDataOld, 4320)]
        for record, size in sizes:
            with self.subTest(record=record.__name__):
                self.assertEqual(ctypes.sizeof(record), size)

    def test_capacities_match_the_header_constants(self):
        text = header_text()
        constants = dict(re.findall(r"#define\s+PULLFILE_(\w+)\s+(\d+)", text))
        for name in ("ERROR_TEXT_SIZE", "NAMED_PARAMETERS", "USER_PARAMETERS",
                     "GAMMA_HARMONICS", "SWEEP_POINTS", "BIAS_POINTS", "SWEEP_LEVELS",
                     "TUNERS", "PLAN_CURRENT", "PLAN_OLDER"):
            with self.subTest(constant=name):
                self.assertEqual(getattr(rec, name), int(constants[name]))


if __name__ == "__main__":
    unittest.main()
