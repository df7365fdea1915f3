"""Where the package finds the shared library: the PULLFILE_LIBRARY setting
(a file or a folder), then the package's own folder.  Each case runs in a
fresh interpreter, since the library is loaded once per process."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import support  # noqa: F401,I001 (first: puts the package on the path)

from pullfile import _library

PACKAGE = os.path.dirname(os.path.abspath(_library.__file__))
SHOW = "import pullfile._library as l; print(l.library()._name)"


def library_file():
    """The library this test run uses (PULLFILE_LIBRARY may name a folder)."""
    return _library.library()._name


def run(code, environment, folder):
    env = {k: v for k, v in os.environ.items() if k != _library.ENVIRONMENT_SETTING}
    env.update(environment)
    env["PYTHONPATH"] = folder
    return subprocess.run([sys.executable, "-c", code], env=env, capture_output=True,
                          text=True, cwd=tempfile.gettempdir())


class FindingTheLibrary(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.copy = os.path.join(self.folder.name, "pullfile")
        shutil.copytree(PACKAGE, self.copy, ignore=shutil.ignore_patterns("*.so*", "*.dll",
                                                                         "__pycache__"))

    def tearDown(self):
        self.folder.cleanup()

    def test_the_setting_names_a_file_or_its_folder(self):
        path = os.path.realpath(library_file())
        for setting in (path, os.path.dirname(path)):
            with self.subTest(setting=setting):
                done = run(SHOW, {_library.ENVIRONMENT_SETTING: setting}, self.folder.name)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual(os.path.dirname(os.path.realpath(done.stdout.strip())),
                                 os.path.dirname(path))

    def test_a_wrong_setting_is_an_error_that_names_it(self):
        done = run(SHOW, {_library.ENVIRONMENT_SETTING: "/nonexistent/libpullfile.so"},
                   self.folder.name)
        self.assertNotEqual(done.returncode, 0)
        self.assertIn("PULLFILE_LIBRARY=/nonexistent/libpullfile.so", done.stderr)
        self.assertIn("LibraryNotFound", done.stderr)

    def test_without_the_setting_the_package_folder_is_searched(self):
        target = os.path.join(self.copy, _library.FILE_NAMES[0])
        shutil.copy(os.path.realpath(library_file()), target)
        done = run(SHOW, {}, self.folder.name)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stdout.strip(), target)


if __name__ == "__main__":
    unittest.main()
