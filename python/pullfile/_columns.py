"""The points of a record as numpy columns, taken from their memory at once.

A record's points lie in one C array of MeasuredPoint (the readers that
walk a tree gather them into one).  Viewing those bytes through a numpy
structured type with the fields' own offsets gives every point's value of a
field as one array, instead of a Python call per point and field, which
used to cost several times the library's own read of a small file.
"""

import ctypes

import numpy as np

from . import _catalog as cat
from . import _records as rec


def _format(ctype):
    """numpy format of a ctypes field type: doubles, shorts, their arrays,
    complex values as pairs of doubles."""
    shape = []
    while issubclass(ctype, ctypes.Array):
        shape.append(ctype._length_)
        ctype = ctype._type_
    if ctype is rec.Complex:
        shape.append(2)
        ctype = ctypes.c_double
    base = {ctypes.c_double: "=f8", ctypes.c_int16: "=i2"}[ctype]
    return (base, tuple(shape)) if shape else base


def _point_type():
    names, formats, offsets = [], [], []
    for name, ctype in rec.MeasuredPoint._fields_:
        if name in ("lsna", "reserved2"):
            continue
        names.append(name)
        formats.append(_format(ctype))
        offsets.append(getattr(rec.MeasuredPoint, name).offset)
    lsna = rec.MeasuredPoint.lsna.offset
    names += ["lsnaPairCount", "lsnaWaves"]
    formats += ["=i2", np.uintp]
    offsets += [lsna + rec.LsnaData.pairCount.offset, lsna + rec.LsnaData.waves.offset]
    return np.dtype({"names": names, "formats": formats, "offsets": offsets,
                     "itemsize": ctypes.sizeof(rec.MeasuredPoint)})


POINT = _point_type()


def point_array(pointer, count):
    """A ctypes array over count points that pointer points to (no copy)."""
    if count <= 0 or not pointer:
        return (rec.MeasuredPoint * 0)()
    return (rec.MeasuredPoint * count).from_address(ctypes.addressof(pointer.contents))


def point_table(points):
    """A structured numpy copy of the points: a ctypes array of
    MeasuredPoint, or a list of them."""
    if not isinstance(points, ctypes.Array):
        points = (rec.MeasuredPoint * len(points))(*points)
    size = ctypes.sizeof(points)
    raw = (ctypes.c_char * size).from_address(ctypes.addressof(points)) if size else b""
    # One copy of the bytes, then the structured view: a structured copy
    # would go field by field.
    return np.frombuffer(raw, dtype=np.uint8).copy().view(POINT)


_PRESENT = np.dtype({"names": ["present"], "formats": ["=i2"],
                     "offsets": [rec.ParameterEntry.present.offset],
                     "itemsize": ctypes.sizeof(rec.ParameterEntry)})


# The named entries that have a place in a point, the complex gammas left
# out (a file gives the ones its points fill).
SCALAR_PLACES = np.array([cat.GETTERS[i] is not None and not 78 <= i < 98
                          for i in range(len(cat.NAMES))])


def present(catalog):
    """Whether each named entry of a catalog is present, as a bool array."""
    entries = catalog.entries
    raw = (ctypes.c_char * ctypes.sizeof(entries)).from_address(ctypes.addressof(entries))
    return np.frombuffer(raw, dtype=_PRESENT)["present"] > 0


def _magnitude(pairs):
    return np.hypot(pairs[..., 0], pairs[..., 1])


def _angle(pairs):
    return np.arctan2(pairs[..., 1], pairs[..., 0]) * cat.DEGREES_PER_RADIAN


def _complex(pairs):
    return pairs[..., 0] + 1j * pairs[..., 1]


def quantity(table, index):
    """The values of catalog entry index for every point of the table (the
    same as _catalog.GETTERS[index] point by point)."""
    if index in cat._SCALAR_FIELDS:
        return table[cat._SCALAR_FIELDS[index]].copy()
    if index == cat.GAMMA_IN_MAG:
        return _magnitude(table["gammaIn"])
    if index == cat.GAMMA_IN_PHA:
        return _angle(table["gammaIn"])
    if 54 <= index < 78:
        array = ("vqSupply", "iqSupply", "vSupply", "iSupply")[(index - 54) // 6]
        return table[array][:, (index - 54) % 6].copy()
    if cat.SOURCE_GAMMA <= index < cat.LOAD_GAMMA + 10:
        array = "sourceGamma" if index < cat.LOAD_GAMMA else "loadGamma"
        return _complex(table[array][:, (index - cat.SOURCE_GAMMA) % 10])
    if 98 <= index <= 105:
        array = "sourceGamma" if index < 102 else "loadGamma"
        pairs = table[array][:, 1 + ((index - 98) % 4) // 2]
        return _magnitude(pairs) if index % 2 == 0 else _angle(pairs)
    raise ValueError(f"catalog entry {index} has no place in a point")
