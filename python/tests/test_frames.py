"""to_frame and to_xarray: every example's points as rows and on their grid,
units and header fields beside them, and the netCDF round trip."""

import os
import tempfile
import unittest
import warnings

import support  # noqa: F401,I001 (first: puts the package on the path)
import numpy as np
import xarray as xr

import pullfile
from pullfile import _read, frames
from support import DataFile, example, example_files

# Debian's netCDF4 module was built against an older numpy header.
warnings.filterwarnings("ignore", "numpy.ndarray size changed", RuntimeWarning)

GRIDDED = (pullfile.SweepPlan, pullfile.OlderSweepPlan, pullfile.PowerSweep,
           pullfile.BiasSweep, pullfile.ToneSweep, pullfile.FixedPull)


def same(a, b):
    """Equal values, NaN equal to NaN (complex too)."""
    return np.array_equal(np.asarray(a), np.asarray(b), equal_nan=True)


class Frames(unittest.TestCase):
    def test_every_example_one_row_per_point_one_column_per_quantity(self):
        for path in example_files():
            data = pullfile.read(path)
            with self.subTest(file=os.path.basename(path)):
                frame = data.to_frame()
                self.assertEqual(len(frame), len(data))
                for name in data.names:
                    self.assertTrue(same(frame[name].to_numpy(), data[name]), name)
                    self.assertEqual(frame.attrs["units"][name], data.units[name])
                self.assertEqual(frame.attrs["kind"], data.kind)
                self.assertEqual(frame.attrs["label"], data.label)
                gammas = [n for n in data.names if np.iscomplexobj(data[n])]
                self.assertTrue(gammas)
                for name in gammas:
                    self.assertEqual(frame[name].dtype, np.complex128, name)

    def test_no_column_for_a_coefficient_the_file_does_not_hold(self):
        # "Source gammas = 0": the plan's points carry the load coefficient only.
        plan = pullfile.read(example("sweep_plan.txt"))
        self.assertIn("ΓLd", plan.to_frame())
        self.assertNotIn("ΓSrc", plan.to_frame())
        self.assertNotIn("ΓSrc_re", plan.to_xarray())
        self.assertNotIn("ΓSrc", plan.to_xarray(complex_gamma=True))

    def test_derived_quantities_are_listed_and_kept(self):
        cases = [("sweep_plan.txt", ["Gp"]),  # no Gp_dB column
                 ("power_vs_tone_spacing.txt", ["Gt", "C/I3", "C/I5"]),
                 ("load_pull.txt", [])]
        for name, derived in cases:
            with self.subTest(file=name):
                data = pullfile.read(example(name))
                frame, dataset = data.to_frame(), data.to_xarray()
                self.assertEqual(frame.attrs["derived"], derived)
                self.assertTrue(set(derived) <= set(frame.columns))
                self.assertEqual(dataset.attrs["derived"], ", ".join(derived))
                marked = [v.attrs["name"] for v in dataset.data_vars.values()
                          if v.attrs.get("derived")]
                self.assertEqual(marked, derived)

    def test_a_gain_is_read_when_a_header_line_names_its_column(self):
        # The tool's rule: a token set off by blanks, commas or tabs, any case, on a
        # line that starts with a letter; data and comment lines do not count.
        cases = [("Freq,Pout_dBm,GT_DB\n", []),
                 ("  Freq\tGt_dB\n", []),
                 ("! Gt_dB in the comment\n", ["Gt"]),
                 ("2.14 Gt_dB\n", ["Gt"]),
                 ("Freq Gt_dBm\n", ["Gt"])]
        for line, derived in cases:
            with self.subTest(line=line), DataFile("Title\n" + line) as path:
                self.assertEqual(_read._derived_quantities(path, {"Pout": 0, "Gt": 0}), derived)

    def test_header_fields_of_each_kind(self):
        cases = [
            ("load_pull.txt", {"frequency": 2.14, "pull_kind": 1, "pulled_side": "load",
                               "bias_vout": 28.0, "date_time": "05/14/2024 10:42:17"}),
            ("power_vs_bias.txt", {"swept_bias": 1, "bias_name": "Iq_out", "bias_unit": "mA"}),
            ("swept_power_single.txt", {"kind": "swept-power-single"}),
            ("sweep_plan_older.txt", {"tuner_swept": "Load", "bias_setting": 28.0}),
        ]
        for name, expected in cases:
            with self.subTest(file=name):
                attrs = pullfile.read(example(name)).to_frame().attrs
                self.assertEqual({k: attrs[k] for k in expected}, expected)

    def test_plan_rows_carry_their_frequency_and_sweep_indices(self):
        plan = pullfile.read(example("sweep_plan.txt"))
        frame = plan.to_frame()
        self.assertEqual(list(frame.columns[:5]), ["frequency", "frequency_index",
                                                   "F0 Load Gamma index", "Pin_avail index",
                                                   "measured"])
        self.assertTrue(same(frame["frequency_index"], plan.frequency_index))
        self.assertTrue(same(frame["Pin_avail index"], plan.indices[:, 1]))
        self.assertTrue(same(frame["frequency"], plan.frequencies[plan.frequency_index]))
        unmeasured = frame[~frame["measured"]]
        self.assertEqual(len(unmeasured), 1)
        self.assertTrue(unmeasured["Pout"].isna().all())
        self.assertEqual(frame.attrs["sweeps"][0]["steps"], [3, 2])

    def test_older_plan_rows_carry_tuner_state_bias_and_power(self):
        plan = pullfile.read(example("sweep_plan_older.txt"))
        frame = plan.to_frame()
        self.assertEqual(set(frame["tuner"]), {"Load"})
        self.assertTrue(same(frame["bias_value"], plan.bias_values[plan.bias_index]))
        self.assertTrue(same(frame["power_value"], plan.power_values[plan.power_index]))

    def test_older_plan_bias_and_drive_values_carry_their_units(self):
        # Both step Iq_out ("Bias_Iq_out [mA]" in the tool) against drive in dBm.
        for name in ("sweep_plan_older.txt", "swept_pull.txt"):
            with self.subTest(file=name):
                data = pullfile.read(example(name))
                units = data.to_frame().attrs["units"]
                self.assertEqual((units["bias_value"], units["power_value"]), ("mA", "dBm"))
                dataset = data.to_xarray()
                self.assertEqual((dataset["bias_value"].attrs["units"],
                                  dataset["power_value"].attrs["units"]), ("mA", "dBm"))

    def test_linear_read_gives_linear_columns(self):
        path = example("load_pull.txt")
        decibels = pullfile.read(path).to_frame()
        linear = pullfile.read(path, linear=True).to_frame()
        self.assertTrue(np.allclose(linear["Pout"], 10 ** (decibels["Pout"] / 10)))
        self.assertEqual(linear.attrs["units"]["Pout"], "mW")


