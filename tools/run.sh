#!/usr/bin/env bash
# Sets up and builds zarvon3d, then plays a short game on this machine: the
# test server and two teams of three, one of each build, on loopback for about
# 30 simulated seconds, and prints the server's summary. With ZARVON_HOST or
# ZARVON_PORT set, it starts the agent alone against that server instead. One
# line per step; each step's own output goes to a log in build/game/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
usage() {
  cat <<'USAGE'
usage: tools/run.sh
  installs what is missing (tools/setup.sh), builds both agent builds and the
  test server into build/, and plays a game on this machine: zarvon3d against
  zarvon3d-three-player, three agents each, for about 30 simulated seconds;
  prints the server's summary, with the logs in build/game/; the line before
  the game names each team's build and side. It builds with
  CMAKE_BUILD_PARALLEL_LEVEL jobs at once when that is set, else one per core
  (tools/build.sh)
  With ZARVON_HOST and/or ZARVON_PORT set, it starts no server and runs one
  zarvon3d against the server there (127.0.0.1 and 3100 for the one not set).
  -h, --help   this text
USAGE
}
. "$root/tools/no-options.sh"
takes_no_options "$@"
build="$root/build"
game="$build/game"
agent="$build/app/zarvon3d"
server="$build/tools/testserver/zarvon3d-testserver"
# each team.sh's default, three agents
agents=6
game_seconds=30
# the second team's name, which the server gives it whatever its agents' init
# says: both builds call themselves the same
opponent_team=ThreePlayer

server_pid=""
team_pids=()
# the logs worth a look, named on the way out however the script ends
logs=""
finish() {
  # team.sh stops its agents on SIGTERM (SIGINT is ignored by background jobs)
  [ ${#team_pids[@]} -eq 0 ] || kill -TERM "${team_pids[@]}" 2>/dev/null || true
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  [ -n "$logs" ] && echo "logs: $logs"
}
trap finish EXIT
trap 'echo; exit 130' INT TERM

# Runs a command with its output in a log; on failure shows the log's end and
# stops. A step stopped by Ctrl-C exits 130 (cmake) or higher rather than dying
# of the signal, so bash would not run the trap: it is no failure to show.
quietly() {
  local log="$1"
  shift
  logs="$log"
  local status=0
  "$@" >"$log" 2>&1 || status=$?
  if [ "$status" -ge 128 ]; then
    echo
    exit 130
  fi
  if [ "$status" -ne 0 ]; then
    echo "run.sh: that failed; the end of its log:" >&2
    tail -n 20 "$log" >&2
    exit 1
  fi
}

alive() {
  kill -0 "$1" 2>/dev/null
}

teams_alive() {
  alive "${team_pids[0]}" || alive "${team_pids[1]}"
}

# The teams and their sides from the server's lines "agent N plays for TEAM as
# SIDE UNUM", one "TEAM SIDE" line each.
joined_teams() {
  sed -n 's/^agent [0-9]* plays for \([^ ]*\) as \([a-z]*\) .*/\1 \2/p' "$game/server.txt" | sort -u
}

# "team TEAM (BUILD) on the SIDE", the side the server gave the team.
team_of() {
  local side
  side="$(joined_teams | sed -n "s/^$2 //p")"
  echo "team $2 ($1) on the $side"
}

# One framed message to the test server's control port: a 4-byte big-endian
# length (the message is shorter than 256 bytes), then the text.
control() {
  printf '\0\0\0'"\\$(printf '%03o' "${#2}")"'%s' "$2" >"/dev/tcp/127.0.0.1/$1"
}

mkdir -p "$game"
echo "run.sh: checking the packages the build needs (tools/setup.sh installs those missing)"
quietly "$game/setup.txt" bash "$root/tools/setup.sh"
echo "run.sh: building both agent builds and the test server"
quietly "$game/build.txt" bash "$root/tools/build.sh" "$build" -- zarvon3d zarvon3d-three-player zarvon3d-testserver
logs=""

if [ -n "${ZARVON_HOST:-}" ] || [ -n "${ZARVON_PORT:-}" ]; then
  echo "run.sh: the agent against ${ZARVON_HOST:-127.0.0.1}:${ZARVON_PORT:-3100}"
  trap - EXIT INT TERM
  exec "$agent"
fi

logs="$game/server.txt, $game/team1.txt, $game/team2.txt, $game/team1/, $game/team2/, $game/ground-truth.jsonl"
# ports the system picks, so that a server already running here is no
# obstacle; the kick-off waits for the command below, so that no late agent
# misses the time before it
"$server" --port 0 --opponent-port 0 --control-port 0 --kickoff-delay -1 --duration "$game_seconds" \
  --opponent "$opponent_team" --log "$game/ground-truth.jsonl" >"$game/server.txt" 2>&1 &
server_pid=$!

ports=""
for _ in $(seq 100); do
  ports="$(sed -n 's/^zarvon3d-testserver: agents on 127\.0\.0\.1:\([0-9]*\), .* on port \([0-9]*\), control on port \([0-9]*\),.*/\1 \2 \3/p' \
    "$game/server.txt")"
  [ -n "$ports" ] && break
  alive "$server_pid" || break
  sleep 0.1
done
if [ -z "$ports" ]; then
  echo "run.sh: the test server did not start:" >&2
  cat "$game/server.txt" >&2
  exit 1
fi
read -r port opponent_port control_port <<<"$ports"

echo "run.sh: test server on ports $port and $opponent_port; a team of zarvon3d and one of zarvon3d-three-player join"
bash "$root/tools/team.sh" --program "$agent" --port "$port" --log-dir "$game/team1" \
  >"$game/team1.txt" 2>&1 &
team_pids+=("$!")
bash "$root/tools/team.sh" --three-player --program "$build/app/zarvon3d-three-player" --port "$opponent_port" \
  --log-dir "$game/team2" >"$game/team2.txt" 2>&1 &
team_pids+=("$!")

joined=0
for _ in $(seq 600); do
  joined="$(grep -c ' plays for ' "$game/server.txt" || true)"
  [ "$joined" -ge "$agents" ] && break
  alive "$server_pid" && teams_alive || break
  sleep 0.1
done
if [ "$joined" -lt "$agents" ]; then
  echo "run.sh: only $joined of the $agents agents joined" >&2
  exit 1
fi
# a moment for the last to take its place
sleep 1
# the first team is named by its agents' init
own_team="$(joined_teams | grep -v "^$opponent_team " | cut -d ' ' -f 1 || true)"
if ! control "$control_port" "(kickOff Left)"; then
  echo "run.sh: the test server took no kick-off command" >&2
  exit 1
fi
echo "run.sh: all $agents on the field: $(team_of zarvon3d "$own_team"), $(team_of zarvon3d-three-player "$opponent_team");" \
  "kick-off, about $game_seconds simulated seconds of play"

# the server stops after its 30 s; a game that takes longer than five minutes
# of the clock is stopped
for _ in $(seq 1500); do
  alive "$server_pid" || break
  sleep 0.2
done
alive "$server_pid" && kill "$server_pid"
wait "$server_pid" || true
server_pid=""
# the agents, and with them their team.sh, end once the server has closed
# their connections
for _ in $(seq 50); do
  teams_alive || break
  sleep 0.1
done
status=0
for pid in "${team_pids[@]}"; do
  if alive "$pid"; then
    echo "run.sh: a team did not end with the server; stopping it" >&2
    kill -TERM "$pid"
  fi
  wait "$pid" 2>/dev/null || status=1
done
team_pids=()
sed -n '/^stopped at simulation time/,$p' "$game/server.txt"
exit "$status"
