"""A campaign's files as one dask DataFrame, read on a cluster's workers.

    import pullfile.dask
    from distributed import Client
    client = Client("tcp://scheduler:8786")
    frame = pullfile.dask.read_campaign("/data/campaign/**/*.txt", client)
    frame.groupby("label")["Pout"].max().compute()

Each partition is one file, with the rows that read_many gives it: a
"file" column, the header fields, the point columns.  Each worker reads
its files with its own pullfile package and library, so every machine of
the cluster needs them installed and the files under the same path.
"""

import uuid

import dask.dataframe

from . import many
from ._read import PullfileError


def file_frame(path, kind=None, linear=False, columns=None):
    """One file's rows as a pandas DataFrame, text columns as plain
    objects (the partitions of one dask DataFrame must agree on their
    categories, which differ from file to file).  columns: the campaign's
    columns, which the file's must not go beyond."""
    part = many.read_chunk([path], kind, linear, keep_warnings=False)
    if part.failures:
        failure = part.failures[0]
        raise PullfileError(f"{failure.path}: {failure.message}", failure.path)
    frame = many.frame_of([part], categories=False)
    if columns is not None and list(frame.columns) != columns:
        extra = [name for name in frame.columns if name not in columns]
        if extra:
            raise PullfileError(f"{path}: columns {', '.join(extra)} that the campaign's first "
                                "file lacks; read files of one kind and layout together", path)
        frame = frame.reindex(columns=columns)
    return frame


def read_campaign(paths, client=None, kind=None, linear=False):
    """A dask DataFrame of the files (a glob pattern, a folder or a list, as
    for read_many), one partition per file, in the files' order.

    client: a distributed Client; the file names are then expanded on the
    cluster and the reading starts on its workers at once (the frame is
    persisted there).  Without one the frame is lazy and computes on the
    default scheduler.  The first file gives the columns; a file that
    cannot be read, or that has columns the first lacks, fails the
    computation with its path and message.
    """
    if client is not None:
        files = client.submit(many.expand_paths, paths, pure=False).result()
    else:
        files = many.expand_paths(paths)
    if not files:
        raise FileNotFoundError(f"no files in {paths}")
    if client is not None:
        meta = client.submit(file_frame, files[0], kind, linear, pure=False).result()
    else:
        meta = file_frame(files[0], kind, linear)
    meta = meta.iloc[:0]
    columns = list(meta.columns)
    # A name of this call's own: a file read again may have changed.
    frame = dask.dataframe.from_map(file_frame, files, kind=kind, linear=linear,
                                    columns=columns, meta=meta, enforce_metadata=False,
                                    label="pullfile-read", token=uuid.uuid4().hex)
    if client is not None:
        frame = client.persist(frame)
    return frame
