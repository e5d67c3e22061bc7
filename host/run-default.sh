#!/usr/bin/env bash
# Runs the demo host with its default scenario, a tour of every screen, or the
# one given with --scenario. With a display it opens the window and leaves it
# open after the scenario; without one ($DISPLAY and $WAYLAND_DISPLAY empty) it
# runs offscreen, writes the scenario's screenshots and says where they are.
# Screenshots it does not write are left alone.
# Usage: host/run-default.sh BUILD_DIR [hmi-host options]
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD_DIR="${1:?usage: run-default.sh BUILD_DIR [hmi-host options]}"
shift
HOST="$BUILD_DIR/bin/hmi-host"

# The scenario hmi-host will play: the last --scenario given, else the tour.
SCENARIO="$HERE/scenarios/tour.scn"
DEFAULT=(--scenario "$SCENARIO")
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
    case "${args[i]}" in
    --scenario=*) SCENARIO="${args[i]#--scenario=}" DEFAULT=() ;;
    --scenario) SCENARIO="${args[i + 1]:-}" DEFAULT=() ;;
    esac
done

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    SHOTS="${AC_SCREENSHOT_DIR:-$BUILD_DIR/screenshots}"
    mkdir -p "$SHOTS"
    echo "No display: running hmi-host offscreen on $SCENARIO"
    status=0
    "$HOST" --offscreen "${DEFAULT[@]}" --screenshot-dir "$SHOTS" "$@" || status=$?
    echo "Screenshots are in $SHOTS"
    exit "$status"
fi
exec "$HOST" "${DEFAULT[@]}" "$@"
