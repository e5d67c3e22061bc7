#!/usr/bin/env bash
# Runs the demo host with its default scenario, a tour of every screen. With a
# display it opens the window and leaves it open after the tour; without one
# ($DISPLAY and $WAYLAND_DISPLAY empty) it runs offscreen, writes a screenshot
# of each screen and says where they are.
# Usage: host/run-default.sh BUILD_DIR [hmi-host options]
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD_DIR="${1:?usage: run-default.sh BUILD_DIR [hmi-host options]}"
shift
HOST="$BUILD_DIR/bin/hmi-host"
SCENARIO="$HERE/scenarios/tour.scn"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    SHOTS="${AC_SCREENSHOT_DIR:-$BUILD_DIR/screenshots}"
    mkdir -p "$SHOTS"
    rm -f "$SHOTS"/*.png
    echo "No display: running hmi-host offscreen on $SCENARIO"
    status=0
    "$HOST" --offscreen --scenario "$SCENARIO" --screenshot-dir "$SHOTS" "$@" || status=$?
    echo "Screenshots are in $SHOTS"
    exit "$status"
fi
exec "$HOST" --scenario "$SCENARIO" "$@"
