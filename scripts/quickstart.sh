#!/usr/bin/env bash
# Builds the library and the pullfile tool, then shows an example file.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)" >/dev/null
tool=build/default/tools/pullfile
"$tool" info examples/load_pull.txt
"$tool" table examples/load_pull.txt
