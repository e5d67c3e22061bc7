#!/usr/bin/env bash
# CI stage: the Debian packages.
#   - for amd64 (from build/) and armhf (from a cross build of the packaged
#     targets with debug info, build-armhf-packages/; the armhf stage's
#     build-armhf/ has no debug info to put into the -dbg packages):
#     scripts/package.sh builds and checks them (dpkg-deb, lintian, every
#     binary through hardening-check, a consumer package from dpkg-shlibdeps,
#     the consumer project against them unpacked);
#   - both sets installed together in one root by dpkg;
#   - the car's build (a sysroot, the platform's own libraries) packaged and
#     checked the same way;
#   - the plug-in's interface against the release baselines (symbols, virtual
#     table, meta-object);
#   - two builds of the commit in two layouts under two umasks, locales and
#     time zones, byte-identical packages; the car's build once more with its
#     SDK elsewhere, byte-identical too;
#   - planted in the second build: a member added to the exported class, two
#     virtual functions swapped, a signal's argument type changed, each found
#     by its check; then an invokable and an exported function added, passed
#     by all three.
# Runs after the native suite, whose build it reuses.
# Build folders: $AC_BUILD_DIR and $AC_ARMHF_PACKAGES_BUILD_DIR; scratch work
# in $AC_PACKAGES_WORK (default build/ci-packages).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$(pwd)"
BUILD="${AC_BUILD_DIR:-$ROOT/build}"
ARMHF_BUILD="${AC_ARMHF_PACKAGES_BUILD_DIR:-$ROOT/build-armhf-packages}"
WORK="${AC_PACKAGES_WORK:-$ROOT/build/ci-packages}"
SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}"
export SOURCE_DATE_EPOCH AC_BUILD_DIR="$BUILD" AC_ARMHF_BUILD_DIR="$ARMHF_BUILD"
rm -rf "$WORK"
mkdir -p "$WORK"

for arch in amd64 armhf; do
    echo "--- packages: $arch"
    scripts/package.sh "$arch"
done

echo "--- amd64 and armhf installed together in one root"
root="$WORK/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg --root="$root" --add-architecture armhf
# The libraries and their headers of both architectures; the demo host of one.
# Their own dependencies (Qt, the C library) are not in this root.
debs=()
for p in acctrl acctrl-dev acctrl-simulator acctrl-simulator-dev acctrl-dbg acctrl-simulator-dbg \
         acctrl-capture acctrl-capture-dbg; do
    debs+=("$BUILD/packages/${p}_"*"_amd64.deb" "$ARMHF_BUILD/packages/${p}_"*"_armhf.deb")
done
debs+=("$BUILD/packages/acctrl-demo_"*"_amd64.deb")
# The Python client, for every architecture, beside the demo it drives.
debs+=("$BUILD/packages/python3-acctrl_"*"_all.deb")
dpkg --root="$root" --force-depends --force-script-chrootless -i "${debs[@]}" > "$WORK/install.log" 2>&1 ||
    { cat "$WORK/install.log"; echo "FAIL: the two architectures do not install together"; exit 1; }
installed="$(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Package}:${Architecture} ${db:Status-Abbrev}\n')"
echo "$installed"
for p in acctrl acctrl-dev acctrl-simulator acctrl-simulator-dev acctrl-capture; do
    for arch in amd64 armhf; do
        grep -q "^$p:$arch ii" <<< "$installed" || { echo "FAIL: $p:$arch is not installed"; exit 1; }
    done
done
grep -q "^python3-acctrl:all ii" <<< "$installed" || { echo "FAIL: python3-acctrl is not installed"; exit 1; }

echo "--- the car's build: CMAKE_SYSROOT, AC_PLATFORM=system, packaged"
scripts/check-car-build.sh "$WORK/car" "$ARMHF_BUILD"

echo "--- ABI"
scripts/check-abi.sh "$BUILD" "$WORK/abi"

