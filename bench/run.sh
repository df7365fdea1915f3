#!/usr/bin/env bash
# Builds the benchmarks in Release, generates the bench files (once; they
# are kept under build/bench/bench/data, or $PULLFILE_BENCH_DATA), times every reader against the
# strtod floor and writes the summary table into docs/performance.md.
# Extra arguments go to the benchmark program, e.g. --quick for the files
# below 100,000 points or --benchmark_filter=fixed.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DPULLFILE_BENCH=ON \
  -DPULLFILE_TESTS=OFF -DPULLFILE_TOOLS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target pullfile_bench pullfile_peak

table="$build/bench/table.md"
data="${PULLFILE_BENCH_DATA:-$build/bench/data}"
"$build/bench/pullfile_bench" --data_dir="$data" --table="$table" "$@"

# The table of a full run goes into the performance notes, between the
# markers, with the machine it was measured on.
if [[ $# -eq 0 ]]; then
  cpu=$(grep -m1 'model name' /proc/cpuinfo 2>/dev/null | sed 's/.*: //' || true)
  {
    echo "Measured $(date -u +%Y-%m-%d) on ${cpu:-an unknown CPU}, $(nproc) cores," \
         "$(c++ --version | head -n1)."
    echo
    cat "$table"
  } > "$build/bench/table-section.md"
  awk -v section="$build/bench/table-section.md" '
    /<!-- benchmark table: start -->/ { print; while ((getline line < section) > 0) print line; skip = 1; next }
    /<!-- benchmark table: end -->/ { skip = 0 }
    !skip { print }
  ' docs/performance.md > "$build/bench/performance.md"
  cp "$build/bench/performance.md" docs/performance.md
  echo "docs/performance.md updated"
fi
