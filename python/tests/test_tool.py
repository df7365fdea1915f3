"""The package against the command-line tool: for every example file, what
`pullfile export --format json` prints (a C++ consumer of the same
library) and what pullfile.read returns agree point by point.  Runs when
PULLFILE_TOOL names the tool, as the ctest entry sets it."""

import json
import os
import subprocess
import unittest

import support  # noqa: F401,I001 (first: puts the package on the path)
import numpy as np

import pullfile
from support import example, example_files

TOOL = os.environ.get("PULLFILE_TOOL")


def export(path, *options):
    # --derived: every quantity the package holds, also those the library formed.
    output = subprocess.run([TOOL, "export", path, "--format", "json", "--derived", *options],
                            check=True, capture_output=True)
    return json.loads(output.stdout.decode("utf-8"))


def suffix(harmonic_index):
    return {0: "", 1: "_2nd", 2: "_3rd"}.get(harmonic_index, f"_{harmonic_index + 1}th")


# Row fields of the plans: the tool's name, the package's array.
PLAN_COLUMNS = {
    pullfile.SweepPlan: lambda d: {"frequencyIndex": d.frequency_index,
                                   **{f"step{j}": d.indices[:, j] for j in range(len(d.sweeps))}},
    pullfile.OlderSweepPlan: lambda d: {"frequencyIndex": d.frequency_index, "tuner": d.tuner,
                                        "state": d.state, "biasIndex": d.bias_index,
                                        "powerIndex": d.power_index},
}


@unittest.skipUnless(TOOL, "PULLFILE_TOOL is not set")
class PackageAgreesWithTheTool(unittest.TestCase):
    def compare(self, path, kind=None, linear=False):
        options = (["--kind", kind] if kind else []) + (["--linear"] if linear else [])
        exported = export(path, *options)
        data = pullfile.read(path, kind=kind, linear=linear)
        self.assertEqual(data.kind, exported["kind"])
        self.assertEqual((data.label, data.date_time), (exported["label"], exported["dateTime"]))
        points = exported["points"]
        self.assertEqual(len(data), len(points))
        columns = PLAN_COLUMNS.get(type(data), lambda d: {})(data)
        compared = set()
        for row, point in enumerate(points):
            for field, values in columns.items():
                self.assertEqual(values[row], point[field], f"{field} of row {row}")
            if not point["valid"] and isinstance(data, pullfile.SweepPlan):
                self.assertTrue(all(np.isnan(v[row]) for v in data.quantities.values()))
                continue
            for side, prefix in (("sourceGamma", "ΓSrc"), ("loadGamma", "ΓLd")):
                for h, value in enumerate(point[side]):
                    name = prefix + suffix(h)
                    self.assertEqual(data[name][row], complex(value["re"], value["im"]), name)
            for name, value in point["values"].items():
                ours = self.value(data, name, row)
                np.testing.assert_allclose(ours, value, rtol=1e-9, atol=1e-9,
                                           err_msg=f"{name} of row {row}")
                compared.add(name)
            if "lsna" in point and point["lsna"]["waves"]:
                np.testing.assert_allclose(
                    data.waves[row],
                    np.array(point["lsna"]["waves"]) @ np.array([1, 1j]), rtol=1e-9)
        scalars = {n for n, v in data.quantities.items() if not np.iscomplexobj(v)}
        self.assertEqual(scalars - compared, set(), "quantities the tool does not show")
        gammas = {n for n, v in data.quantities.items() if np.iscomplexobj(v)}
        shown = {q["name"][:-4] for q in exported["quantities"]
                 if q["name"].endswith("_mag") and q.get("catalogIndex", 0) >= 78}
        self.assertEqual(gammas, shown, "reflection coefficients")
        self.assertEqual(data.derived, [q["name"] for q in exported["quantities"]
                                        if q.get("derived")], "derived quantities")

    @staticmethod
    def value(data, name, row):
        for part, function in (("_mag", np.abs), ("_pha", lambda g: np.degrees(np.angle(g)))):
            if name.endswith(part) and name[:-4] in data.quantities:
                return function(data[name[:-4]][row])
        return data[name][row]

    def test_every_example_file(self):
        files = example_files()
        self.assertGreaterEqual(len(files), 9)
        for path in files:
            with self.subTest(example=os.path.basename(path)):
                self.compare(path)

    def test_swept_pull_and_linear_values(self):
        self.compare(example("swept_pull.txt"), kind="swept-pull")
        self.compare(example("load_pull.txt"), linear=True)
        self.compare(example("sweep_plan.txt"), linear=True)


if __name__ == "__main__":
    unittest.main()
