#!/usr/bin/env bash
# Builds the packages of the committed HEAD twice, from two copies of the
# sources in folders of different names, and fails unless the two sets of
# .deb files are byte for byte the same. The build's time is the commit's
# date (SOURCE_DATE_EPOCH, when not set already). Only what is packaged is
# built (no tests).
#
#   scripts/check-reproducible.sh WORK_DIR      leaves WORK_DIR/{a,second}/{src,build,packages}
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
WORK="$1"
JOBS="${AC_JOBS:-$(nproc)}"
SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(git -C "$ROOT" log -1 --format=%ct)}"
export SOURCE_DATE_EPOCH
rm -rf "$WORK"

build() { # name
    local dir="$WORK/$1"
    mkdir -p "$dir/src"
    git -C "$ROOT" archive HEAD | tar -x -C "$dir/src"
    { cmake -S "$dir/src" -B "$dir/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
          -DAC_BUILD_TESTS=OFF &&
      cmake --build "$dir/build" --parallel "$JOBS" &&
      (cd "$dir/build" && cpack --config CPackConfig.cmake -B "$dir/packages"); } \
        > "$dir/build.log" 2>&1 || { tail -n 40 "$dir/build.log"; echo "FAIL: build in $dir"; exit 1; }
    rm -rf "$dir/packages/_CPack_Packages"
    (cd "$dir/packages" && sha256sum ./*.deb) > "$dir/packages.sha256"
}
build a
build second

if ! diff -u "$WORK/a/packages.sha256" "$WORK/second/packages.sha256"; then
    for deb in "$WORK"/a/packages/*.deb; do
        other="$WORK/second/packages/$(basename "$deb")"
        cmp -s "$deb" "$other" && continue
        echo "--- $(basename "$deb") differs:"
        diff <(dpkg-deb -c "$deb") <(dpkg-deb -c "$other") || true
        if command -v diffoscope > /dev/null; then diffoscope "$deb" "$other" | head -n 60 || true; fi
    done
    echo "FAIL: two builds of one commit give different packages"
    exit 1
fi
echo "reproducible: $(wc -l < "$WORK/a/packages.sha256") packages byte for byte the same in two builds"
