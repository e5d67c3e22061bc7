#!/usr/bin/env bash
# Builds the Debian packages: acctrl (the plug-in alone), acctrl-dev,
# acctrl-simulator, acctrl-demo and their -dbg packages, then checks them:
# prints dpkg-deb -I/-c of each, unpacks them into a scratch root and builds
# and runs the consumer project (tests/consumer) against that root.
#
#   scripts/package.sh          amd64, from build/ (or $AC_BUILD_DIR)
#   scripts/package.sh armhf    armhf, from the cross build build-armhf/
#                               (or $AC_ARMHF_BUILD_DIR)
#
# The .deb files land in <build>/packages/.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ARCH="${1:-amd64}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

"$ROOT/scripts/ensure-packages.sh" dpkg-dev file binutils
case "$ARCH" in
amd64)
    BUILD="${AC_BUILD_DIR:-$ROOT/build}"
    AC_BUILD_DIR="$BUILD" "$ROOT/scripts/setup.sh"
    ;;
armhf)
    BUILD="${AC_ARMHF_BUILD_DIR:-$ROOT/build-armhf}"
    if ! dpkg --print-foreign-architectures | grep -qx armhf; then
        $SUDO dpkg --add-architecture armhf
    fi
    "$ROOT/scripts/ensure-packages.sh" cmake ninja-build crossbuild-essential-armhf \
        qtbase5-dev:armhf qtbase5-private-dev:armhf qtdeclarative5-dev:armhf qemu-user
    # An existing cross build (scripts/cross-test-armhf.sh) is packaged as it is.
    if [ ! -f "$BUILD/CMakeCache.txt" ]; then
        cmake -S "$ROOT" -B "$BUILD" -G Ninja \
            -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-armhf.cmake" \
            -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAC_BUILD_TESTS=OFF
    fi
    cmake --build "$BUILD" --parallel "$(nproc)"
    ;;
*)
    echo "usage: scripts/package.sh [amd64|armhf]" >&2
    exit 64
    ;;
esac

OUT="$BUILD/packages"
rm -rf "$OUT"
mkdir -p "$OUT"
(cd "$BUILD" && cpack --config CPackConfig.cmake -B "$OUT" > "$OUT/cpack.log" 2>&1) ||
    { cat "$OUT/cpack.log"; exit 1; }
rm -rf "$OUT/_CPack_Packages"

summary="$OUT/summary.txt"
: > "$summary"
for deb in "$OUT"/*.deb; do
    {
        echo "=== $(basename "$deb")"
        dpkg-deb -I "$deb" | sed -n 's/^ \(Package\|Version\|Architecture\|Depends\|Section\|Installed-Size\):/  \1:/p'
        dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print "  " $1 " " $3 " " $6 ($7 ? " " $7 " " $8 : "")}'
    } >> "$summary"
done
cat "$summary"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
deb_of() { ls "$OUT/$1"_*_"$ARCH".deb 2> /dev/null | head -n 1; }
for p in acctrl acctrl-dev acctrl-simulator acctrl-demo acctrl-dbg acctrl-simulator-dbg acctrl-demo-dbg; do
    [ -n "$(deb_of $p)" ] || fail "no $p package for $ARCH"
done
# The car's package: the plug-in alone, none of the stand-ins.
runtime_files="$(dpkg-deb -c "$(deb_of acctrl)" | awk '$1 !~ /^d/ {print $6}')"
[ "$runtime_files" = "./usr/lib/libacCtrl.so" ] || fail "acctrl holds: $runtime_files"
for p in acctrl acctrl-dev acctrl-simulator acctrl-demo; do
    [ "$(dpkg-deb -f "$(deb_of $p)" Architecture)" = "$ARCH" ] || fail "$p is not $ARCH"
done
# Depends from dpkg-shlibdeps: Qt and the C++ runtime for the plug-in.
dpkg-deb -f "$(deb_of acctrl)" Depends | grep -q 'libqt5qml5' || fail "acctrl does not depend on libqt5qml5"
dpkg-deb -f "$(deb_of acctrl-demo)" Depends | grep -q 'acctrl-simulator (= ' ||
    fail "acctrl-demo does not depend on acctrl-simulator"

# Installed as a person would, into a scratch root, and built against.
SCRATCH="$OUT/root"
for deb in "$OUT"/*.deb; do dpkg -x "$deb" "$SCRATCH"; done
for f in "$SCRATCH"/usr/lib/libacCtrl.so "$SCRATCH"/usr/bin/hmi-host; do
    if LC_ALL=C readelf -d "$f" | grep -Eq '\((RUNPATH|RPATH)\)'; then fail "$f has a RUNPATH"; fi
done
toolchain=""
if [ "$ARCH" = armhf ]; then toolchain="$ROOT/cmake/toolchain-armhf.cmake"; fi
echo "--- consumer project against the unpacked packages"
"$ROOT/tests/consumer/run.sh" --root "$SCRATCH" "$OUT/consumer" $toolchain || fail "consumer build"

if [ "$failures" -ne 0 ]; then
    echo "$failures package check(s) failed"
    exit 1
fi
echo "packages for $ARCH in $OUT: all checks passed"
