#!/usr/bin/env bash
# run.sh's game says which team is which build and on which side: the
# three-player build plays on the server's second port under a name of its
# own, and the sides are those the server gave. run.sh runs in a copy of
# tools/ with set-up and build doing nothing; the server is the test server
# with a one-second game in real time (the stand-ins do not answer), and each
# agent a stand-in that builds its robot, joins as team StandIn (both builds
# call themselves the same) and stays until the server closes.
# usage: run_check.sh TOOLS_DIR TEST_SERVER
set -uo pipefail
tools="$1"
server="$2"
. "$(dirname "$0")/check.sh"

root="$work/checkout"
mkdir -p "$root/tools" "$root/build/app" "$root/build/tools/testserver"
cp "$tools/run.sh" "$tools/team.sh" "$tools/no-options.sh" "$root/tools/"
echo 'exit 0' >"$root/tools/setup.sh"
echo 'exit 0' >"$root/tools/build.sh"
cat >"$root/build/tools/testserver/zarvon3d-testserver" <<EOF
#!/usr/bin/env bash
args=(--realtime)
while [ \$# -gt 0 ]; do
  case "\$1" in
    --duration) args+=(--duration 1); shift 2 ;;
    *) args+=("\$1"); shift ;;
  esac
done
exec "$server" "\${args[@]}"
EOF
for build in zarvon3d zarvon3d-three-player; do
  cat >"$root/build/app/$build" <<EOF
#!/usr/bin/env bash
echo "$build \$ZARVON_PORT" >>"$work/agents"
exec 3<>"/dev/tcp/127.0.0.1/\$ZARVON_PORT"
send() {
  printf '\\0\\0\\0'"\\\\\$(printf '%03o' "\${#1}")"'%s' "\$1" >&3
}
send "(scene rsg/agent/nao/nao.rsg)"
# the first perception: the robot is built, so that it can join
head -c 4 <&3 >/dev/null
send "(init (unum 0)(teamname StandIn))"
cat <&3 >/dev/null
EOF
done
chmod +x "$root/build/app"/* "$root/build/tools/testserver/zarvon3d-testserver"

env -u ZARVON_HOST -u ZARVON_PORT timeout 120 bash "$root/tools/run.sh" >"$work/out" 2>&1
status=$?
log="$root/build/game/server.txt"
[ "$status" -eq 0 ] || fail "run.sh exits $status: $(cat "$work/out") (server: $(cat "$log"))"

# the server's ports, and the side of each team as it printed them
read -r opponent_port opponent_team <<<"$(sed -n 's/^zarvon3d-testserver: .*, team \([^ ]*\) on port \([0-9]*\),.*/\2 \1/p' "$log")"
side_of() {
  sed -n "s/^agent [0-9]* plays for $1 as \([a-z]*\) .*/\1/p" "$log" | sort -u
}
[ -n "$opponent_team" ] && [ "$opponent_team" != StandIn ] && [ "$opponent_team" != Opponent ] ||
  fail "the second team is named '$opponent_team'"
grep -qx "zarvon3d-three-player $opponent_port" "$work/agents" && ! grep -q "^zarvon3d $opponent_port\$" "$work/agents" ||
  fail "not the three-player build alone on the second port $opponent_port: $(cat "$work/agents")"
expected="run.sh: all 6 on the field: team StandIn (zarvon3d) on the $(side_of StandIn), team $opponent_team (zarvon3d-three-player) on the $(side_of "$opponent_team"); kick-off, about 30 simulated seconds of play"
grep -qxF "$expected" "$work/out" || fail "run.sh says: $(cat "$work/out"), not: $expected"
[ "$(side_of StandIn)$(side_of "$opponent_team")" = leftright ] || [ "$(side_of StandIn)$(side_of "$opponent_team")" = rightleft ] ||
  fail "the server's sides: $(cat "$log")"
grep -q "^  id team " "$work/out" || fail "no summary: $(cat "$work/out")"
echo "run.sh: the line before the game names team $opponent_team as zarvon3d-three-player and each team's side"
