#!/usr/bin/env bash
# CI stage: static analysis of the plug-in (acCtrl/), the platform declarations
# (platform/) and the simulator (simulator/). clang-tidy runs the committed
# .clang-tidy over build/compile_commands.json (or $AC_BUILD_DIR's), cppcheck
# the same compile commands with .ci/cppcheck.supp; any finding of either fails
# the stage. Configures and builds first when there are no compile commands yet.
#
#   .ci/static.sh                  both
#   .ci/static.sh tidy|cppcheck    one of the two
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
BUILD_DIR="${AC_BUILD_DIR:-$ROOT/build}"
TOOLS="${1:-tidy cppcheck}"
JOBS="$(nproc)"

scripts/ensure-packages.sh clang-tidy cppcheck
if [ ! -f "$BUILD_DIR/compile_commands.json" ]; then
    AC_BUILD_DIR="$BUILD_DIR" scripts/setup.sh
fi

mapfile -t SOURCES < <(find acCtrl platform simulator -name '*.cpp' | sort)
status=0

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
        --file-filter="$ROOT/acCtrl/*" --file-filter="$ROOT/platform/*" --file-filter="$ROOT/simulator/*" \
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
exit $status
