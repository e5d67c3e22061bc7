#!/usr/bin/env bash
# Prepares the browser test of hmi-host's panel for a build folder: Debian's
# Chromium, and playwright-core from the npm registry at the version that
# host/panel/tests/package-lock.json pins, installed by `npm ci` into
# BUILD_DIR/panel-browser/ (never into the sources). Without npm the test is
# skipped, and this says so. Usage: scripts/ensure-panel-browser.sh BUILD_DIR
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${1:?usage: $0 BUILD_DIR}"
"$ROOT/scripts/ensure-packages.sh" chromium
if ! command -v npm > /dev/null; then
    echo "no npm: the panel's browser test will be skipped" >&2
    exit 0
fi
dir="$BUILD_DIR/panel-browser"
mkdir -p "$dir"
# npm ci again only when the pinned version changed.
if ! cmp -s "$ROOT/host/panel/tests/package-lock.json" "$dir/package-lock.json" ||
    [ ! -d "$dir/node_modules/playwright-core" ]; then
    cp "$ROOT/host/panel/tests/package.json" "$ROOT/host/panel/tests/package-lock.json" "$dir/"
    (cd "$dir" && npm ci --ignore-scripts --no-audit --no-fund)
fi
