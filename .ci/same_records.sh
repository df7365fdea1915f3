# Sourced by the scripts of the cross builds (.ci/windows.sh, .ci/arm64.sh):
# every fixture, example and corpus file read by a native x86-64 Linux build
# and by the cross build must give the same output of
#   record_digest: every read function on every file, the records (every
#                  byte but the pointers, and every block hung from them) and
#                  the messages;
#   scan_digest:   every number scan of the library.
# The native programs are built once, in build/native-digests, for every
# script that needs them.

SAME_RECORDS_INPUTS=(tests/fixtures examples fuzz/corpus)
SAME_RECORDS_NATIVE=build/native-digests

build_native_digests() {
  cmake -S . -B "$SAME_RECORDS_NATIVE" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPULLFILE_TOOLS=OFF \
    >/dev/null
  timeout 10m cmake --build "$SAME_RECORDS_NATIVE" -j"$(nproc)" --target record_digest scan_digest
}

# same_records_as_native LABEL RUNNER: RUNNER NAME ARGUMENTS... runs the cross
# build's program NAME, bounded in time, and writes its standard output with
# LF line ends.
same_records_as_native() {
  local label=$1 runner=$2 name native cross
  for name in record_digest scan_digest; do
    native=$SAME_RECORDS_NATIVE/$name.linux-x86-64.txt
    cross=$SAME_RECORDS_NATIVE/$name.$label.txt
    timeout 10m "$SAME_RECORDS_NATIVE/tests/windows/$name" "${SAME_RECORDS_INPUTS[@]}" >"$native"
    "$runner" "$name" "${SAME_RECORDS_INPUTS[@]}" >"$cross"
    if ! cmp -s "$native" "$cross"; then
      echo "$name: the x86-64 Linux and the $label builds differ:"
      diff "$native" "$cross" | head -40
      return 1
    fi
    echo "$name: $(wc -l <"$native") lines alike"
  done
}
