"""pullfile.read: kind detection, values against the library's records,
file units, errors and the release of every record."""

import math
import unittest
import warnings
from ctypes import byref, c_int32, create_string_buffer

import support  # noqa: F401,I001 (first: puts the package on the path)
import numpy as np

import pullfile
from pullfile import _library, _records as rec
from support import DataFile, example, example_files

DB = "db"  # stored linear, shown in dB
MAG, PHA = "mag", "pha"

# Where each quantity stands in a point, written out here independently of
# the package's own table.
FIELDS = {
    "Freq": "freq", "Pin_avail": ("pinAvail", DB), "Pin_deliv": ("pinDeliv", DB),
    "Refl_coef": "reflCoef", "Refl_log": "reflDb", "Pout": ("pout", DB), "Gt": ("gt", DB),
    "Gp": ("gp", DB), "Eff": "eff", "Carrier": "carrier", "I3": "i3", "I3_up": "i3Up",
    "I3_lo": "i3Lo", "C/I3": "cOverI3", "I5": "i5", "C/I5": "cOverI5",
    "Vq_out": ("vqSupply", 0), "Iq_out": ("iqSupply", 0), "V_out": ("vSupply", 0),
    "V_in": ("vSupply", 1), "I_out": ("iSupply", 0), "I_in": ("iSupply", 1),
    "ΓSrc": ("sourceGamma", 0), "ΓLd": ("loadGamma", 0), "ΓLd_2nd": ("loadGamma", 1),
    "ΓSrc_2nd": ("sourceGamma", 1), "Γin_mag": ("gammaIn", MAG),
}


def record_value(point, name, user_index):
    if name in user_index:
        return point.user[user_index[name]]
    field = FIELDS[name]
    if isinstance(field, str):
        return getattr(point, field)
    name, how = field
    value = getattr(point, name)
    if how == DB:
        return 10 * math.log10(value)
    if how == MAG:
        return abs(complex(value.re, value.im))
    item = value[how]
    return complex(item.re, item.im) if hasattr(item, "re") else item


def user_indexes(catalog):
    return {catalog.userEntries[k].name.decode("cp437"): k
            for k in range(catalog.userCount) if catalog.userEntries[k].present > 0}


class RawRecord:
    """The test's own ctypes read of a file into its record, released on
    exit."""

    READERS = {
        pullfile.FixedPull: ("ReadFixedPullFile", "FreeFixedPullData", rec.FixedPullData),
        pullfile.PowerSweep: ("ReadPowerSweepFile", "FreePowerSweepData", rec.PowerSweepData),
        pullfile.BiasSweep: ("ReadBiasSweepFile", "FreeBiasSweepData", rec.BiasSweepData),
        pullfile.ToneSweep: ("ReadToneSweepFile", "FreeToneSweepData", rec.ToneSweepData),
    }

    def __init__(self, data):
        self.data = data
        self.lib = _library.library()

    def __enter__(self):
        error = create_string_buffer(rec.ERROR_TEXT_SIZE)
        path = self.data.path.encode()
        if isinstance(self.data, (pullfile.SweepPlan, pullfile.OlderSweepPlan)):
            self.plan, self.old, layout = rec.SweepPlanData(), rec.SweepPlanDataOld(), c_int32()
            status = self.lib.ReadSweepPlanFile(path, byref(self.plan), byref(self.old),
                                                byref(layout), error)
            self.record = self.plan if layout.value == 0 else self.old
        else:
            read, self.free, kind = self.READERS[type(self.data)]
            self.record = kind()
            arguments = [path, byref(self.record), error]
            if isinstance(self.data, pullfile.FixedPull):
                arguments.insert(0, self.data.pull_kind)
            status = getattr(self.lib, read)(*arguments)
        assert status == 0, error.value
        return self.record

    def __exit__(self, *exc):
        if isinstance(self.data, (pullfile.SweepPlan, pullfile.OlderSweepPlan)):
            self.lib.FreeSweepPlanData(byref(self.plan))
            self.lib.FreeSweepPlanDataOld(byref(self.old))
        else:
            getattr(self.lib, self.free)(byref(self.record))


def record_points(data, record):
    """The record's points in the rows of the package's arrays."""
    if isinstance(data, pullfile.SweepPlan):
        rows = []
        for f, indices in zip(data.frequency_index, data.indices):
            full = list(indices) + [0] * (6 - len(indices))
            node = record.points[f]
            for i in full:
                node = node[i]
            rows.append(node)
        return rows
    if isinstance(data, pullfile.OlderSweepPlan):
        return [record.points[t][f][s][b][p] for t, f, s, b, p in
                zip(data.tuner, data.frequency_index, data.state, data.bias_index,
                    data.power_index)]
    return [record.points[k] for k in range(record.pointCount)]


