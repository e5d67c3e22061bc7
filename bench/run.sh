#!/usr/bin/env bash
# Builds the benchmarks (Release, -O2) and runs them all: the timed paths side by
# side with their baselines, the start-up in fresh processes, and the
# instruction counts under callgrind; then prints the table of bench/README.md.
#
# Environment:
#   AC_BENCH_BUILD_DIR  build folder            (default: build-bench)
#   AC_BENCH_OUT        results folder          (default: <build folder>/bench-results)
#   AC_BENCH_CORES      cores to pin timing to  (default: the last two)
#   AC_BENCH_REPS       timing repetitions      (default: 7; medians are reported)
#   AC_BENCH_STARTUPS   start-up processes      (default: 21)
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${AC_BENCH_BUILD_DIR:-$ROOT/build-bench}"
OUT="${AC_BENCH_OUT:-$BUILD_DIR/bench-results}"
NCPU="$(nproc)"
if [ "$NCPU" -ge 2 ]; then DEFAULT_CORES="$((NCPU - 2)),$((NCPU - 1))"; else DEFAULT_CORES=0; fi
CORES="${AC_BENCH_CORES:-$DEFAULT_CORES}"
REPS="${AC_BENCH_REPS:-7}"
STARTUPS="${AC_BENCH_STARTUPS:-21}"

PACKAGES=(cmake ninja-build g++ qtbase5-dev qtbase5-private-dev qtdeclarative5-dev qml-module-qtquick2
          libbenchmark-dev valgrind python3 util-linux)
"$ROOT/scripts/ensure-packages.sh" "${PACKAGES[@]}"

cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DAC_BUILD_BENCH=ON -DAC_BUILD_TESTS=OFF -DAC_BUILD_HOST=OFF \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS_RELEASE="-O2 -g -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -g -DNDEBUG" >/dev/null
cmake --build "$BUILD_DIR" --target bench_paths bench_callgrind bench_startup bench_dispatcher bench_stall
mkdir -p "$OUT"

# The benchmarks switch the logging rules themselves; an environment rule would
# override them.
unset QT_LOGGING_RULES
export QT_QPA_PLATFORM=offscreen

echo "== paths, pinned to cores $CORES, $REPS repetitions (medians)"
taskset -c "$CORES" "$BUILD_DIR/bin/bench_paths" \
    --benchmark_repetitions="$REPS" --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true \
    --benchmark_out="$OUT/paths.json" --benchmark_out_format=json

echo "== start-up, $STARTUPS processes, traces filtered"
QT_LOGGING_RULES="default.debug=false" taskset -c "$CORES" "$BUILD_DIR/bin/bench_startup" \
    --runs "$STARTUPS" --json "$OUT/startup.json"

echo "== the virtual-time dispatcher against Qt's own, pinned to cores $CORES"
taskset -c "$CORES" "$BUILD_DIR/bin/bench_dispatcher" \
    --benchmark_out="$OUT/dispatcher.json" --benchmark_out_format=json

echo "== a 1 s stall of the owning thread, one kind of notification at a time"
"$BUILD_DIR/bin/bench_stall" | tee "$OUT/stall.md"

echo "== instruction counts under callgrind"
python3 "$ROOT/bench/callgrind.py" "$BUILD_DIR/bin/bench_callgrind" "$OUT"

echo "== table"
python3 "$ROOT/bench/report.py" "$OUT" | tee "$OUT/table.md"