echo "--- reproducible"
AC_JOBS="${AC_JOBS:-$(nproc)}" scripts/check-reproducible.sh "$WORK/repro" \
    --car "$ARMHF_BUILD" "$WORK/car"

# Planted in the second build's sources, rebuilt (the plug-in and the reader
# of its meta-object only), and compared with the baselines.
probe="$WORK/repro/second"
plant() { # file, sed expression, what must be there afterwards
    sed -i "$2" "$probe/src/$1"
    grep -q "$3" "$probe/src/$1" || { echo "FAIL: cannot plant $3 in $1"; exit 1; }
}
rebuild() {
    cmake --build "$probe/build" --target acCtrl acctrl-interface > "$WORK/abi-probe.log" 2>&1 ||
        { cat "$WORK/abi-probe.log"; exit 1; }
}
echo "--- interface: three breaks planted, each refused by its check"
plant acCtrl/ACCtrl.h 's/^    Q_DISABLE_COPY(CACCtrl)$/&\n    int m_abiProbe = 0;/' m_abiProbe
plant platform/AppControl.h '/virtual void doAction(int action) = 0;/{h;d}; /virtual void startApp/{G}' \
    'virtual void startApp'
grep -A1 'virtual void startApp' "$probe/src/platform/AppControl.h" | grep -q doAction ||
    { echo "FAIL: doAction does not follow startApp"; exit 1; }
plant acCtrl/ACCtrl.h 's/void avmViewsChanged(int viewData);/void avmViewsChanged(double viewData);/' \
    'avmViewsChanged(double'
rebuild
if scripts/check-abi.sh "$probe/build" "$WORK/abi-probe" > "$WORK/abi-probe-check.log" 2>&1; then
    cat "$WORK/abi-probe-check.log"
    echo "FAIL: the interface check passed three breaks"
    exit 1
fi
refused=0
grep -q 'FAIL: the ABI of' "$WORK/abi-probe-check.log" && refused=$((refused + 1)) &&
    echo "a member added to CACCtrl: refused by the ABI check"
grep -qE '^[-+] +[0-9]+ CACCtrl::startApp' "$WORK/abi-probe-check.log" && refused=$((refused + 1)) &&
    echo "doAction and startApp swapped: refused by the virtual table check"
grep -q 'changed: signal void avmViewsChanged(int viewData)' "$WORK/abi-probe-check.log" &&
    refused=$((refused + 1)) && echo "avmViewsChanged(int) made (double): refused by the meta-object check"
if [ "$refused" -ne 3 ]; then
    cat "$WORK/abi-probe-check.log"
    echo "FAIL: $refused of the three planted breaks refused"
    exit 1
fi

echo "--- interface: an invokable and an exported function added, passed"
git -C "$ROOT" show HEAD:acCtrl/ACCtrl.h > "$probe/src/acCtrl/ACCtrl.h"
git -C "$ROOT" show HEAD:platform/AppControl.h > "$probe/src/platform/AppControl.h"
plant acCtrl/ACCtrl.h 's/^    Q_INVOKABLE void setCoreRpcState(QString Ver, int kind);$/&\n    Q_INVOKABLE int probeAdded(int kind);/' \
    probeAdded
plant acCtrl/ACCtrl.h 's/^AC_EXPORT void DestroyAppControl();$/&\nAC_EXPORT int acProbeAdded();/' acProbeAdded
printf '\nint CACCtrl::probeAdded(int kind) { return kind; }\nint acProbeAdded() { return 1; }\n' \
    >> "$probe/src/acCtrl/ACCtrl.cpp"
plant acCtrl/exports.map 's/^    DestroyAppControl;$/&\n    acProbeAdded;/' acProbeAdded
rebuild
scripts/check-abi.sh "$probe/build" "$WORK/abi-probe-added" > "$WORK/abi-added-check.log" 2>&1 ||
    { cat "$WORK/abi-added-check.log"; echo "FAIL: the interface check refused two additions"; exit 1; }
grep -E 'compatibility:|added:|slots as in' "$WORK/abi-added-check.log"
echo "packages: all checks passed"
