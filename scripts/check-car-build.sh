#!/usr/bin/env bash
# The car's build, as an image's SDK makes it: the plug-in cross-built with
# CMAKE_SYSROOT and AC_PLATFORM=system, then packaged and checked by
# scripts/package.sh armhf (acctrl, acctrl-dev, acctrl-dbg).
#   - The sysroot is made from this machine's armhf multiarch folders, with the
#     sysroot's own moc, rcc and uic standing for the target's binaries, which
#     cannot run here: the build must use the build machine's.
#   - The platform's libraries are the stand-ins of the armhf build, installed
#     into a folder as the vendor's SDK.
#
#   scripts/check-car-build.sh WORK_DIR [ARMHF_BUILD_DIR]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
WORK="$1"
ARMHF_BUILD="${2:-${AC_ARMHF_BUILD_DIR:-$ROOT/build-armhf}}"
TRIPLE=arm-linux-gnueabihf
rm -rf "$WORK"
mkdir -p "$WORK"

SDK="$WORK/sdk"
for component in simulator simulator-dev; do
    DESTDIR="$SDK" cmake --install "$ARMHF_BUILD" --prefix /usr --component "$component" >> "$WORK/sdk.log"
done

SYSROOT="$WORK/sysroot"
mkdir -p "$SYSROOT/usr/lib/$TRIPLE" "$SYSROOT/usr/lib/qt5/bin"
ln -s /usr/include "$SYSROOT/usr/include"
ln -s usr/lib "$SYSROOT/lib"
# Linked entry by entry, the CMake package files copied: Qt's then find their
# prefix inside the sysroot, as in a real one.
for entry in /usr/lib/$TRIPLE/*; do
    if [ "$(basename "$entry")" = cmake ]; then
        cp -r "$entry" "$SYSROOT/usr/lib/$TRIPLE/"
    else
        ln -s "$entry" "$SYSROOT/usr/lib/$TRIPLE/"
    fi
done
for tool in moc rcc uic; do
    printf '#!/bin/sh\necho "%s: a target binary, not for the build machine" >&2\nexit 126\n' "$tool" \
        > "$SYSROOT/usr/lib/qt5/bin/$tool"
    chmod +x "$SYSROOT/usr/lib/qt5/bin/$tool"
done

BUILD="$WORK/build"
{ cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-armhf.cmake" -DCMAKE_SYSROOT="$SYSROOT" \
      -DAC_PLATFORM=system -DAC_PLATFORM_PREFIX="$SDK/usr" &&
  cmake --build "$BUILD" --parallel "${AC_JOBS:-$(nproc)}"; } > "$WORK/build.log" 2>&1 ||
    { tail -n 30 "$WORK/build.log"; echo "FAIL: the sysroot build with AC_PLATFORM=system"; exit 1; }
echo "built with CMAKE_SYSROOT and AC_PLATFORM=system, Qt's tools of the build machine:"
grep -E '^AC_QT_HOST_(MOC|RCC|UIC):' "$BUILD/CMakeCache.txt"
AC_ARMHF_BUILD_DIR="$BUILD" "$ROOT/scripts/package.sh" armhf
