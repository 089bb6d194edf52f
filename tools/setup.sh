#!/usr/bin/env bash
# Installs what zarvon3d needs to build and test, from Debian's packages.
set -euo pipefail
usage() {
  cat <<'USAGE'
usage: tools/setup.sh
  installs, from Debian's packages, those that zarvon3d needs to build and
  test and that are missing (as root, or through sudo)
  -h, --help   this text
USAGE
}
. "$(dirname "$0")/no-options.sh"
takes_no_options "$@"
packages=(cmake g++ make pkg-config ruby-dev libode-dev googletest libgtest-dev libgmock-dev libbenchmark-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
