#!/usr/bin/env bash
# A replay of an agent's log (trace_replay, decision_replay) at its edges and on a
# real server's perceptions: --help, no argument, a missing file, and a replay whose
# every line has a value for each column its header names and --help explains.
# usage: replay_check.sh REPLAY PERCEPTIONS
set -uo pipefail
replay="$1"
perceptions="$2"
name="$(basename "$replay")"
. "$(dirname "$0")/check.sh"

expect_help "$replay" "usage: $name [A-Z_]* *"
expect_refused "no argument" "$replay"

"$replay" "$work/missing.log" >"$work/out" 2>"$work/err"
status=$?
[ $status -eq 1 ] || fail "a missing file exits $status"
[ "$(cat "$work/err")" = "$name: cannot read $work/missing.log" ] || fail "a missing file: $(cat "$work/err")"
[ ! -s "$work/out" ] || fail "a missing file prints a header"

# an agent's log holds each received message after "message "
sed 's/^/message /' "$perceptions" >"$work/agent.log"
"$replay" "$work/agent.log" >"$work/out" 2>/dev/null
status=$?
[ $status -eq 0 ] || fail "the replay exits $status"
columns="$(head -n 1 "$work/out" | wc -w)"
[ "$(head -n 1 "$work/out" | cut -d ' ' -f 1)" = "time" ] || fail "the header: $(head -n 1 "$work/out")"
for name in $(head -n 1 "$work/out"); do
  grep -q "^  $name\b" "$work/help" || fail "--help does not explain the column $name"
done
[ "$(tail -n +2 "$work/out" | wc -l)" -eq "$(wc -l <"$perceptions")" ] || fail "not one line per message"
tail -n +2 "$work/out" | awk -v n="$columns" 'NF != n { exit 1 }' || fail "a line without $columns values"
echo "$name: --help, no argument, a missing file and $(wc -l <"$perceptions") messages as expected"