def expected_rows(data, record):
    if isinstance(data, pullfile.SweepPlan):
        return sum(math.prod(record.stepCounts[j][f] for j in range(6))
                   for f in range(record.frequencyCount))
    if isinstance(data, pullfile.OlderSweepPlan):
        t = data.tuner[0] if len(data) else 0
        return sum(record.pointCounts[t][f][s][b] for f in range(record.frequencyCount)
                   for s in range(record.stateCounts[t][f]) for b in range(record.biasCount))
    return record.pointCount


class ExampleFilesMatchRecords(unittest.TestCase):
    def test_every_quantity_of_every_example_is_the_records_value(self):
        files = example_files()
        self.assertGreaterEqual(len(files), 9, "the examples folder is incomplete")
        for path in files:
            with self.subTest(example=path):
                data = pullfile.read(path)
                with RawRecord(data) as record:
                    self.assertEqual(data.label, record.label.decode("cp437"))
                    # Without the record's blanks around it, as the tool shows it.
                    self.assertEqual(data.date_time, record.dateTime.decode("cp437").strip(" "))
                    points = record_points(data, record)
                    self.assertEqual(len(data), expected_rows(data, record))
                    self.assertGreater(len(data), 0)
                    users = user_indexes(record.catalog)
                    for name, values in data.quantities.items():
                        measured = getattr(data, "measured", np.ones(len(data), bool))
                        expected = [record_value(p, name, users) if m else np.nan
                                    for p, m in zip(points, measured)]
                        np.testing.assert_allclose(values, expected, rtol=1e-12, atol=1e-12,
                                                   err_msg=name)

    def test_header_fields_of_the_load_pull_example(self):
        data = pullfile.read(example("load_pull.txt"))
        with RawRecord(data) as record:
            self.assertEqual(data.kind, "load-pull")
            self.assertEqual((data.frequency, data.bias_mode, data.bias_vout, data.bias_iout,
                              data.bias_vin, data.bias_iin),
                             (record.frequency, record.biasMode, record.biasVout,
                              record.biasIout, record.biasVin, record.biasIin))
            self.assertEqual(data.pulled_gamma_name, "ΓLd")

    def test_sweep_plan_rows_follow_the_nested_order(self):
        data = pullfile.read(example("sweep_plan.txt"))
        self.assertEqual([s.name for s in data.sweeps], ["F0 Load Gamma", "Pin_avail"])
        self.assertEqual([s.code for s in data.sweeps], [101, 2])
        rows = list(zip(data.frequency_index, *data.indices.T))
        self.assertEqual(rows, sorted(rows), "rows are not in nested order")
        first = data.frequency_index == 0
        self.assertEqual(data.indices[first].max(axis=0).tolist(),
                         [s.steps[0] - 1 for s in data.sweeps])

    def test_wave_data_of_the_multi_sweep_example(self):
        data = pullfile.read(example("swept_power_multi.txt"))
        self.assertEqual(data.kind, "swept-power-multi")
        with RawRecord(data) as record:
            for k, waves in enumerate(data.waves):
                lsna = record.points[k].lsna
                self.assertEqual(waves.shape, (2 * lsna.pairCount, lsna.harmonicCount + 1,
                                               2 * lsna.sidebandCount + 1))
                for index in np.ndindex(waves.shape):
                    w, h, i = index
                    value = lsna.waves[w][h][i]
                    self.assertEqual(waves[index], complex(value.re, value.im))


LOAD_PULL = """Load Pull data file
! test device
Bias: mode 1 Vout=28.0 Iout=150.0 Vin=-2.80 Iin=0.10
Date/time: 05/14/2024 10:42
Frequency 2.1400
User params = 1
User names: Tcase
User units: degC
positions: 2
Gamma_dut Source (0.5800 0.1200) Load (0.0000 0.0000)
Freq Pin_avail_dBm Pout_dBm Gt_dB Vout_v Iout_mA Eff_% Tcase
-0.6065 0.1289 2.1400 27.50 40.60 13.10 28.00 673.9 58.00 47.8
-0.4565 0.2039 2.1400 27.50 39.01 11.51 28.00 517.0 51.23 46.9
"""


