#!/usr/bin/env bash
# Starts a team: N agents of one build against one server, in the foreground.
# Ctrl-C (or SIGTERM to this script) stops every agent it started; it also ends
# when all agents have ended (the server stopped). Exit status 0 when every
# agent ended with 0.
set -uo pipefail

usage() {
    cat <<'EOF'
usage: tools/team.sh [options]
  -n N             number of agents (3: every build plays uniform numbers 1 to 3;
                   up to 11 start, the others report a wrong number every cycle)
  --three-player   the three-player build (zarvon3d-three-player) instead of zarvon3d
  --program PATH   the agent program to run (default: build/app/<program> of this checkout,
                   else <program> on PATH)
  --host HOST      server host (ZARVON_HOST, else 127.0.0.1)
  --port PORT      server agent port (ZARVON_PORT, else 3100; the test server's
                   second team plays on 3101)
  --log-dir DIR    each agent's terminal output to DIR/agent-<i>.out instead of this terminal
  -h, --help       this text
EOF
}

root="$(cd "$(dirname "$0")/.." && pwd)"
# every build plays uniform numbers 1 to 3
playing=3
count=$playing
name=zarvon3d
program=""
log_dir=""
# called with the arguments left: an option given last without its value
# would make "shift 2" fail and leave it in place, to be read for ever
needs_value() {
    if [ $# -lt 2 ]; then
        echo "team.sh: $1 needs a value" >&2
        usage >&2
        exit 2
    fi
}
while [ $# -gt 0 ]; do
    case "$1" in
        -n) needs_value "$@"; count="$2"; shift 2 ;;
        --three-player) name=zarvon3d-three-player; shift ;;
        --program) needs_value "$@"; program="$2"; shift 2 ;;
        --host) needs_value "$@"; export ZARVON_HOST="$2"; shift 2 ;;
        --port) needs_value "$@"; export ZARVON_PORT="$2"; shift 2 ;;
        --log-dir) needs_value "$@"; log_dir="$2"; shift 2 ;;
        -h|--help) usage; exit 0 ;;
        *) echo "team.sh: unknown option $1" >&2; usage >&2; exit 2 ;;
    esac
done

if ! [[ "$count" =~ ^[0-9]+$ ]] || [ "$count" -lt 1 ] || [ "$count" -gt 11 ]; then
    echo "team.sh: -n needs a number from 1 to 11" >&2
    exit 2
fi
if [ "$count" -gt "$playing" ]; then
    echo "team.sh: warning: the builds play uniform numbers 1 to $playing; agents $((playing + 1)) to $count report \"Wrong uniform number!\" every cycle" >&2
fi
if [ -z "$program" ]; then
    if [ -x "$root/build/app/$name" ]; then
        program="$root/build/app/$name"
    else
        program="$(command -v "$name" || true)"
    fi
fi
if [ -z "$program" ] || [ ! -x "$program" ]; then
    echo "team.sh: no $name program found (build it, or name it with --program)" >&2
    exit 2
fi
if [ -n "$log_dir" ]; then
    mkdir -p "$log_dir" || exit 2
fi

pids=()
alive() {
    for pid in "${pids[@]}"; do
        kill -0 "$pid" 2>/dev/null && return 0
    done
    return 1
}
stop() {
    trap - INT TERM
    echo "team.sh: stopping ${#pids[@]} agents"
    # the agent leaves cleanly on SIGINT; SIGTERM for one that is still starting
    kill -INT "${pids[@]}" 2>/dev/null
    for _ in $(seq 1 50); do
        alive || break
        sleep 0.1
    done
    kill -TERM "${pids[@]}" 2>/dev/null
    wait
    exit 130
}
trap stop INT TERM

echo "team.sh: $count agents of $program against ${ZARVON_HOST:-127.0.0.1}:${ZARVON_PORT:-3100}"
for i in $(seq 1 "$count"); do
    if [ -n "$log_dir" ]; then
        "$program" >"$log_dir/agent-$i.out" 2>&1 &
    else
        "$program" &
    fi
    pids+=("$!")
    # one at a time, so that the server numbers them in start order
    sleep 0.2
done

status=0
for pid in "${pids[@]}"; do
    wait "$pid" || status=1
done
exit "$status"
