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
#   - the plug-in's ABI against the release baseline, and a member added to the
#     exported class found as a break;
#   - two builds of the commit in two folders, byte-identical packages.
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
for p in acctrl acctrl-dev acctrl-simulator acctrl-dbg acctrl-simulator-dbg acctrl-capture \
         acctrl-capture-dbg; do
    debs+=("$BUILD/packages/${p}_"*"_amd64.deb" "$ARMHF_BUILD/packages/${p}_"*"_armhf.deb")
done
debs+=("$BUILD/packages/acctrl-demo_"*"_amd64.deb")
# The Python client, for every architecture, beside the demo it drives.
debs+=("$BUILD/packages/python3-acctrl_"*"_all.deb")
dpkg --root="$root" --force-depends --force-script-chrootless -i "${debs[@]}" > "$WORK/install.log" 2>&1 ||
    { cat "$WORK/install.log"; echo "FAIL: the two architectures do not install together"; exit 1; }
installed="$(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Package}:${Architecture} ${db:Status-Abbrev}\n')"
echo "$installed"
for p in acctrl acctrl-dev acctrl-simulator acctrl-capture; do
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
AC_JOBS="${AC_JOBS:-$(nproc)}" scripts/check-reproducible.sh "$WORK/repro"

echo "--- ABI: a member added to the exported class is a break"
probe="$WORK/repro/second"
sed -i 's/^    Q_DISABLE_COPY(CACCtrl)$/&\n    int m_abiProbe = 0;/' "$probe/src/acCtrl/ACCtrl.h"
grep -q m_abiProbe "$probe/src/acCtrl/ACCtrl.h" || { echo "FAIL: cannot add the probe member"; exit 1; }
cmake --build "$probe/build" --target acCtrl > "$WORK/abi-probe.log" 2>&1 ||
    { cat "$WORK/abi-probe.log"; exit 1; }
if scripts/check-abi.sh "$probe/build" "$WORK/abi-probe" > "$WORK/abi-probe-check.log" 2>&1; then
    cat "$WORK/abi-probe-check.log"
    echo "FAIL: the ABI check passed a member added to CACCtrl"
    exit 1
fi
grep -E 'compatibility:' "$WORK/abi-probe-check.log"
echo "a member added to CACCtrl: refused by the ABI check, as it must be"
echo "packages: all checks passed"
