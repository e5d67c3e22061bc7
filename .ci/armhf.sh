#!/usr/bin/env bash
# CI: cross-build for the 32-bit ARM head unit and run the whole test suite
# under qemu-arm. The script installs what it needs (armhf multiarch, cross
# compilers, armhf Qt 5, qemu-user) and fails on any build or test failure.
set -euo pipefail
cd "$(dirname "$0")/.."
exec scripts/cross-test-armhf.sh "$@"
