"""pullfile.dask.read_campaign on a local cluster of two worker processes
(loopback only) and on the default scheduler: the same rows as read_many,
one partition per file, and a file that cannot be read named in the
failure."""

import logging
import os
import shutil
import sys
import tempfile
import unittest
import warnings

import support  # noqa: F401,I001 (first: puts the package on the path)
import pandas as pd
from distributed import Client, LocalCluster

import pullfile
import pullfile.dask
from support import REPOSITORY

sys.path.insert(0, os.path.join(REPOSITORY, "bench"))
import campaign  # noqa: E402

# The cases without a client compute on dask's own scheduler beside the
# cluster, as asked; the library versions here warn about both.
warnings.filterwarnings("ignore", "Running on a single-machine scheduler", UserWarning)
warnings.filterwarnings("ignore", "make_current is deprecated", DeprecationWarning)


def plain(frame):
    """read_many's categorical text columns as the objects of a partition."""
    frame = frame.copy()
    for name in frame.columns:
        if frame[name].dtype.name == "category":
            frame[name] = frame[name].astype(object)
    return frame


class ReadCampaign(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp()
        cls.files = campaign.write_campaign(cls.folder, 24)
        cls.pattern = os.path.join(cls.folder, "**", "*.txt")
        cls.expected = plain(pullfile.read_many(cls.pattern, workers=1))
        cls.cluster = LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                   host="127.0.0.1", dashboard_address=None,
                                   silence_logs=logging.ERROR)
        cls.client = Client(cls.cluster)

    @classmethod
    def tearDownClass(cls):
        cls.client.close()
        cls.cluster.close()
        shutil.rmtree(cls.folder)

    def test_the_cluster_gives_read_manys_rows_one_partition_per_file(self):
        frame = pullfile.dask.read_campaign(self.pattern, self.client)
        self.assertEqual(frame.npartitions, len(self.files))
        pd.testing.assert_frame_equal(frame.compute().reset_index(drop=True), self.expected)
        # Each worker process read with a library it loaded itself.
        loaded = self.client.run(lambda: pullfile._library._library is not None)
        self.assertEqual(len(loaded), 2)
        self.assertTrue(all(loaded.values()))

    def test_without_a_client_the_default_scheduler_reads(self):
        frame = pullfile.dask.read_campaign(sorted(self.files)[:6])
        expected = self.expected[self.expected["file"].isin(sorted(self.files)[:6])]
        pd.testing.assert_frame_equal(frame.compute(scheduler="sync").reset_index(drop=True),
                                      expected.reset_index(drop=True))

    def test_a_file_that_cannot_be_read_fails_with_its_path(self):
        broken = os.path.join(self.folder, "broken.txt")
        with open(broken, "w") as stream:
            stream.write("Load Pull data file\r\npositions: x\r\n")
        try:
            frame = pullfile.dask.read_campaign(sorted(self.files)[:2] + [broken], self.client)
            with self.assertRaises(pullfile.PullfileError) as caught:
                frame.compute()
            self.assertIn(broken, str(caught.exception))
        finally:
            os.remove(broken)

    def test_a_file_beyond_the_first_files_columns_is_refused(self):
        paths = [self.files[0], os.path.join(REPOSITORY, "examples", "sweep_plan.txt")]
        frame = pullfile.dask.read_campaign(paths)
        with self.assertRaises(pullfile.PullfileError) as caught:
            frame.compute(scheduler="sync")
        self.assertIn("sweep_plan.txt: columns", str(caught.exception))


if __name__ == "__main__":
    unittest.main()
