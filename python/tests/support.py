"""Shared helpers of the package tests: paths, and a temporary data file."""

import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPOSITORY = os.path.dirname(os.path.dirname(HERE))
EXAMPLES = os.path.join(REPOSITORY, "examples")
HEADER = os.path.join(REPOSITORY, "include", "pullfile", "pullfile.h")

# The package is used from the source tree, as it is shipped: no install.
sys.path.insert(0, os.path.dirname(HERE))


def header_text():
    with open(HEADER, encoding="latin-1") as stream:
        return stream.read()


def example(name):
    return os.path.join(EXAMPLES, name)


def example_files():
    if not os.path.isdir(EXAMPLES):
        return []
    return sorted(os.path.join(EXAMPLES, n) for n in os.listdir(EXAMPLES) if n.endswith(".txt"))


class DataFile:
    """A text written to a temporary file with CR LF line ends, as the bench
    writes its files; removed on exit."""

    def __init__(self, text):
        self.text = text.replace("\n", "\r\n")

    def __enter__(self):
        handle, self.path = tempfile.mkstemp(suffix=".txt")
        with os.fdopen(handle, "wb") as stream:
            stream.write(self.text.encode("latin-1"))
        return self.path

    def __exit__(self, *exc):
        os.remove(self.path)
