#!/usr/bin/env bash
# Configures and builds zarvon3d into build/ (or the folder given), with extra
# CMake options after it; targets after "--" build only those.
# usage: tools/build.sh [DIR] [CMAKE_OPTION...] [-- TARGET...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/build}"
shift || true
options=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  options+=("$1")
  shift
done
shift || true
targets=()
for target in "$@"; do
  targets+=(--target "$target")
done
cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)" "${targets[@]}"
