#!/usr/bin/env bash
# Robustness checks, each part bounded in time; any sanitizer report, test
# failure, slow input or fuzz finding fails the script.
#   1. the whole test suite under AddressSanitizer, LeakSanitizer and
#      UndefinedBehaviorSanitizer, stopping on the first report;
#   2. the concurrency test under ThreadSanitizer;
#   3. resource bounds in an optimised build: the 1 MB hostile inputs and
#      every seed of every corpus within one second each;
#   4. every seed of every corpus through every reader under
#      AddressSanitizer and UndefinedBehaviorSanitizer, then a libFuzzer
#      run of every target, fed from memory (sweep_plan_file through a
#      temporary file), as many at a time as there are cores: FUZZ_RUNS
#      executions each (default one million), FUZZ_SECONDS at the most
#      (default 900 s, 600 s on fewer than six cores), inputs of at most
#      8 KB, with -rss_limit_mb=2048 -timeout=10; a single
#      allocation above 320 MB (256 MB beyond the largest content) counts
#      as a finding too.
# Builds go to build/robustness-*; fuzz findings to build/robustness-fuzz/findings.
# The figures of the run end up in build/robustness-summary.txt.
set -euo pipefail
cd "$(dirname "$0")/.."

JOBS=$(nproc)
FUZZ_RUNS=${FUZZ_RUNS:-1000000}
# The fuzz step as a whole stays within about 16 minutes.  The two sweep
# plan targets are the slowest, so they start first: on two cores they
# take the first round alone, and the four others share the cores after
# them.  Each target stops at FUZZ_RUNS executions, or at FUZZ_SECONDS at
# the latest.
FUZZ_SECONDS=${FUZZ_SECONDS:-$((JOBS >= 6 ? 900 : 600))}
# Inputs the fuzzer makes stay within 8 KB.  Left to itself it takes the
# largest seed (up to 400 KB) as its limit, and a mutation of a long input
# costs as much as reading it: with the limit the targets run 2 to 4 times
# as many inputs and reach as much code, or more.  Fewer than one seed in
# a hundred is longer; those are read whole before the fuzzing, and by the
# resource bounds of step 3.
FUZZ_MAX_LEN=${FUZZ_MAX_LEN:-8192}
SUMMARY=build/robustness-summary.txt
TARGETS=(sweep_plan sweep_plan_file fixed_pull tone_sweep power_sweep bias_sweep)
# The seed folder of a target: sweep_plan_file reads the sweep plan seeds
# through a temporary file.
CORPORA=(fixed_pull power_sweep bias_sweep tone_sweep sweep_plan)
seeds() { [[ $1 == sweep_plan_file ]] && echo sweep_plan || echo "$1"; }

step() { echo; echo "=== $* ($(date -u +%H:%M:%S))"; }

