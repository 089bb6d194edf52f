#!/usr/bin/env bash
# team.sh's number of agents: 3 by default, a warning above 3 (the builds play
# uniform numbers 1 to 3 only), a refusal above 11. The agents are a program
# that ends at once. An option given last without its value is refused (the
# time limit stops a team.sh that loops on it instead).
# usage: team_check.sh TEAM_SH
set -uo pipefail
team="$1"
. "$(dirname "$0")/check.sh"
agent="$(type -P true)"

# count, expected exit status, expected standard output, expected standard error
cases=(
  "|0|team.sh: 3 agents of $agent against 127.0.0.1:3100|"
  "3|0|team.sh: 3 agents of $agent against 127.0.0.1:3100|"
  "5|0|team.sh: 5 agents of $agent against 127.0.0.1:3100|team.sh: warning: the builds play uniform numbers 1 to 3; agents 4 to 5 report \"Wrong uniform number!\" every cycle"
  "12|2||team.sh: -n needs a number from 1 to 11"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r count status out err <<<"$entry"
  args=(--program "$agent")
  [ -z "$count" ] || args+=(-n "$count")
  env -u ZARVON_HOST -u ZARVON_PORT bash "$team" "${args[@]}" >"$work/out" 2>"$work/err"
  actual=$?
  [ "$actual" -eq "$status" ] || fail "-n '$count' exits $actual"
  [ "$(cat "$work/out")" = "$out" ] || fail "-n '$count' prints: $(cat "$work/out")"
  [ "$(cat "$work/err")" = "$err" ] || fail "-n '$count' reports: $(cat "$work/err")"
done

for option in -n --program --host --port --log-dir; do
  timeout 20 bash "$team" --three-player "$option" >"$work/out" 2>"$work/err"
  actual=$?
  [ "$actual" -eq 2 ] || fail "$option without its value exits $actual"
  [ "$(head -n 1 "$work/err")" = "team.sh: $option needs a value" ] || fail "$option without its value reports: $(cat "$work/err")"
done
echo "team.sh: default, three, five and twelve agents as expected; options without their value refused"
