#!/usr/bin/env bash
# Sets up and builds zarvon3d, then runs one agent against the simulation server
# at ZARVON_HOST:ZARVON_PORT (default 127.0.0.1:3100). Arguments go to the program.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/setup.sh"
bash "$root/tools/build.sh" "$root/build"
exec "$root/build/app/zarvon3d" "$@"
