#!/usr/bin/env bash
# CI stage: the Debian packages for amd64 (from build/) and armhf (from the
# cross build build-armhf/), each checked with dpkg-deb, unpacked into a
# scratch root and built against by the consumer project (tests/consumer).
# Runs after the native suite and the armhf stage, whose builds it reuses.
set -euo pipefail
cd "$(dirname "$0")/.."
for arch in amd64 armhf; do
    echo "--- packages: $arch"
    scripts/package.sh "$arch"
done
