#!/usr/bin/env bash
# CI stage: static analysis of the plug-in (acCtrl/), the platform declarations
# (platform/), the simulator (simulator/) and the demo host (host/, its tests
# aside). scripts/check-host-layers.sh checks that the host's libraries include
# downward only; clang-tidy runs the committed .clang-tidy files (host/ has its own on
# top of the plug-in's) over build/compile_commands.json (or $AC_BUILD_DIR's),
# cppcheck the same compile commands with .ci/cppcheck.supp, qmllint every QML
# file of the host; any finding fails the stage. Configures and builds first
# when there are no compile commands yet.
#
#   .ci/static.sh                          all four
#   .ci/static.sh layers|tidy|cppcheck|qml one of them
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
BUILD_DIR="${AC_BUILD_DIR:-$ROOT/build}"
TOOLS="${1:-layers tidy cppcheck qml}"
JOBS="$(nproc)"

status=0
if [[ " $TOOLS " == *" layers "* ]]; then
    echo "--- host layers"
    if ! scripts/check-host-layers.sh; then
        status=1
    fi
    [ "$TOOLS" != "layers" ] || exit $status
fi

scripts/ensure-packages.sh clang-tidy cppcheck qtdeclarative5-dev-tools
if [ ! -f "$BUILD_DIR/compile_commands.json" ]; then
    AC_BUILD_DIR="$BUILD_DIR" scripts/setup.sh
fi

mapfile -t SOURCES < <(find acCtrl platform simulator host capture -name '*.cpp' -not -path '*/tests/*' | sort)

if [[ " $TOOLS " == *" tidy "* ]]; then
    echo "--- clang-tidy: ${#SOURCES[@]} files"
    start=$SECONDS
    log="$BUILD_DIR/clang-tidy.log"
    # One process per file; WarningsAsErrors makes every finding a failure.
    if ! printf '%s\n' "${SOURCES[@]}" |
        xargs -P "$JOBS" -n 1 clang-tidy -p "$BUILD_DIR" --quiet > "$log" 2>&1; then
        grep -E 'warning:|error:' "$log" | sort -u || cat "$log"
        echo "clang-tidy: findings (full output in $log)"
        status=1
    else
        echo "--- clang-tidy: no findings ($((SECONDS - start)) s)"
    fi
fi

if [[ " $TOOLS " == *" cppcheck "* ]]; then
    echo "--- cppcheck"
    start=$SECONDS
    if ! cppcheck --project="$BUILD_DIR/compile_commands.json" \
        --file-filter="$ROOT/acCtrl/*" --file-filter="$ROOT/platform/*" --file-filter="$ROOT/simulator/*" --file-filter="$ROOT/capture/*" \
        --enable=warning,style,performance,portability --library=qt --std=c++17 \
        --inline-suppr --suppressions-list=.ci/cppcheck.supp --suppress=missingIncludeSystem \
        --error-exitcode=1 --quiet -j "$JOBS" \
        --template='{file}:{line}: {severity}: {message} [{id}]'; then
        echo "cppcheck: findings"
        status=1
    else
        echo "--- cppcheck: no findings ($((SECONDS - start)) s)"
    fi
fi
if [[ " $TOOLS " == *" qml "* ]]; then
    # Syntax and the rest of what Qt 5.15's qmllint checks. Not its
    # --check-unqualified: the screens reach the controller and the vehicle as
    # context properties (acCtrl, vehicle), which that check flags on every use.
    mapfile -t QML < <(find host -name '*.qml' -not -path '*/tests/*' | sort)
    echo "--- qmllint: ${#QML[@]} files"
    if ! /usr/lib/qt5/bin/qmllint "${QML[@]}"; then
        echo "qmllint: findings"
        status=1
    else
        echo "--- qmllint: no findings"
    fi
fi
exit $status
