#!/usr/bin/env bash
# keeper_replay at its edges and on the recorded keeper windows: --help, an
# unknown option, a window that is not there, and a replay of both windows that
# prints the figures of each and, with --cycles, one line per cycle with a value
# for each column of its header. On the league server's vision noise, few
# sightings of a ball at rest predict a roll (more than half did while a step
# between two sightings made a roll), and the keeper that lost the ball from view
# believes it stops where it last saw it (it once chased a stop point 3.9 m away).
# usage: keeper_replay_check.sh KEEPER_REPLAY
set -uo pipefail
replay="$1"
. "$(dirname "$0")/check.sh"

expect_help "$replay" 'usage: keeper_replay '
expect_refused "an unknown option" "$replay" --bogus

"$replay" "$work/missing" >"$work/out" 2>"$work/err"
status=$?
[ $status -eq 1 ] || fail "a missing window exits $status"
grep -q "^keeper_replay: cannot read $work/missing.messages.gz and $work/missing.truth.csv.gz$" "$work/err" ||
  fail "a missing window: $(cat "$work/err")"

"$replay" --cycles "$work/cycles" >"$work/out" 2>/dev/null
status=$?
[ $status -eq 0 ] || fail "the replay exits $status"
for window in still-ball-before-goal keeper-away-from-goal; do
  grep -q "^$window: game time " "$work/out" || fail "no figures of $window: $(cat "$work/out")"
done
columns="$(head -n 1 "$work/cycles" | wc -w)"
[ "$(head -n 1 "$work/cycles" | cut -d ' ' -f 1)" = "gameTime" ] || fail "the header: $(head -n 1 "$work/cycles")"
cycles="$(awk '{ for (i = 2; i <= NF; ++i) if ($i == "cycles,") n += $(i - 1) } END { print n }' "$work/out")"
[ "$(tail -n +2 "$work/cycles" | wc -l)" -eq "$cycles" ] || fail "not one line per cycle ($cycles cycles)"
tail -n +2 "$work/cycles" | awk -v n="$columns" 'NF != n { exit 1 }' || fail "a line without $columns values"
# each window's figures: its name, then "rest SHARE" and "end LINE"
awk '/: game time / { sub(/:$/, "", $1); window = $1 }
     /^  ball at rest / { share = $0; sub(/ %\).*/, "", share); sub(/.*\(/, "", share); print window, "rest", share }
     /^  at the end: / { print window, "end", $0 }' "$work/out" >"$work/figures"
[ "$(grep -c ' rest ' "$work/figures")" -eq 2 ] || fail "not one figure of the ball at rest per window"
while read -r window share; do
  awk -v s="$share" 'BEGIN { exit !(s < 10) }' || fail "$window: $share % of the sightings of a ball at rest predict a roll"
done < <(awk '$2 == "rest" { print $1, $3 }' "$work/figures")
away="$(grep '^keeper-away-from-goal end ' "$work/figures")"
[[ "$away" == *", 0.00 m from it" ]] || fail "the keeper away from its goal: $away"
echo "keeper_replay: --help, an unknown option, a missing window and the recorded windows as expected"
