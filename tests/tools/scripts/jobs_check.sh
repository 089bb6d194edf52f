#!/usr/bin/env bash
# build.sh and test.sh run as many jobs as CMAKE_BUILD_PARALLEL_LEVEL and
# CTEST_PARALLEL_LEVEL say, one per core when they are not set. The scripts run
# in a copy of tools/ with set-up doing nothing, and cmake, ctest and nproc are
# stand-ins on PATH that note how they were called.
# usage: jobs_check.sh TOOLS_DIR
set -uo pipefail
tools="$1"
. "$(dirname "$0")/check.sh"
cores=7

root="$work/checkout"
mkdir -p "$root/tools" "$root/build" "$root/build-asan" "$work/bin"
cp "$tools/build.sh" "$tools/test.sh" "$tools/no-options.sh" "$root/tools/"
echo 'exit 0' >"$root/tools/setup.sh"
for stand_in in cmake ctest; do
  printf '#!/usr/bin/env bash\necho "%s $*" >>"%s"\n' "$stand_in" "$work/calls" >"$work/bin/$stand_in"
done
printf '#!/usr/bin/env bash\necho %s\n' "$cores" >"$work/bin/nproc"
chmod +x "$work/bin"/*

# the jobs each build and each ctest run asks for, one line per call
jobs_asked() {
  sed -n -e 's/^cmake --build .* -j \([^ ]*\).*/build \1/p' -e 's/^ctest .*-j \([^ ]*\).*/ctest \1/p' "$work/calls" |
    tr '\n' ' '
}

# script, CMAKE_BUILD_PARALLEL_LEVEL, CTEST_PARALLEL_LEVEL, the jobs asked
cases=(
  "build.sh|||build $cores "
  "build.sh|3||build 3 "
  "test.sh|||build $cores ctest $cores build $cores ctest $cores "
  "test.sh|3|2|build 3 ctest 2 build 3 ctest 2 "
)
for entry in "${cases[@]}"; do
  IFS='|' read -r script build_jobs test_jobs expected <<<"$entry"
  environment=(env -u CMAKE_BUILD_PARALLEL_LEVEL -u CTEST_PARALLEL_LEVEL PATH="$work/bin:$PATH")
  [ -z "$build_jobs" ] || environment+=(CMAKE_BUILD_PARALLEL_LEVEL="$build_jobs")
  [ -z "$test_jobs" ] || environment+=(CTEST_PARALLEL_LEVEL="$test_jobs")
  : >"$work/calls"
  "${environment[@]}" bash "$root/tools/$script" >"$work/out" 2>&1 || fail "$script: $(cat "$work/out")"
  [ "$(jobs_asked)" = "$expected" ] ||
    fail "$script with '$build_jobs' build jobs and '$test_jobs' test jobs asks for: $(jobs_asked) (calls: $(cat "$work/calls"))"
done
echo "build.sh and test.sh: the environment's job counts, else one per core"
