#!/usr/bin/env bash
# Installs each component of BUILD_DIR on its own (prefix /usr) into
# WORK_DIR/<component> and checks what each holds: the runtime component the
# plug-in alone, nothing of the simulator; every installed binary stripped,
# with a GNU debuglink to its .debug file under /usr/lib/debug in the matching
# -debug component, and no RUNPATH; the installed plug-in needs the same
# libraries as the built one.
#   check_layout.sh BUILD_DIR WORK_DIR [READELF]
set -euo pipefail
BUILD="$1"; WORK="$2"; READELF="${3:-readelf}"
rm -rf "$WORK"; mkdir -p "$WORK"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cache() { sed -n "s/^$1:[A-Z]*=//p" "$BUILD/CMakeCache.txt"; }
LIBDIR="$(cache CMAKE_INSTALL_LIBDIR)"
PLUGINDIR="$(cache AC_INSTALL_PLUGINDIR)"

install_component() {
    DESTDIR="$WORK/$1" cmake --install "$BUILD" --prefix /usr --component "$1" > "$WORK/$1.log"
    (cd "$WORK/$1" 2> /dev/null && find . -type f -o -type l | sed 's|^\./|/|' | sort) \
        > "$WORK/$1.files" || true
    echo "--- $1: $(wc -l < "$WORK/$1.files") files"
    sed 's/^/    /' "$WORK/$1.files"
}
has() { grep -qx "$2" "$WORK/$1.files" || fail "$1 lacks $2"; }

# Whether an ELF file has DWARF (a build without -g has none to split off).
debug_info() { LC_ALL=C "$READELF" -S -W "$1" 2> /dev/null | grep -c ' \.debug_info ' || true; }

# Checks an installed ELF file (component, installed path, built file within
# the build tree): stripped, debuglink to NAME.debug, no RUNPATH.
check_binary() {
    local comp="$1" path="$2" file="$WORK/$1$2"
    local name; name="$(basename "$path")"
    local dyn; dyn="$(LC_ALL=C "$READELF" -d "$file")"
    if grep -Eq '\((RUNPATH|RPATH)\)' <<< "$dyn"; then
        fail "$path has $(grep -E '\((RUNPATH|RPATH)\)' <<< "$dyn" | sed 's/.*: //')"
    fi
    local sections; sections="$(LC_ALL=C "$READELF" -S -W "$file")"
    grep -q ' \.debug_info ' <<< "$sections" && fail "$path is not stripped"
    grep -q ' \.symtab ' <<< "$sections" && fail "$path keeps its symbol table"
    local link; link="$(LC_ALL=C "$READELF" --string-dump=.gnu_debuglink "$file" 2> /dev/null |
                        sed -n 's/^ *\[ *0\] *//p')"
    [ "$link" = "$name.debug" ] || fail "$path has debuglink '$link', not $name.debug"
    local dbg; dbg="$WORK/$comp-debug/usr/lib/debug$path.debug"
    if [ ! -f "$dbg" ]; then
        fail "no $comp-debug file for $path"
    elif [ "$(debug_info "$dbg")" != "$(debug_info "$BUILD/$3")" ]; then
        fail "$dbg does not hold the debug info of $3"
    fi
}

for c in runtime dev simulator demo python runtime-debug simulator-debug demo-debug; do
    install_component "$c"
done

plugin="/usr/$PLUGINDIR/libacCtrl.so"
# The car's component: the plug-in and nothing else beside its package's
# documents (copyright, changelog) and lintian overrides.
others="$(grep -v -e '^/usr/share/doc/acctrl/' -e '^/usr/share/lintian/overrides/acctrl$' \
          "$WORK/runtime.files" || true)"
[ "$others" = "$plugin" ] || fail "runtime holds more than $plugin: $(tr '\n' ' ' <<< "$others")"
has runtime /usr/share/doc/acctrl/copyright
check_binary runtime "$plugin" lib/libacCtrl.so
needed() { LC_ALL=C "$READELF" -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort; }
[ "$(needed "$WORK/runtime$plugin")" = "$(needed "$BUILD/lib/libacCtrl.so")" ] ||
    fail "installed plug-in needs $(needed "$WORK/runtime$plugin" | tr '\n' ' ')"
