#!/usr/bin/env bash
# Builds the packages of the committed HEAD twice and fails unless the two sets
# of .deb files are byte for byte the same. The two builds differ in all a
# build machine may differ in and the packages must not show:
#   a        sources in WORK/a/src, the build folder beside them (WORK/a/build);
#            umask 002, locale C.UTF-8, time zone UTC
#   second   sources two folders deeper under another name
#            (WORK/second/tree/acctrl-1), the build folder inside them (_build);
#            umask 077, locale POSIX, time zone Pacific/Kiritimati (UTC+14)
# WORK/<name>/src and WORK/<name>/build lead to each build's folders. The
# build's time is the commit's date (SOURCE_DATE_EPOCH, when not set already).
# Only what is packaged is built (no tests).
#
# With --car, the car's build (scripts/check-car-build.sh) too: once more with
# its SDK, sysroot and build folder elsewhere and the second build's umask,
# locale and time zone, against CAR_DIR (an earlier check-car-build.sh run's
# folder; built here first when not given).
#
#   scripts/check-reproducible.sh WORK_DIR [--car ARMHF_BUILD_DIR [CAR_DIR]]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
WORK="$1"
shift
CAR_ARMHF="" CAR_FIRST=""
if [ "${1:-}" = "--car" ]; then CAR_ARMHF="$2"; CAR_FIRST="${3:-}"; fi
JOBS="${AC_JOBS:-$(nproc)}"
SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(git -C "$ROOT" log -1 --format=%ct)}"
export SOURCE_DATE_EPOCH
rm -rf "$WORK"
mkdir -p "$WORK"
WORK="$(cd "$WORK" && pwd)"

# compare NAME DIR_A DIR_B: the .deb files of two folders, the same bytes.
compare() {
    local name="$1" a="$2" b="$3"
    (cd "$a" && sha256sum ./*.deb) > "$WORK/$name.a.sha256"
    (cd "$b" && sha256sum ./*.deb) > "$WORK/$name.b.sha256"
    if diff -u "$WORK/$name.a.sha256" "$WORK/$name.b.sha256"; then
        echo "reproducible ($name): $(wc -l < "$WORK/$name.a.sha256") packages byte for byte the same"
        return 0
    fi
    for deb in "$a"/*.deb; do
        other="$b/$(basename "$deb")"
        cmp -s "$deb" "$other" && continue
        echo "--- $(basename "$deb") differs:"
        diff <(dpkg-deb -c "$deb") <(dpkg-deb -c "$other") || true
        if command -v diffoscope > /dev/null; then diffoscope "$deb" "$other" | head -n 60 || true; fi
    done
    echo "FAIL: two builds of one commit give different packages ($name)"
    return 1
}

# build NAME SRC BUILD UMASK LOCALE TZ
build() {
    local name="$1" src="$2" bld="$3"
    mkdir -p "$WORK/$name" "$src"
    git -C "$ROOT" archive HEAD | tar -x -C "$src"
    [ "$src" = "$WORK/$name/src" ] || ln -s "$src" "$WORK/$name/src"
    [ "$bld" = "$WORK/$name/build" ] || ln -s "$bld" "$WORK/$name/build"
    ( umask "$4"; export LC_ALL="$5" LANG="$5" TZ="$6"
      cmake -S "$src" -B "$bld" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAC_BUILD_TESTS=OFF &&
      cmake --build "$bld" --parallel "$JOBS" &&
      (cd "$bld" && cpack --config CPackConfig.cmake -B "$WORK/$name/packages") ) \
        > "$WORK/$name/build.log" 2>&1 ||
        { tail -n 40 "$WORK/$name/build.log"; echo "FAIL: build in $src"; exit 1; }
    rm -rf "$WORK/$name/packages/_CPack_Packages"
}
build a "$WORK/a/src" "$WORK/a/build" 002 C.UTF-8 UTC
build second "$WORK/second/tree/acctrl-1" "$WORK/second/tree/acctrl-1/_build" 077 POSIX Pacific/Kiritimati
failed=0
compare packages "$WORK/a/packages" "$WORK/second/packages" || failed=1

if [ -n "$CAR_ARMHF" ]; then
    if [ -z "$CAR_FIRST" ]; then
        CAR_FIRST="$WORK/car"
        "$ROOT/scripts/check-car-build.sh" "$CAR_FIRST" "$CAR_ARMHF" > "$WORK/car.log" 2>&1 ||
            { tail -n 40 "$WORK/car.log"; echo "FAIL: the car build in $CAR_FIRST"; exit 1; }
    fi
    moved="$WORK/car-moved/elsewhere/deeper"
    ( umask 077; export LC_ALL=POSIX LANG=POSIX TZ=Pacific/Kiritimati
      "$ROOT/scripts/check-car-build.sh" "$moved" "$CAR_ARMHF" ) > "$WORK/car-moved.log" 2>&1 ||
        { tail -n 40 "$WORK/car-moved.log"; echo "FAIL: the car build in $moved"; exit 1; }
    compare car "$CAR_FIRST/build/packages" "$moved/build/packages" || failed=1
fi
exit "$failed"
