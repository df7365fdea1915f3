"""Shared helpers of the package tests (and of scripts/doc_pictures.py):
paths, a temporary data file, the command line run in process and a
headless browser."""

import contextlib
import io
import os
import shutil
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


def run_main(*arguments):
    """(exit status, stderr) of python3 -m pullfile with these arguments."""
    from pullfile.__main__ import main

    error = io.StringIO()
    with contextlib.redirect_stderr(error):
        try:
            status = main(list(arguments))
        except SystemExit as stop:
            status = stop.code
    return status, error.getvalue()


def headless_chromium(window_size, *arguments, capabilities=None):
    """Debian's chromium and chromedriver through selenium, headless, in a
    window of window_size ("1280,1600"), with further switches and
    capabilities."""
    from selenium import webdriver
    from selenium.webdriver.chrome.options import Options
    from selenium.webdriver.chrome.service import Service

    options = Options()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu",
                     "--disable-dev-shm-usage", f"--window-size={window_size}", *arguments):
        options.add_argument(argument)
    for name, value in (capabilities or {}).items():
        options.set_capability(name, value)
    service = Service(executable_path=shutil.which("chromedriver") or "/usr/bin/chromedriver")
    return webdriver.Chrome(service=service, options=options)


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
