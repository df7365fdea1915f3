#!/usr/bin/env bash
# The library on 64-bit ARM Linux: cross-built with Debian's aarch64
# compilers and tested under qemu-user.  Each step is bounded in time; any
# failure fails the script.
#   1. the packages a fresh Debian machine lacks (the aarch64 compilers and
#      the target's C and C++ libraries, qemu-user, the googletest
#      sources), through scripts/install-deps.sh;
#   2. the arm64 preset: library, tool and every test program for aarch64,
#      and the whole suite under qemu (the export table of libpullfile.so is
#      one of the tests); a cross build leaves out the Python package's
#      tests (the build machine's interpreter cannot load an aarch64
#      library) and the installed-package test (it builds its host with the
#      build machine's CMake package search); emulation runs several times
#      slower, so the preset gives the time bounds of the resource tests a
#      factor of ten (PULLFILE_TIME_FACTOR), as for unoptimised builds;
#   3. the same files read by the x86-64 and by the aarch64 build: every
#      record and every number scan must come out bit for bit alike
#      (.ci/same_records.sh).
# Builds go to build/arm64 and build/native-digests.
set -euo pipefail
cd "$(dirname "$0")/.."
source .ci/same_records.sh

JOBS=$(nproc)
CROSS=build/arm64
TARGET_ROOT=/usr/aarch64-linux-gnu

step() { echo; echo "=== $* ($(date -u +%H:%M:%S))"; }

step "packages"
scripts/install-deps.sh g++-aarch64-linux-gnu qemu-user googletest

step "cross build (arm64 preset)"
cmake --preset arm64
timeout 20m cmake --build --preset arm64 -j"$JOBS"

step "test suite under qemu"
# As under Wine, a test that fails is run again (at most three runs): a
# fault of ours fails every run, one of the emulator's does not, and the
# native suite runs every test once without retries.
timeout 15m ctest --preset arm64 -j"$JOBS" --timeout 300 --repeat until-pass:3

step "x86-64 and aarch64 read the same files alike"
build_native_digests
run_arm64() {
  timeout 10m qemu-aarch64 -L "$TARGET_ROOT" "$CROSS/tests/windows/$1" "${@:2}"
}
same_records_as_native linux-aarch64 run_arm64
