#!/usr/bin/env bash
# CI stage: the whole test suite under AddressSanitizer + UndefinedBehaviorSanitizer
# (build-asan/), then the tests labelled "threads" under ThreadSanitizer
# (build-tsan/). Both builds use clang; any sanitizer report fails the stage.
#
#   .ci/sanitizers.sh            both stages
#   .ci/sanitizers.sh asan       only ASan+UBSan
#   .ci/sanitizers.sh tsan       only TSan
#
# Both runs include the soak test with its million notifications.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
JOBS="$(nproc)"
STAGES="${1:-asan tsan}"

# clang and its sanitizer runtimes; setup.sh below brings Qt and the rest.
scripts/ensure-packages.sh clang libclang-rt-14-dev

CLANG=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)

# plugin_exports checks the product build's export list; UBSan's function and
# vptr checks add typeinfo objects of their own to it.
EXCLUDE='^plugin_exports$'

if [[ " $STAGES " == *" asan "* ]]; then
    echo "--- ASan+UBSan: build-asan"
    AC_BUILD_DIR="$ROOT/build-asan" scripts/setup.sh "${CLANG[@]}" -DAC_SANITIZE=address,undefined
    start=$SECONDS
    # Leaks fail the run (LeakSanitizer is on by default with ASan); the
    # controller and bridge singletons stay reachable through their globals.
    ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1:strict_init_order=1" \
    LSAN_OPTIONS="suppressions=$ROOT/tests/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        ctest --test-dir build-asan --output-on-failure --parallel "$JOBS" -E "$EXCLUDE"
    echo "--- ASan+UBSan suite: $((SECONDS - start)) s, no findings"
fi

if [[ " $STAGES " == *" tsan "* ]]; then
    echo "--- TSan: build-tsan (tests labelled threads)"
    AC_BUILD_DIR="$ROOT/build-tsan" scripts/setup.sh "${CLANG[@]}" -DAC_SANITIZE=thread
    start=$SECONDS
    TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$ROOT/tests/tsan.supp" \
        ctest --test-dir build-tsan --output-on-failure --parallel "$JOBS" -L threads \
        --no-tests=error
    echo "--- TSan threads suite: $((SECONDS - start)) s, no findings"
fi
