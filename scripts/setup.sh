#!/usr/bin/env bash
# Sets a fresh Debian 12 machine up for the project: installs the Debian
# packages that are missing, configures and builds into build/ (or $AC_BUILD_DIR).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${AC_BUILD_DIR:-$ROOT/build}"

PACKAGES=(
    cmake ninja-build g++ pkg-config
    qtbase5-dev qtbase5-private-dev qtdeclarative5-dev
    libqt5websockets5-dev libmicrohttpd-dev libpng-dev
    qml-module-qtquick2 qml-module-qtquick-window2
    qml-module-qtquick-controls2 qml-module-qtquick-layouts
    qml-module-qttest qt5-qmltooling-plugins qtdeclarative5-dev-tools
    fonts-dejavu-core
    help2man
    libxml2-utils
    python3 python3-pytest
)

"$ROOT/scripts/ensure-packages.sh" "${PACKAGES[@]}"

cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$BUILD_DIR" --parallel
