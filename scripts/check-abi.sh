#!/usr/bin/env bash
# Compares the interface of a built libacCtrl.so with the release's baselines
# and fails on a change that breaks binaries, sources or screens built against
# them:
#   abi/acCtrl-<version>.dump    the exported symbols and the types they reach
#                                (abi-dumper, abi-compliance-checker)
#   abi/acCtrl-<version>.vtable  CACCtrl's virtual table, slot by slot, from the
#                                library's own data (scripts/vtable-layout.py)
#   abi/acCtrl-<version>.meta    CACCtrl's meta-object: every property, signal,
#                                slot and invokable with types and flags
#                                (acctrl-interface); additions pass
# A build whose major version is past the baseline's may break the ABI: it is
# then not compared, and its release commits new baselines (scripts/check-abi.sh
# --update BUILD_DIR).
#
#   scripts/check-abi.sh BUILD_DIR [WORK_DIR]    compare (amd64 builds with debug info)
#   scripts/check-abi.sh --update BUILD_DIR      write the baseline of BUILD_DIR's version
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
update=0
if [ "${1:-}" = "--update" ]; then update=1; shift; fi
BUILD="$1"
WORK="${2:-$BUILD/abi-check}"
"$ROOT/scripts/ensure-packages.sh" abi-dumper abi-compliance-checker

cache() { sed -n "s/^$1:[A-Z]*=//p" "$BUILD/CMakeCache.txt"; }
version="$(cache CMAKE_PROJECT_VERSION)"
lib="$BUILD/lib/libacCtrl.so"
PYTHON="$(command -v python3)"
mkdir -p "$WORK"

# The exported symbols (the plug-in's interface) and the types they reach, from
# the library's debug info.
dump() { # output file
    abi-dumper "$lib" -vnum "$version" -o "$1" > "$WORK/dump.log" 2>&1 ||
        { cat "$WORK/dump.log"; echo "FAIL: abi-dumper $lib"; exit 1; }
}

if [ "$update" -eq 1 ]; then
    rm -f "$ROOT"/abi/acCtrl-*.dump
    mkdir -p "$ROOT/abi"
    rm -f "$ROOT"/abi/acCtrl-*.vtable "$ROOT"/abi/acCtrl-*.meta
    dump "$ROOT/abi/acCtrl-$version.dump"
    "$PYTHON" "$ROOT/scripts/vtable-layout.py" "$lib" CACCtrl --write "$ROOT/abi/acCtrl-$version.vtable"
    "$BUILD/bin/acctrl-interface" --write "$ROOT/abi/acCtrl-$version.meta"
    echo "baselines: abi/acCtrl-$version.{dump,vtable,meta}"
    exit 0
fi

baseline="$(ls "$ROOT"/abi/acCtrl-*.dump 2> /dev/null | head -n 1)"
[ -n "$baseline" ] || { echo "FAIL: no ABI baseline in abi/"; exit 1; }
base_version="$(basename "$baseline" .dump)"; base_version="${base_version#acCtrl-}"
if [ "${version%%.*}" != "${base_version%%.*}" ]; then
    echo "ABI: version $version is past the baseline's major version ($base_version):" \
         "not compared; the release updates the baseline"
    exit 0
fi
failed=0
dump "$WORK/acCtrl-$version.dump"
if abi-compliance-checker -l acCtrl -old "$baseline" -new "$WORK/acCtrl-$version.dump" \
        -report-path "$WORK/report.html" > "$WORK/compare.log" 2>&1; then
    grep -E 'compatibility:' "$WORK/compare.log" || true
    echo "ABI of $version compatible with the baseline $base_version"
else
    cat "$WORK/compare.log"
    echo "FAIL: the ABI of $version breaks the baseline $base_version (report: $WORK/report.html)"
    failed=1
fi
"$PYTHON" "$ROOT/scripts/vtable-layout.py" "$lib" CACCtrl \
    --check "$ROOT/abi/acCtrl-$base_version.vtable" || failed=1
"$BUILD/bin/acctrl-interface" --check "$ROOT/abi/acCtrl-$base_version.meta" || failed=1
exit "$failed"
