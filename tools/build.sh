#!/usr/bin/env bash
# Configures and builds zarvon3d into build/ (or the folder given), with extra
# CMake options after it; targets after "--" build only those. The job count
# is CMake's own CMAKE_BUILD_PARALLEL_LEVEL, else one per core.
set -euo pipefail
usage() {
  cat <<'USAGE'
usage: tools/build.sh [DIR] [CMAKE_OPTION...] [-- TARGET...]
  configures (RelWithDebInfo) and builds zarvon3d into DIR (build/ of this
  checkout if none is given or the first argument is an option), with the
  CMake options given; the targets after "--" build only those. It runs
  CMAKE_BUILD_PARALLEL_LEVEL jobs at once when that is set, else one per core
  -h, --help   this text
USAGE
}
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$root/build"
# a first argument that is an option is no folder
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
  dir="$1"
  shift
fi
options=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  case "$1" in
    -h|--help) usage; exit 0 ;;
  esac
  options+=("$1")
  shift
done
shift || true
targets=()
for target in "$@"; do
  targets+=(--target "$target")
done
cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
cmake --build "$dir" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" "${targets[@]}"
