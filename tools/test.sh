#!/usr/bin/env bash
# Sets up, builds and runs the tests: once as they ship, once under AddressSanitizer and UBSan.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
usage() {
  cat <<'USAGE'
usage: tools/test.sh
  installs what is missing (tools/setup.sh), builds into build/ and runs the
  tests, then builds into build-asan/ and runs them under AddressSanitizer and
  UBSan (the team games, which take many times longer there, in build/ only).
  Builds run CMAKE_BUILD_PARALLEL_LEVEL jobs at once and ctest runs
  CTEST_PARALLEL_LEVEL tests at once when these are set, else one per core
  -h, --help   this text
USAGE
}
. "$root/tools/no-options.sh"
takes_no_options "$@"
bash "$root/tools/setup.sh"
# CMake's own variable for ctest, as build.sh honours CMAKE_BUILD_PARALLEL_LEVEL
jobs="${CTEST_PARALLEL_LEVEL:-$(nproc)}"

bash "$root/tools/build.sh" "$root/build"
(cd "$root/build" && ctest --output-on-failure -j "$jobs")

# -O1 keeps the sanitizer build quick to compile and still fast enough to run
bash "$root/tools/build.sh" "$root/build-asan" -DZARVON_SANITIZE=ON -DZARVON_BENCH=OFF \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1"
# whole team games take many times the CI budget under the sanitizers; the
# plain build plays them, and the one-agent games still run here
(cd "$root/build-asan" && UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j "$jobs" --label-exclude team-game)
