#!/usr/bin/env bash
# Installs, with apt-get, the Debian packages that building and testing
# pullfile needs and that this machine lacks.  Usage: install-deps.sh [extra packages]
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  libcli11-dev nlohmann-json3-dev
  python3 python3-numpy python3-matplotlib python3-scipy python3-plotly
  chromium chromium-driver python3-selenium
  python3-pip python3-setuptools python3-wheel
  python3-pandas python3-xarray python3-netcdf4 python3-tqdm
  python3-dask python3-distributed
  locales
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done

if ((${#missing[@]})); then
  sudo=""
  if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
  echo "installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# A decimal-comma locale, so the tests can show that numbers do not follow
# the host's locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf8$'; then
  sudo=""
  if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
  $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8 2>/dev/null || true
fi
