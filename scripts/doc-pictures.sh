#!/usr/bin/env bash
# Redraws docs/pictures/ from the examples (scripts/doc_pictures.py says
# what each picture is).  Usage: scripts/doc-pictures.sh [build directory]
# (default build/default, built when its library is missing).  Needs what
# the Python tests need plus chromium and chromium-driver
# (scripts/install-deps.sh installs them).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
if [[ ! -e $build/libpullfile.so ]]; then
  cmake --preset default >/dev/null
  cmake --build --preset default -j"$(nproc)" --target pullfile
fi
python=/usr/bin/python3
[[ -x $python ]] || python=python3
PULLFILE_LIBRARY="$PWD/$build/libpullfile.so" MPLBACKEND=Agg "$python" scripts/doc_pictures.py
