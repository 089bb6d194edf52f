#!/usr/bin/env bash
# Sets up and builds zarvon3d, then plays a short game on this machine: the
# test server and one agent on loopback for about 30 simulated seconds, and
# prints the server's summary. With ZARVON_HOST or ZARVON_PORT set, it starts
# the agent alone against that server instead. One line per step; each step's
# own output goes to a log in build/game/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
game="$build/game"
agent="$build/app/zarvon3d"
server="$build/tools/testserver/zarvon3d-testserver"

server_pid=""
agent_pid=""
# the logs worth a look, named on the way out however the script ends
logs=""
finish() {
  [ -n "$agent_pid" ] && kill "$agent_pid" 2>/dev/null || true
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

mkdir -p "$game"
echo "run.sh: checking the packages the build needs (tools/setup.sh installs those missing)"
quietly "$game/setup.txt" bash "$root/tools/setup.sh"
echo "run.sh: building the agent and the test server"
quietly "$game/build.txt" bash "$root/tools/build.sh" "$build" -- zarvon3d zarvon3d-testserver
logs=""

if [ -n "${ZARVON_HOST:-}" ] || [ -n "${ZARVON_PORT:-}" ]; then
  echo "run.sh: the agent against ${ZARVON_HOST:-127.0.0.1}:${ZARVON_PORT:-3100}"
  trap - EXIT INT TERM
  exec "$agent" "$@"
fi

logs="$game/server.txt, $game/agent.txt, $game/ground-truth.jsonl"
# ports the system picks, so that a server already running here is no obstacle
"$server" --port 0 --opponent-port 0 --control-port 0 --duration 30 --log "$game/ground-truth.jsonl" \
  >"$game/server.txt" 2>&1 &
server_pid=$!

port=""
for _ in $(seq 100); do
  port="$(sed -n 's/^zarvon3d-testserver: agents on 127\.0\.0\.1:\([0-9]*\),.*/\1/p' "$game/server.txt")"
  [ -n "$port" ] && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$port" ]; then
  echo "run.sh: the test server did not start:" >&2
  cat "$game/server.txt" >&2
  exit 1
fi

echo "run.sh: test server on port $port; one agent plays for about 30 simulated seconds"
ZARVON_HOST=127.0.0.1 ZARVON_PORT="$port" "$agent" >"$game/agent.txt" 2>&1 &
agent_pid=$!
# the server stops after its 30 s; an agent that ends early, or a game that
# takes longer than five minutes of the clock, stops it too
for _ in $(seq 1500); do
  kill -0 "$server_pid" 2>/dev/null && kill -0 "$agent_pid" 2>/dev/null || break
  sleep 0.2
done
kill -0 "$server_pid" 2>/dev/null && kill "$server_pid"
wait "$server_pid" || true
server_pid=""
# the agent ends once the server has closed its connection
for _ in $(seq 50); do
  kill -0 "$agent_pid" 2>/dev/null || break
  sleep 0.1
done
agent_status=0
if kill -0 "$agent_pid" 2>/dev/null; then
  echo "run.sh: the agent did not end with the server; stopping it" >&2
  kill "$agent_pid"
  agent_status=1
fi
wait "$agent_pid" 2>/dev/null || agent_status=$?
agent_pid=""
sed -n '/^stopped at simulation time/,$p' "$game/server.txt"
exit "$agent_status"
