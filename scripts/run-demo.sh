#!/usr/bin/env bash
# Sets everything up and runs the main job: the demo HMI host with the
# simulated vehicle.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${AC_BUILD_DIR:-$ROOT/build}"
"$ROOT/scripts/setup.sh"
if [ -x "$BUILD_DIR/bin/hmi-host" ]; then
    exec "$ROOT/host/run-default.sh" "$BUILD_DIR" "$@"
fi
echo "hmi-host was not built" >&2; exit 1
