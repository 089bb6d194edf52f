#!/usr/bin/env bash
# The tools' --help and -h print their usage and exit 0; an argument that a
# tool without options does not take is refused with its usage and exit
# status 2. A tool that ignored them would set up, build or play instead: the
# time limit stops it.
# usage: help_check.sh TOOLS_DIR
set -uo pipefail
tools="$1"
. "$(dirname "$0")/check.sh"
limit=20

for tool in run.sh test.sh setup.sh build.sh team.sh; do
  for option in --help -h; do
    timeout "$limit" bash "$tools/$tool" "$option" >"$work/out" 2>"$work/err"
    actual=$?
    [ "$actual" -eq 0 ] || fail "$tool $option exits $actual"
    head -n 1 "$work/out" | grep -Eq "^usage: tools/$tool( |$)" || fail "$tool $option prints: $(cat "$work/out")"
    [ ! -s "$work/err" ] || fail "$tool $option reports: $(cat "$work/err")"
  done
done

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
echo "tools: --help and -h show the usage, unknown arguments are refused"