for lib in libcorerpc.so libappv4l.so libappcommon.so libzivlog.so libhmiframework.so; do
    needed "$WORK/runtime$plugin" | grep -qx "$lib" || fail "installed plug-in does not need $lib"
done
echo "installed plug-in needs: $(needed "$WORK/runtime$plugin" | tr '\n' ' ')"

for h in ACCtrl.h ACLib.h ACTypes.h; do has dev "/usr/include/acCtrl/$h"; done
for f in acCtrlConfig.cmake acCtrlConfigVersion.cmake acCtrlTargets.cmake AcCtrlScenarioTest.cmake \
         AcCtrlCoverageReport.cmake AcCtrlQuickTest.cmake; do
    has dev "/usr/$LIBDIR/cmake/acCtrl/$f"
done
has dev "/usr/$LIBDIR/pkgconfig/acCtrl.pc"
grep -q '\.so' "$WORK/dev.files" && fail "dev holds a library"

for lib in simcontrol corerpc appv4l appcommon zivlog hmiframework; do
    has simulator "/usr/$LIBDIR/lib$lib.so"
    [ -f "$WORK/simulator/usr/$LIBDIR/lib$lib.so" ] && check_binary simulator "/usr/$LIBDIR/lib$lib.so" lib/lib$lib.so
done
for h in platform/AppControl.h platform/core_rpc.h platform/app_v4l.h platform/app_common.h \
         platform/ziv_log.h simulator/sim_control.h simulator/sim_codes.h simulator/vehicle.h; do
    has simulator "/usr/include/acCtrl/$h"
done
has simulator "/usr/$LIBDIR/cmake/acCtrl/acCtrlSimulatorTargets.cmake"

if [ -s "$WORK/demo.files" ]; then
    has demo /usr/bin/hmi-host
    has demo /usr/bin/hmi-quicktest
    has demo /usr/bin/hmi-cov
    has demo /usr/share/acctrl/qml/AcCtrl/Testing/qmldir
    has demo /usr/share/acctrl/qml/AcCtrl/Testing/ScreenTestCase.qml
    for program in $(grep '^/usr/bin/' "$WORK/demo.files"); do
        check_binary demo "$program" "bin/$(basename "$program")"
    done
    for scn in "$(dirname "$0")"/../../host/scenarios/*.scn; do
        has demo "/usr/share/acctrl/scenarios/$(basename "$scn")"
    done
    has demo "/usr/$LIBDIR/cmake/acCtrl/acCtrlDemoTargets.cmake"
fi

# The Python package beside the demo: the package, its pytest entry point,
# and the way from the package to the installed host.
if [ -s "$WORK/python.files" ]; then
    pydir=/usr/lib/python3/dist-packages
    for f in __init__.py client.py host.py pytest_plugin.py _paths.py; do has python "$pydir/acctrl/$f"; done
    entry="$(ls "$WORK/python$pydir"/acctrl-*.dist-info/entry_points.txt 2> /dev/null | head -n 1)"
    if [ -z "$entry" ] || ! grep -qx 'acctrl = acctrl.pytest_plugin' "$entry"; then
        fail "python registers no pytest plug-in"
    fi
    host_from="$(sed -n 's/^HOST_FROM_PACKAGE = "\(.*\)"$/\1/p' "$WORK/python$pydir/acctrl/_paths.py")"
    [ "$(realpath -m "$pydir/acctrl/$host_from")" = /usr/bin/hmi-host ] ||
        fail "the Python package looks for the host at $host_from"
    grep -q __pycache__ "$WORK/python.files" && fail "python ships byte code"
fi

# Nothing installed names the build tree.
if grep -rlF "$(cd "$BUILD" && pwd)" "$WORK"/runtime "$WORK"/dev "$WORK"/simulator "$WORK"/demo "$WORK"/python \
        2> /dev/null; then
    fail "installed files name the build tree"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures layout check(s) failed"
    exit 1
fi
echo "install layout: all checks passed"
