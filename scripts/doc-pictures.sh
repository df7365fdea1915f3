#!/usr/bin/env bash
# Redraws docs/pictures/ from the examples (scripts/doc_pictures.py says
# what each picture is).  Usage: scripts/doc-pictures.sh [build directory]
# (default build/default, built when its library is missing).  Needs what
# the Python tests need plus chromium and chromium-driver
# (scripts/install-deps.sh installs them).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/python-build.sh "$@"
PULLFILE_LIBRARY="$PWD/$build/libpullfile.so" MPLBACKEND=Agg "$python" scripts/doc_pictures.py
