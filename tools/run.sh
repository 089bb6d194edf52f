#!/usr/bin/env bash
# Sets up and builds zarvon3d, then plays a short game on this machine: the
# test server and one agent on loopback for about 30 simulated seconds, and
# prints the server's summary. With ZARVON_HOST or ZARVON_PORT set, it starts
# the agent alone against that server instead.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
bash "$root/tools/setup.sh"
bash "$root/tools/build.sh" "$build"

agent="$build/app/zarvon3d"
server="$build/tools/testserver/zarvon3d-testserver"

if [ -n "${ZARVON_HOST:-}" ] || [ -n "${ZARVON_PORT:-}" ]; then
  exec "$agent" "$@"
fi

game="$build/game"
mkdir -p "$game"
# ports the system picks, so that a server already running here is no obstacle
"$server" --port 0 --opponent-port 0 --control-port 0 --duration 30 --log "$game/ground-truth.jsonl" \
  >"$game/server.txt" 2>&1 &
server_pid=$!
agent_pid=""
cleanup() {
  [ -n "$agent_pid" ] && kill "$agent_pid" 2>/dev/null || true
  kill "$server_pid" 2>/dev/null || true
}
trap cleanup EXIT

port=""
for _ in $(seq 100); do
  port="$(sed -n 's/^zarvon3d-testserver: agents on 127\.0\.0\.1:\([0-9]*\),.*/\1/p' "$game/server.txt")"
  [ -n "$port" ] && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$port" ]; then
  echo "the test server did not start:" >&2
  cat "$game/server.txt" >&2
  exit 1
fi

echo "test server on port $port; one agent plays for about 30 simulated seconds"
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
# the agent ends once the server has closed its connection
for _ in $(seq 50); do
  kill -0 "$agent_pid" 2>/dev/null || break
  sleep 0.1
done
agent_status=0
if kill -0 "$agent_pid" 2>/dev/null; then
  echo "the agent did not end with the server; stopping it" >&2
  kill "$agent_pid"
  agent_status=1
fi
wait "$agent_pid" 2>/dev/null || agent_status=$?
agent_pid=""
sed -n '/^stopped at simulation time/,$p' "$game/server.txt"
echo "logs: $game/server.txt, $game/agent.txt, $game/ground-truth.jsonl"
exit "$agent_status"