class Datasets(unittest.TestCase):
    def test_every_point_sits_in_its_cell(self):
        for path in example_files():
            data = pullfile.read(path)
            if not isinstance(data, GRIDDED):
                continue
            with self.subTest(file=os.path.basename(path)):
                dataset = data.to_xarray(complex_gamma=True)
                dimensions, _, cells, _, _ = frames._grid(data)
                self.assertEqual(list(dataset["measured"].dims), dimensions)
                for name in data.names:
                    variable = dataset[frames.netcdf_name(name)]
                    self.assertTrue(same(variable.values[cells], data[name]), name)
                    self.assertEqual(variable.attrs["units"], data.units[name])
                cells_filled = np.zeros(dataset["measured"].shape, dtype=bool)
                cells_filled[cells] = True
                pout = dataset["Pout"].values
                self.assertTrue(np.isnan(pout[~cells_filled]).all())
                self.assertFalse(dataset["measured"].values[~cells_filled].any())
                self.assertEqual(dataset.attrs["padded"], int(not cells_filled.all()))

    def test_plan_dimensions_are_named_by_the_sweep_variables_and_padded(self):
        dataset = pullfile.read(example("sweep_plan.txt")).to_xarray()
        self.assertEqual(dict(dataset.sizes), {"frequency": 2, "F0 Load Gamma index": 3,
                                               "Pin_avail index": 4})
        self.assertEqual(list(dataset["frequency"].values), [2.11, 2.17])
        self.assertEqual(dataset.attrs["padded"], 1)
        self.assertIn("NaN", dataset.attrs["padding"])
        # The second frequency has 2 load states: the third is padding.
        self.assertTrue(np.isnan(dataset["Pout"].values[1, 2]).all())
        self.assertEqual(list(dataset.attrs["sweep1_steps"]), [3, 2])

    def test_the_padding_note_says_what_was_padded(self):
        cases = [
            ("sweep_plan.txt", "the frequencies have different step counts (F0 Load Gamma 3, 2)"),
            ("sweep_plan_older.txt", "the frequencies (or tuners) have different state counts "
                                     "(Load 3, 2):"),
            # Three sweeps of 6 points, the file's sweep line announces 9.
            ("swept_pull.txt", "the sweeps hold 6 of the 9 drive levels the file names:"),
        ]
        for name, reason in cases:
            with self.subTest(file=name):
                padding = pullfile.read(example(name)).to_xarray().attrs["padding"]
                self.assertTrue(padding.startswith(reason), padding)

    def test_a_bias_sweeps_dimension_is_the_setting_the_file_steps(self):
        # "Swept Iq_out (mA), 6": the quiescent setting, beside the I_out measured under drive.
        dataset = pullfile.read(example("power_vs_bias.txt")).to_xarray()
        self.assertEqual(dict(dataset.sizes), {"frequency": 1, "Iq_out index": 6})
        self.assertEqual(dataset["I_out"].dims, ("frequency", "Iq_out index"))

    def test_gammas_split_for_netcdf_and_slashes_replaced(self):
        tone = pullfile.read(example("power_vs_tone_spacing.txt"))
        dataset = tone.to_xarray()
        self.assertEqual(dataset["C_I3"].attrs["name"], "C/I3")
        self.assertTrue(same(dataset["ΓLd_re"].values[0] + 1j * dataset["ΓLd_im"].values[0],
                             tone["ΓLd"]))
        self.assertNotIn("ΓLd", dataset)

    def test_netcdf_round_trip_of_every_plan_and_swept_file(self):
        with tempfile.TemporaryDirectory() as folder:
            for path in example_files():
                data = pullfile.read(path)
                if not isinstance(data, GRIDDED):
                    continue
                with self.subTest(file=os.path.basename(path)):
                    dataset = data.to_xarray()
                    target = os.path.join(folder, os.path.basename(path) + ".nc")
                    dataset.to_netcdf(target)
                    with xr.open_dataset(target) as back:
                        xr.testing.assert_identical(dataset, back.load())

    def test_a_fixed_pulls_positions_are_its_one_level(self):
        pull = pullfile.read(example("load_pull.txt"))
        dataset = pull.to_xarray(complex_gamma=True)
        self.assertEqual(dict(dataset.sizes), {"frequency": 1, "position": len(pull)})
        self.assertEqual(list(dataset["frequency"].values), [pull.frequency])
        self.assertTrue(same(dataset["ΓLd"].values[0], pull.pulled_gamma))


if __name__ == "__main__":
    unittest.main()