class FileUnits(unittest.TestCase):
    def test_quantities_are_in_the_files_units_and_linear_on_request(self):
        with DataFile(LOAD_PULL) as path:
            data = pullfile.read(path)
            linear = pullfile.read(path, linear=True)
        np.testing.assert_allclose(data["Pout"], [40.60, 39.01], rtol=1e-12)
        np.testing.assert_allclose(data["Gt"], [13.10, 11.51], rtol=1e-12)
        np.testing.assert_allclose(data["Eff"], [58.00, 51.23])
        np.testing.assert_allclose(data["Tcase"], [47.8, 46.9])
        self.assertEqual((data.unit("Pout"), data.unit("Gt"), data.unit("Tcase")),
                         ("dBm", "dB", "degC"))
        np.testing.assert_allclose(linear["Pout"], 10 ** (np.array([40.60, 39.01]) / 10))
        np.testing.assert_allclose(linear["Eff"], data["Eff"])
        self.assertEqual((linear.unit("Pout"), linear.unit("Gt")), ("mW", ""))
        np.testing.assert_array_equal(data.pulled_gamma, [-0.6065 + 0.1289j, -0.4565 + 0.2039j])
        np.testing.assert_array_equal(data["ΓSrc"], [0.58 + 0.12j] * 2)
        self.assertEqual(data.label, "test device")
        self.assertEqual((data.bias_mode, data.bias_vin), (1, -2.80))

    def test_names_are_found_ignoring_case_and_with_gamma_spelt_out(self):
        with DataFile(LOAD_PULL) as path:
            data = pullfile.read(path)
        self.assertIs(data["pout"], data["Pout"])
        self.assertIs(data["GammaLd"], data["ΓLd"])
        self.assertNotIn("ACPR1_high", data)
        with self.assertRaises(KeyError):
            data["ACPR1_high"]


class KindDetection(unittest.TestCase):
    def test_titles_give_the_kinds_of_the_command_line_tool(self):
        filler = "".join(f"line {n}\n" for n in range(2, 13))
        cases = [
            ("Power sweep plan data file\n", "sweep-plan"),
            ("SWEEP PLAN DATA FILE\n", "sweep-plan-older"),
            ("Power vs bias data file\n", "power-vs-bias"),
            ("Power vs tone spacing data file\n", "power-vs-tone-spacing"),
            ("Swept Power data file\n" + filler, "swept-power-single"),
            ("Swept Power data file\n" + filler + "Max Compression 3 dB\n", "swept-power-multi"),
            ("Swept Power data file\n" + filler + "x\nMax Compression 3 dB\n",
             "swept-power-single"),
            ("2nd Harmonic Load Pull data file\n", "load-pull-2nd"),
            ("3rd harmonic load pull data file\n", "load-pull-3rd"),
            ("2nd Harmonic Source Pull data file\n", "source-pull-2nd"),
            ("3rd Harmonic Source pull data file\n", "source-pull-3rd"),
            ("Load Pull data file\n", "load-pull"),
            ("Source Pull data file\n", "source-pull"),
        ]
        for text, kind in cases:
            with self.subTest(title=text.splitlines()[0], kind=kind), DataFile(text) as path:
                self.assertEqual(pullfile.detect_kind(path), kind)

    def test_a_title_of_no_known_kind_is_refused(self):
        with DataFile("Noise figure data file\n") as path:
            with self.assertRaises(pullfile.PullfileError) as caught:
                pullfile.read(path)
            self.assertIn(path, str(caught.exception))

    def test_kind_overrides_the_title(self):
        data = pullfile.read(example("swept_pull.txt"), kind="swept-pull")
        self.assertIsInstance(data, pullfile.OlderSweepPlan)
        self.assertEqual(data.kind, "swept-pull")
        with self.assertWarns(pullfile.PullfileWarning):
            first = pullfile.read(example("swept_pull.txt"), kind="swept-power-multi")
        self.assertEqual((first.kind, len(first)), ("swept-power-multi", 6))
        with self.assertRaises(ValueError):
            pullfile.read(example("load_pull.txt"), kind="noise")


TWO_SWEEPS = """Swept Power data file
! two sweeps
Bias: mode 1 Vout= 28.0 Iout= 150.0
Date/time: 05/15/2024 14:20:31
Frequency 2.1400 GHz
User 0
Tuner settling (ms)   : 50   harmonic tuning: no
Power sweep start, stop, points: 16.0 18.0 2
Max Compression (dB)          : 3.0
Swept tuner: Load
Tuners present: Source Load
Number of sweeps: 2
Gamma_dut: Source (0.5800 0.1200) Load (-0.5826 0.2121)
Sweep points = 2
Freq Pin_avail_dBm Pout_dBm
2.1400 16.00 30.48
2.1400 18.00 32.46
Gamma_dut: Source (0.5800 0.1200) Load (-0.6065 0.1289)
Sweep points = 2
Freq Pin_avail_dBm Pout_dBm
2.1400 16.00 30.18
2.1400 18.00 32.16
"""


