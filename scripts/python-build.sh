# Sourced, from the tree top, by the scripts that run Python against the
# shared library of a build (.ci/python.sh, scripts/doc-pictures.sh), with
# their arguments: sets build (the first argument, default build/default,
# its library built when missing) and python (Debian's /usr/bin/python3
# first: it has the python3-* packages).
build=${1:-build/default}
if [[ ! -e $build/libpullfile.so ]]; then
  cmake --preset default >/dev/null
  cmake --build --preset default -j"$(nproc)" --target pullfile
fi
python=/usr/bin/python3
[[ -x $python ]] || python=python3
