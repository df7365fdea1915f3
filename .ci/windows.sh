#!/usr/bin/env bash
# The Windows x64 DLL: cross-built with mingw-w64 and tested under Wine,
# headless.  Each step is bounded in time; any failure fails the script.
#   1. the packages a fresh Debian machine lacks (the mingw-w64 compilers,
#      Wine, the googletest sources), through scripts/install-deps.sh;
#   2. a Wine prefix of its own under build/, made once;
#   3. the windows preset: library, tool and every test program as Windows
#      executables, and the whole suite through Wine (the export table of
#      pullfile.dll is one of the tests);
#   4. the same files read by the Linux and by the Windows build: every
#      record (every read function on every fixture, example and corpus
#      file) and every number scan must come out bit for bit alike
#      (.ci/same_records.sh).
# Builds go to build/windows and build/native-digests.
set -euo pipefail
cd "$(dirname "$0")/.."
source .ci/same_records.sh

JOBS=$(nproc)
CROSS=build/windows

step() { echo; echo "=== $* ($(date -u +%H:%M:%S))"; }

step "packages"
scripts/install-deps.sh g++-mingw-w64-x86-64-posix wine wine64 googletest

step "Wine prefix"
export WINEDEBUG=-all
export WINEPREFIX=${WINEPREFIX:-$PWD/build/wineprefix}
mkdir -p build
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  # wineboot reports a missing 32-bit loader and a missing display: neither
  # is needed by console programs.
  timeout 5m wineboot --init >/dev/null 2>&1 || true
  timeout 2m wineserver --wait || true
fi
[[ -f $WINEPREFIX/system.reg ]] || { echo "could not make the Wine prefix $WINEPREFIX"; exit 1; }

step "cross build (windows preset)"
cmake --preset windows
timeout 20m cmake --build --preset windows -j"$JOBS"

step "test suite under Wine"
# One wineserver for the whole suite: left to itself it exits a few seconds
# after its last client, and a test program started just then can fail
# before it runs a line of its own.  A test that fails is run again (at most
# three runs): what fails under Wine alone is Wine's; a fault of ours fails
# every run, and the native suite runs every test once without retries.
# Wine's own services start with the first program and keep the output it
# was given: started here, away from ctest's pipes, which ctest would
# otherwise wait on to the end of the test's timeout.
wineserver -k 2>/dev/null || true   # a server of an earlier run of this prefix
timeout 1m wineserver -w || true
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
timeout 2m wine cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
timeout 15m ctest --preset windows -j"$JOBS" --timeout 300 --repeat until-pass:3

step "Linux and Windows read the same files alike"
build_native_digests
# The Windows programs write their standard output as text: CR LF.
run_windows() {
  timeout 10m wine "$CROSS/bin/$1.exe" "${@:2}" | tr -d '\r'
}
same_records_as_native windows run_windows
