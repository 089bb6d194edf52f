#!/usr/bin/env bash
# The tools' --help and -h print their usage and exit 0, and so does the test
# server's --help; an argument that a tool without options does not take is
# refused with its usage and exit status 2. A tool that ignored them would set
# up, build or play instead: the time limit stops it.
# usage: help_check.sh TOOLS_DIR TEST_SERVER
set -uo pipefail
tools="$1"
server="$2"
. "$(dirname "$0")/check.sh"
limit=20

# usage: shows_usage NAME COMMAND...; the usage's first line names NAME
shows_usage() {
  local name="$1"
  shift
  timeout "$limit" "$@" >"$work/out" 2>"$work/err"
  local actual=$?
  [ "$actual" -eq 0 ] || fail "$* exits $actual"
  head -n 1 "$work/out" | grep -Eq "^usage: $name( |$)" || fail "$* prints: $(cat "$work/out")"
  [ ! -s "$work/err" ] || fail "$* reports: $(cat "$work/err")"
}

for tool in run.sh test.sh setup.sh build.sh team.sh; do
  for option in --help -h; do
    shows_usage "tools/$tool" bash "$tools/$tool" "$option"
  done
done
shows_usage zarvon3d-testserver "$server" --help

for tool in run.sh test.sh setup.sh; do
  for argument in --bogus game; do
    timeout "$limit" bash "$tools/$tool" "$argument" >"$work/out" 2>"$work/err"
    actual=$?
    [ "$actual" -eq 2 ] || fail "$tool $argument exits $actual"
    [ ! -s "$work/out" ] || fail "$tool $argument prints: $(cat "$work/out")"
    [ "$(head -n 1 "$work/err")" = "$tool: unknown argument $argument" ] &&
      grep -Eq "^usage: tools/$tool( |$)" "$work/err" || fail "$tool $argument reports: $(cat "$work/err")"
  done
done
echo "tools: --help and -h show the usage, unknown arguments are refused; the test server's --help shows its usage"