class MultiSweepFiles(unittest.TestCase):
    """A multi-sweep swept power file keeps every sweep, or says that it
    does not."""

    def read_quietly(self, path, **options):
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            data = pullfile.read(path, **options)
        return data, [str(w.message) for w in caught
                      if issubclass(w.category, pullfile.PullfileWarning)]

    def test_every_sweep_is_one_state_of_the_swept_tuner(self):
        with DataFile(TWO_SWEEPS) as path:
            data, warned = self.read_quietly(path)
        self.assertEqual(warned, [])
        self.assertIsInstance(data, pullfile.OlderSweepPlan)
        self.assertEqual((data.kind, data.announced_sweeps, len(data)), ("swept-pull", 2, 4))
        self.assertEqual(data.state.tolist(), [0, 0, 1, 1])
        np.testing.assert_allclose(data["Pout"], [30.48, 32.46, 30.18, 32.16], rtol=1e-12)
        np.testing.assert_array_equal(data["ΓLd"],
                                      [-0.5826 + 0.2121j] * 2 + [-0.6065 + 0.1289j] * 2)

    def test_what_a_reading_leaves_out_is_warned_about(self):
        cases = [
            # Wave data: the swept pull reader refuses the file.
            (example("swept_power_multi.txt"), {}, "swept-power-multi", 9,
             "the file announces 2 sweeps; only the first is read"),
            # A 2nd harmonic load coefficient for a tuner not named present.
            (example("swept_pull.txt"), {}, "swept-pull", 18, "also give ΓLd_2nd"),
            (example("swept_pull.txt"), {"kind": "swept-power-single"}, "swept-power-multi", 6,
             "the file announces 3 sweeps; only the first is read"),
        ]
        for path, options, kind, points, message in cases:
            with self.subTest(path=path, **options):
                data, warned = self.read_quietly(path, **options)
                self.assertEqual((data.kind, len(data)), (kind, points))
                self.assertEqual(len(warned), 1, warned)
                self.assertIn(message, warned[0])
                self.assertIn(path, warned[0])


class Failures(unittest.TestCase):
    def test_a_failed_read_raises_the_librarys_message(self):
        cases = [
            ("/nonexistent/pull.txt", "load-pull",
             "Error reading Load Pull data file </nonexistent/pull.txt>"),
            (example("load_pull.txt"), "source-pull",
             f"File <{example('load_pull.txt')}> is not a Source Pull data file"),
            ("/nonexistent/bias.txt", "power-vs-bias",
             "Could not open power vs bias file </nonexistent/bias.txt>"),
            ("", "sweep-plan", "Filename not specified"),
        ]
        for path, kind, message in cases:
            with self.subTest(kind=kind):
                with self.assertRaises(pullfile.PullfileError) as caught:
                    pullfile.read(path, kind=kind)
                self.assertEqual(str(caught.exception), message)
                self.assertEqual(caught.exception.kind, kind)

    def test_a_missing_file_without_kind_names_the_path(self):
        with self.assertRaises(pullfile.PullfileError) as caught:
            pullfile.read("/nonexistent/file.txt")
        self.assertIn("/nonexistent/file.txt", str(caught.exception))


class CountingLibrary:
    """The real library, with a log of the functions called."""

    def __init__(self, real):
        self.real, self.calls = real, []

    def __getattr__(self, name):
        function = getattr(self.real, name)

        def call(*arguments):
            self.calls.append(name)
            return function(*arguments)
        return call


class RecordsReleased(unittest.TestCase):
    def setUp(self):
        self.real = _library.library()
        self.counting = CountingLibrary(self.real)
        _library._library = self.counting

    def tearDown(self):
        _library._library = self.real

    def test_every_read_releases_its_record_before_returning(self):
        cases = [
            (example("load_pull.txt"), None, ["ReadFixedPullFile", "FreeFixedPullData"]),
            (example("swept_power_multi.txt"), None,
             ["ReadSweepPlanFile", "FreeSweepPlanData", "FreeSweepPlanDataOld",
              "ReadPowerSweepFile", "FreePowerSweepData"]),
            (example("swept_power_multi.txt"), "swept-power-multi",
             ["ReadPowerSweepFile", "FreePowerSweepData"]),
            (example("power_vs_bias.txt"), None, ["ReadBiasSweepFile", "FreeBiasSweepData"]),
            (example("power_vs_tone_spacing.txt"), None,
             ["ReadToneSweepFile", "FreeToneSweepData"]),
            (example("sweep_plan.txt"), None,
             ["ReadSweepPlanFile", "FreeSweepPlanData", "FreeSweepPlanDataOld"]),
            (example("sweep_plan_older.txt"), None,
             ["ReadSweepPlanFile", "FreeSweepPlanData", "FreeSweepPlanDataOld"]),
            (example("load_pull.txt"), "source-pull", ["ReadFixedPullFile", "FreeFixedPullData"]),
        ]
        for path, kind, calls in cases:
            with self.subTest(path=path, kind=kind):
                self.counting.calls.clear()
                try:
                    pullfile.read(path, kind=kind)
                except pullfile.PullfileError:
                    pass
                self.assertEqual(self.counting.calls, calls)


if __name__ == "__main__":
    unittest.main()
