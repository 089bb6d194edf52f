#!/usr/bin/env bash
# Sets up and builds zarvon3d, then builds what exists of the program.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/setup.sh"
bash "$root/tools/build.sh" "$root/build"
