#!/usr/bin/env bash
# Runs the Python package's tests against the shared library of a build,
# and the report's test in headless Chromium when chromium is installed.
# Usage: .ci/python.sh [build directory]   (default build/default, built
# when its library is missing).  Needs python3-numpy, python3-matplotlib and
# python3-scipy (scripts/install-deps.sh installs them).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/python-build.sh "$@"
tool="$PWD/$build/tools/pullfile"
[[ -x $tool ]] && export PULLFILE_TOOL="$tool"
PULLFILE_LIBRARY="$PWD/$build/libpullfile.so" MPLBACKEND=Agg "$python" python/tests/run.py
# The report in headless Chromium, where the browser and its driver are.
if command -v chromium >/dev/null && command -v chromedriver >/dev/null; then
  PULLFILE_LIBRARY="$PWD/$build/libpullfile.so" MPLBACKEND=Agg "$python" python/tests/browser_report.py
fi