install_missing() {
  local missing=()
  for p in clang libclang-rt-14-dev cmake libgtest-dev libgmock-dev; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  local sudo=""
  [[ $(id -u) -ne 0 ]] && sudo="sudo"
  echo "installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

configure() {  # build dir, extra cmake arguments...
  local dir=$1
  shift
  cmake -S . -B "$dir" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "$@" >/dev/null
}

step "tools"
install_missing
mkdir -p build
{ echo "Robustness run of $(date -u '+%Y-%m-%d %H:%M UTC'), commit $(git rev-parse --short HEAD 2>/dev/null || echo '?')"; } >"$SUMMARY"

step "test suite under AddressSanitizer, LeakSanitizer, UndefinedBehaviorSanitizer"
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1
configure build/robustness-asan -DCMAKE_BUILD_TYPE=Debug -DPULLFILE_SANITIZE=address,undefined
timeout 20m cmake --build build/robustness-asan -j"$JOBS"
timeout 20m ctest --test-dir build/robustness-asan -j"$JOBS" --output-on-failure --timeout 600 \
  | tee build/robustness-asan/ctest.log | tail -n 3
echo "sanitizer suite: $(grep -E 'tests passed' build/robustness-asan/ctest.log)" >>"$SUMMARY"

step "concurrency test under ThreadSanitizer"
export TSAN_OPTIONS=halt_on_error=1:abort_on_error=1:second_deadlock_stack=1
configure build/robustness-tsan -DCMAKE_BUILD_TYPE=Debug -DPULLFILE_SANITIZE=thread
timeout 15m cmake --build build/robustness-tsan -j"$JOBS" --target concurrency_test
timeout 10m build/robustness-tsan/tests/robustness/concurrency_test | tail -n 3
echo "concurrency test under ThreadSanitizer: passed" >>"$SUMMARY"

step "resource bounds (optimised build, one second per input)"
configure build/robustness-release -DCMAKE_BUILD_TYPE=Release
timeout 15m cmake --build build/robustness-release -j"$JOBS" --target bounded_resources_test \
  $(printf 'replay_%s ' "${TARGETS[@]}")
PULLFILE_TIME_FACTOR=1 timeout 10m build/robustness-release/tests/robustness/bounded_resources_test | tail -n 3
for target in "${TARGETS[@]}"; do
  timeout 10m "build/robustness-release/fuzz/replay_$target" --max-seconds=1 \
    $(printf 'fuzz/corpus/%s ' "${CORPORA[@]}")
done
echo "resource bounds: every 1 MB hostile input within 1 s and 256 MB of heap; every seed through every reader within 1 s" >>"$SUMMARY"

step "fuzzing, ${FUZZ_RUNS} executions (at most ${FUZZ_SECONDS} s) per target"
unset ASAN_OPTIONS UBSAN_OPTIONS
configure build/robustness-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPULLFILE_FUZZ=ON \
  -DPULLFILE_TESTS=OFF -DPULLFILE_TOOLS=OFF
timeout 15m cmake --build build/robustness-fuzz -j"$JOBS" $(printf -- '--target fuzz_%s ' "${TARGETS[@]}")
findings=build/robustness-fuzz/findings
mkdir -p "$findings"
status=0
# Every seed of every corpus through every reader once: a hostile file of
# one kind must not hurt the reader of another.
for target in "${TARGETS[@]}"; do
  if ! timeout 10m "build/robustness-fuzz/fuzz/fuzz_$target" -runs=0 -rss_limit_mb=2048 \
      -malloc_limit_mb=320 -timeout=10 -artifact_prefix="$findings/${target}_" \
      $(printf 'fuzz/corpus/%s ' "${CORPORA[@]}") >"build/robustness-fuzz/$target.all.log" 2>&1; then
    status=1
    echo "FINDING in $target (all corpora):"
    grep -E "ERROR|SUMMARY|Test unit written|contract broken" "build/robustness-fuzz/$target.all.log" | head -n 20
  fi
done
echo "every seed of every corpus through every reader under AddressSanitizer: $([[ $status == 0 ]] && echo passed || echo FAILED)" \
  | tee -a "$SUMMARY"
# One libFuzzer run per target, as many at a time as there are cores: each
# stops after FUZZ_RUNS executions, or after FUZZ_SECONDS at the latest.
fuzz_target() {
  local target=$1 work="build/robustness-fuzz/corpus/$1"   # new inputs stay out of the repository
  mkdir -p "$work"
  local rc=0
  timeout $((FUZZ_SECONDS + 120)) "build/robustness-fuzz/fuzz/fuzz_$target" \
    -runs="$FUZZ_RUNS" -max_total_time="$FUZZ_SECONDS" -max_len="$FUZZ_MAX_LEN" \
    -rss_limit_mb=2048 -malloc_limit_mb=320 \
    -timeout=10 -print_final_stats=1 -artifact_prefix="$findings/${target}_" \
    "$work" "fuzz/corpus/$(seeds "$target")" >"build/robustness-fuzz/$target.log" 2>&1 || rc=$?
  echo "$rc" >"build/robustness-fuzz/$target.status"
}
running=0
for target in "${TARGETS[@]}"; do
  fuzz_target "$target" &
  running=$((running + 1))
  if ((running >= JOBS)); then
    wait -n || true
    running=$((running - 1))
  fi
done
wait || true
for target in "${TARGETS[@]}"; do
  log="build/robustness-fuzz/$target.log"
  if [[ $(cat "build/robustness-fuzz/$target.status") != 0 ]]; then
    status=1
    echo "FINDING in $target:"
    grep -E "ERROR|SUMMARY|Test unit written|contract broken" "$log" | head -n 20
  fi
  runs=$(grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -Eo '[0-9]+$' || echo '?')
  rate=$(grep -Eo 'stat::average_exec_per_sec: *[0-9]+' "$log" | grep -Eo '[0-9]+$' || echo '?')
  seconds=$(grep -Eo 'Done [0-9]+ runs in [0-9]+ second' "$log" | grep -Eo '[0-9]+ second' | grep -Eo '[0-9]+' || echo "$FUZZ_SECONDS")
  echo "fuzz $target: $runs executions in $seconds s ($rate per second), findings: $(ls "$findings" | grep -c "^${target}_" || true)" \
    | tee -a "$SUMMARY"
done

step "summary"
cat "$SUMMARY"
exit "$status"
