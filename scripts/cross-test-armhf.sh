#!/usr/bin/env bash
# Cross-builds the plug-in, the simulator and the tests for the head unit's
# 32-bit ARM (arm-linux-gnueabihf) and runs the whole test suite under qemu-arm.
# Installs what is missing first (armhf multiarch, cross compilers, armhf Qt 5,
# qemu-user). Build folder: build-armhf/ (or $AC_ARMHF_BUILD_DIR); extra
# arguments go to the CMake configure step, e.g. -DAC_BUILD_HOST=OFF.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${AC_ARMHF_BUILD_DIR:-$ROOT/build-armhf}"
JOBS="$(nproc)"

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

PACKAGES=(
    cmake ninja-build file binutils
    crossbuild-essential-armhf qtbase5-dev:armhf qtbase5-private-dev:armhf qtdeclarative5-dev:armhf qemu-user
    libqt5websockets5-dev:armhf libmicrohttpd-dev:armhf libpng-dev:armhf
    # The capture's round trip runs hmi-host under qemu-arm, screens and all,
    # driven by pytest.
    qml-module-qtquick2:armhf qml-module-qtquick-window2:armhf qml-module-qtquick-controls2:armhf
    qml-module-qtquick-layouts:armhf qml-module-qtquick-templates2:armhf python3-pytest
    # The build machine's QML compiler, which compiles the host's screens.
    qtdeclarative5-dev-tools
)
if ! dpkg --print-foreign-architectures | grep -qx armhf; then
    echo "Adding the armhf architecture"
    $SUDO dpkg --add-architecture armhf
fi
# The armhf packages are missing after the architecture is added, so the
# package lists are brought up to date before they are installed.
"$ROOT/scripts/ensure-packages.sh" "${PACKAGES[@]}"

# Optimised as the native build, but without debug info: on a small CI machine
# it costs a third of the build time and nobody debugs these binaries there.
cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-armhf.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" \
    -DAC_BUILD_TESTS=ON -DAC_BUILD_HOST=ON "$@"
cmake --build "$BUILD_DIR" --parallel "$JOBS"

plugin="$BUILD_DIR/lib/libacCtrl.so"
file "$plugin"
if ! file -b "$plugin" | grep -q "ELF 32-bit LSB shared object, ARM"; then
    echo "libacCtrl.so is not a 32-bit ARM shared object" >&2
    exit 1
fi
# On the car the plug-in links the platform's libraries; here the stand-ins.
needed="$(LC_ALL=C readelf -d "$plugin" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')"
for lib in libcorerpc.so libappv4l.so libappcommon.so libzivlog.so libhmiframework.so; do
    if ! grep -qx "$lib" <<<"$needed"; then
        echo "libacCtrl.so does not need $lib" >&2
        exit 1
    fi
done
echo "libacCtrl.so needs: $(tr '\n' ' ' <<<"$needed")"

# No -L for qemu-arm: the multiarch loader and libraries at / belong together
# (the cross toolchain's /usr/arm-linux-gnueabihf loader does not fit the
# newer multiarch libc). No stack dumps through the host gdb on a crash.
export QEMU_LD_PREFIX=/
export QTEST_DISABLE_STACK_DUMP=1
# The demo host is built, and its simulated vehicle and command language are
# tested, but its runs (label "host") stay out: they start hmi-host through
# QProcess, which cannot fork under qemu-user, and render QML screens, which
# under emulation would need the armhf QML modules and a software GL. The
# capture's tests (label "capture") start it from pytest on the build machine,
# each process under qemu-arm, with the armhf QML modules installed above.
ctest_cmd=(ctest --test-dir "$BUILD_DIR" --output-on-failure --no-tests=error
           --parallel "$JOBS" --label-exclude host)
# Tests run as root here. A guest program that signals pid -1 (Qt 5.15's
# QProcess does when its pidfd fork fails under qemu-user) would kill every
# process of the machine, so the suite runs in a PID namespace of its own when
# one can be made; ctest is its init and survives.
if unshare --pid --fork --mount-proc true 2>/dev/null; then
    unshare --pid --fork --mount-proc "${ctest_cmd[@]}"
else
    echo "warning: no PID namespace; running the armhf suite unguarded" >&2
    "${ctest_cmd[@]}"
fi
