#!/usr/bin/env bash
# Builds the plug-in with AC_PLATFORM=system against the simulator component
# installed into a staged prefix, as if that were the vendor's SDK, and checks
# the result: it needs the same platform sonames as the simulator build, and
# the demo host of BUILD_DIR plays a scenario with it on the staged libraries.
# Then a configure with one platform library missing must fail naming it.
#   platform_system.sh SOURCE_DIR BUILD_DIR WORK_DIR
set -euo pipefail
SRC="$1"; BUILD="$2"; WORK="$3"
rm -rf "$WORK"; mkdir -p "$WORK"
cache() { sed -n "s/^$1:[A-Z]*=//p" "$BUILD/CMakeCache.txt"; }
LIBDIR="$(cache CMAKE_INSTALL_LIBDIR)"
toolchain="$(cache CMAKE_TOOLCHAIN_FILE)"
READELF="$(cache CMAKE_READELF)"; READELF="${READELF:-readelf}"

SDK="$WORK/sdk"
for c in simulator simulator-dev; do
    DESTDIR="$SDK" cmake --install "$BUILD" --prefix /usr --component "$c" >> "$WORK/sdk.log"
done

configure() { # build dir, prefix, extra args
    local args=(-S "$SRC" -B "$1" -DAC_PLATFORM=system -DAC_PLATFORM_PREFIX="$2"
                -DCMAKE_BUILD_TYPE=Release "${@:3}")
    command -v ninja > /dev/null && args+=(-G Ninja)
    [ -n "$toolchain" ] && args+=(-DCMAKE_TOOLCHAIN_FILE="$toolchain")
    cmake "${args[@]}"
}

echo "--- AC_PLATFORM=system against $SDK/usr"
configure "$WORK/build" "$SDK/usr" > "$WORK/configure.log" 2>&1 ||
    { cat "$WORK/configure.log"; exit 1; }
grep -E 'Platform: system' "$WORK/configure.log"
cmake --build "$WORK/build" > "$WORK/build.log" 2>&1 || { cat "$WORK/build.log"; exit 1; }
[ ! -e "$WORK/build/lib/libcorerpc.so" ] || { echo "FAIL: the system build built stand-ins"; exit 1; }

needed() { LC_ALL=C "$READELF" -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort; }
if [ "$(needed "$WORK/build/lib/libacCtrl.so")" != "$(needed "$BUILD/lib/libacCtrl.so")" ]; then
    echo "FAIL: the system build needs other libraries:"
    diff <(needed "$BUILD/lib/libacCtrl.so") <(needed "$WORK/build/lib/libacCtrl.so") || true
    exit 1
fi
echo "needs the same libraries: $(needed "$WORK/build/lib/libacCtrl.so" | tr '\n' ' ')"

# The platform libraries come from the SDK, not from the build tree.
if LC_ALL=C "$READELF" -d "$WORK/build/lib/libacCtrl.so" | grep -F "$(cd "$BUILD" && pwd)/lib"; then
    echo "FAIL: the system build's plug-in points into the simulator build"; exit 1
fi

if [ -x "$BUILD/bin/hmi-host" ] && [ -z "$toolchain" ]; then
    echo "--- the system-built plug-in in the demo host, on the SDK's libraries"
    LD_LIBRARY_PATH="$SDK/usr/$LIBDIR" QT_QPA_PLATFORM=offscreen \
        "$BUILD/bin/hmi-host" --plugin "$WORK/build/lib/libacCtrl.so" --offscreen \
        --scenario "$SRC/host/scenarios/reverse-camera.scn" --dump-state "$WORK/state.json" \
        > "$WORK/host.log" 2>&1 || { cat "$WORK/host.log"; exit 1; }
    grep -q '"controller"' "$WORK/state.json" || { echo "FAIL: no controller state"; exit 1; }
    echo "hmi-host played reverse-camera.scn with it"
fi

echo "--- a VR client built against the installed system build"
STAGE="$WORK/stage"
for c in runtime dev; do
    DESTDIR="$STAGE" cmake --install "$WORK/build" --prefix /usr --component "$c" > /dev/null
done
mkdir -p "$WORK/vr"
cat > "$WORK/vr/CMakeLists.txt" << 'CMAKE'
cmake_minimum_required(VERSION 3.16)
project(vr_client CXX)
set(CMAKE_CXX_STANDARD 17)
find_package(acCtrl 1.0 REQUIRED)
if(NOT acCtrl_PLATFORM STREQUAL "system" OR acCtrl_simulator_FOUND)
    message(FATAL_ERROR "expected the system build without a simulator")
endif()
file(WRITE ${CMAKE_BINARY_DIR}/vr_client.cpp [=[
#include "ACCtrl.h"
int main() {
    CACCtrl* c = CMultileton<CACCtrl>::instance();
    return QObject::connect(c, &CACCtrl::avmViewsChanged, [](int) {}) ? 0 : 1;
}
]=])
add_executable(vr_client ${CMAKE_BINARY_DIR}/vr_client.cpp)
target_link_libraries(vr_client PRIVATE acCtrl::acCtrl)
CMAKE
# The package names no folder of the machine it was built on: the consumer
# says where its SDK is.
vr_args=(-S "$WORK/vr" -B "$WORK/vr/build" "-DCMAKE_PREFIX_PATH=$STAGE/usr;$SDK/usr")
command -v ninja > /dev/null && vr_args+=(-G Ninja)
[ -n "$toolchain" ] && vr_args+=(-DCMAKE_TOOLCHAIN_FILE="$toolchain")
{ cmake "${vr_args[@]}" && cmake --build "$WORK/vr/build"; } > "$WORK/vr.log" 2>&1 ||
    { cat "$WORK/vr.log"; echo "FAIL: the VR client does not build"; exit 1; }
echo "find_package(acCtrl) of the system build: the VR client builds and links"

echo "--- a platform library missing"
rm "$SDK/usr/$LIBDIR/libzivlog.so"
if configure "$WORK/build-missing" "$SDK/usr" > "$WORK/missing.log" 2>&1; then
    echo "FAIL: configure passed without libzivlog.so"; exit 1
fi
grep -q 'library libzivlog.so: set AC_PLATFORM_ZIVLOG_LIBRARY' "$WORK/missing.log" ||
    { cat "$WORK/missing.log"; echo "FAIL: the error does not name libzivlog.so and its variable"; exit 1; }
sed -n "/CMake Error/,/^Point/p" "$WORK/missing.log"
echo "AC_PLATFORM=system: all checks passed"
