#!/usr/bin/env bash
# CI stage: builds the libFuzzer targets of fuzz/ (clang, ASan+UBSan, coverage
# in the plug-in and the simulator too) into build-fuzz/ and runs each for a
# bounded time, starting from its committed seed corpus. Any crash, sanitizer
# report, leak, time-out or broken check fails the stage; the input is kept in
# build-fuzz/artifacts/ and belongs in fuzz/regressions/<target>/ from then on,
# where the test suite replays it.
#
#   AC_FUZZ_SECONDS   seconds per target (default 25)
#   .ci/fuzz.sh [target ...]   only these targets
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
BUILD_DIR="${AC_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
SECONDS_EACH="${AC_FUZZ_SECONDS:-25}"
TARGETS=("$@")
if [ ${#TARGETS[@]} -eq 0 ]; then
    TARGETS=(dispatch climate_status pdc coding version hit_test)
fi

scripts/ensure-packages.sh clang libclang-rt-14-dev

# Only the fuzz targets: the tests and the host are built and run elsewhere.
AC_BUILD_DIR="$BUILD_DIR" scripts/setup.sh -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DAC_SANITIZE=address,undefined -DAC_BUILD_FUZZ=ON -DAC_BUILD_TESTS=OFF -DAC_BUILD_HOST=OFF

export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen

mkdir -p "$BUILD_DIR/artifacts"
summary=()
for t in "${TARGETS[@]}"; do
    work="$BUILD_DIR/corpus/$t" # grows here; the committed seeds stay as they are
    mkdir -p "$work"
    log="$BUILD_DIR/fuzz_$t.log"
    echo "--- fuzz_$t: ${SECONDS_EACH} s from $(ls "fuzz/corpus/$t" | wc -l) seeds"
    if ! "$BUILD_DIR/bin/fuzz_$t" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$BUILD_DIR/artifacts/$t-" \
        "$work" "fuzz/corpus/$t" > "$log" 2>&1; then
        tail -n 60 "$log"
        echo "fuzz_$t FAILED; the input is in $BUILD_DIR/artifacts/ (replay: $BUILD_DIR/bin/fuzz_$t <file>)"
        exit 1
    fi
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    per_s=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
    summary+=("$(printf '%-16s %10s runs  %7s/s  coverage %s' "$t" "$execs" "$per_s" "${cov:-?}")")
    echo "${summary[-1]}"
done
echo "--- fuzzing: no findings"
printf '%s\n' "${summary[@]}"
