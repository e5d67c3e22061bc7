#!/usr/bin/env bash
# Builds and runs the consumer project against an installed acCtrl.
#   run.sh BUILD_DIR WORK_DIR          stages BUILD_DIR's install (all components,
#                                      prefix /usr) into WORK_DIR/root first
#   run.sh --root ROOT WORK_DIR [TOOLCHAIN]   uses an installed tree ROOT (ROOT/usr/...),
#                                      e.g. the .deb files unpacked with dpkg -x
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

toolchain=""
if [ "${1:-}" = "--root" ]; then
    ROOT="$2"; WORK="$3"; toolchain="${4:-}"
    mkdir -p "$WORK"
else
    BUILD="$1"; WORK="$2"
    ROOT="$WORK/root"
    rm -rf "$WORK"; mkdir -p "$WORK"
    DESTDIR="$ROOT" cmake --install "$BUILD" --prefix /usr > "$WORK/install.log"
    toolchain="$(sed -n 's/^CMAKE_TOOLCHAIN_FILE:[A-Z]*=//p' "$BUILD/CMakeCache.txt")"
fi
ROOT="$(cd "$ROOT" && pwd)"

args=(-S "$HERE" -DCMAKE_PREFIX_PATH="$ROOT/usr" -DCMAKE_BUILD_TYPE=Release)
if command -v ninja > /dev/null; then args+=(-G Ninja); fi
# The demo host of these sources reports its version.
if grep -q 'AC_PROJECT_VERSION' "$HERE/../../host/app/main.cpp" 2> /dev/null; then
    args+=(-DACCTRL_CHECK_HOST_VERSION=ON)
fi
if [ -n "$toolchain" ]; then
    # The armhf toolchain's root is /, so the staged prefix is found as it is.
    args+=(-DCMAKE_TOOLCHAIN_FILE="$toolchain")
fi
cmake "${args[@]}" -B "$WORK/build" > "$WORK/configure.log" || { cat "$WORK/configure.log"; exit 1; }
grep -- '-- acCtrl ' "$WORK/configure.log"

# Asking for the next major version gets CMake's version error.
version="$(sed -n 's/^acCtrl_DIR:[A-Z]*=//p' "$WORK/build/CMakeCache.txt")/acCtrlConfigVersion.cmake"
major="$(sed -n 's/^set(PACKAGE_VERSION "\([0-9]*\).*/\1/p' "$version")"
if cmake "${args[@]}" -B "$WORK/build-newer" -DACCTRL_WANTED=$((major + 1)).0 \
        > "$WORK/newer.log" 2>&1; then
    echo "FAIL: a consumer asking for acCtrl $((major + 1)).0 configured"; exit 1
fi
tr '\n' ' ' < "$WORK/newer.log" | tr -s ' ' |
    grep -q "configuration file for package \"acCtrl\" that is compatible with requested version" ||
    { cat "$WORK/newer.log"; echo "FAIL: no version error"; exit 1; }
echo "asking for acCtrl $((major + 1)).0: refused by CMake's version check"
cmake --build "$WORK/build" > "$WORK/build.log" 2>&1 || { cat "$WORK/build.log"; exit 1; }

# Without CMake: the VR client's call, built with pkg-config's flags.
if [ -z "$toolchain" ] && command -v pkg-config > /dev/null; then
    pc="$(dirname "$(find "$ROOT/usr/lib" -name acCtrl.pc | head -n 1)")"
    # It reaches the controller and connects to a signal by member pointer.
    printf '#include "ACCtrl.h"\nint main() {\n    CACCtrl* c = CMultileton<CACCtrl>::instance();\n    return QObject::connect(c, &CACCtrl::avmViewsChanged, [](int) {}) ? 0 : 1;\n}\n' \
        > "$WORK/vr_client.cpp"
    # shellcheck disable=SC2046
    c++ -std=c++17 -fPIC -o "$WORK/vr_client" "$WORK/vr_client.cpp" \
        $(PKG_CONFIG_PATH="$pc" pkg-config --cflags --libs acCtrl) \
        -Wl,-rpath-link,"$(dirname "$pc")" ||
        { echo "FAIL: pkg-config acCtrl does not build a VR client"; exit 1; }
    echo "pkg-config acCtrl: a VR client builds and links"
fi
ctest --test-dir "$WORK/build" --output-on-failure --no-tests=error

# A project of scenarios alone (project(x NONE)) finds the package and plays
# one in the installed demo host.
if [ -z "$toolchain" ] && [ -n "$(find "$ROOT/usr" -name acCtrlDemoTargets.cmake -print -quit)" ]; then
    only=(-S "$HERE/scenarios-only" -B "$WORK/scenarios-only" -DCMAKE_PREFIX_PATH="$ROOT/usr")
    if command -v ninja > /dev/null; then only+=(-G Ninja); fi
    cmake "${only[@]}" > "$WORK/scenarios-only.log" 2>&1 ||
        { cat "$WORK/scenarios-only.log"; echo "FAIL: a project(x NONE) does not find acCtrl"; exit 1; }
    ctest --test-dir "$WORK/scenarios-only" --output-on-failure --no-tests=error
fi
