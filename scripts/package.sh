#!/usr/bin/env bash
# Builds the Debian packages: acctrl (the plug-in alone), acctrl-dev,
# acctrl-simulator, acctrl-demo and their -dbg packages, and from the amd64
# build python3-acctrl, which is for every architecture (of a build with
# AC_PLATFORM=system: acctrl, acctrl-dev and acctrl-dbg), then checks them:
# prints dpkg-deb -I/-c of each, runs lintian on each (no error or warning),
# unpacks them into a scratch root, runs hardening-check on every binary,
# builds a consumer package whose Depends come from dpkg-shlibdeps, and builds
# and runs the consumer project (tests/consumer) against that root.
#
#   scripts/package.sh          amd64, from build/ (or $AC_BUILD_DIR)
#   scripts/package.sh armhf    armhf, from the cross build build-armhf/
#                               (or $AC_ARMHF_BUILD_DIR)
#
# The .deb files land in <build>/packages/. The build's time is the commit's
# date unless SOURCE_DATE_EPOCH says otherwise.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ARCH="${1:-amd64}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
if [ -z "${SOURCE_DATE_EPOCH:-}" ] && git -C "$ROOT" rev-parse --git-dir > /dev/null 2>&1; then
    SOURCE_DATE_EPOCH="$(git -C "$ROOT" log -1 --format=%ct)"
    export SOURCE_DATE_EPOCH
fi

"$ROOT/scripts/ensure-packages.sh" dpkg-dev file binutils lintian devscripts help2man
case "$ARCH" in
amd64)
    BUILD="${AC_BUILD_DIR:-$ROOT/build}"
    AC_BUILD_DIR="$BUILD" "$ROOT/scripts/setup.sh"
    ;;
armhf)
    BUILD="${AC_ARMHF_BUILD_DIR:-$ROOT/build-armhf}"
    if ! dpkg --print-foreign-architectures | grep -qx armhf; then
        $SUDO dpkg --add-architecture armhf
    fi
    "$ROOT/scripts/ensure-packages.sh" cmake ninja-build crossbuild-essential-armhf \
        qtbase5-dev:armhf qtbase5-private-dev:armhf qtdeclarative5-dev:armhf qemu-user \
        libqt5websockets5-dev:armhf libmicrohttpd-dev:armhf libpng-dev:armhf
    # An existing cross build (scripts/cross-test-armhf.sh) is packaged with
    # its options, configured again for the build's time.
    if [ ! -f "$BUILD/CMakeCache.txt" ]; then
        cmake -S "$ROOT" -B "$BUILD" -G Ninja \
            -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-armhf.cmake" \
            -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAC_BUILD_TESTS=OFF
    else
        cmake "$BUILD" > /dev/null
    fi
    cmake --build "$BUILD" --parallel "$(nproc)"
    ;;
*)
    echo "usage: scripts/package.sh [amd64|armhf]" >&2
    exit 64
    ;;
esac

OUT="$BUILD/packages"
rm -rf "$OUT"
mkdir -p "$OUT"
(cd "$BUILD" && cpack --config CPackConfig.cmake -B "$OUT" > "$OUT/cpack.log" 2>&1) ||
    { cat "$OUT/cpack.log"; exit 1; }
rm -rf "$OUT/_CPack_Packages"

summary="$OUT/summary.txt"
: > "$summary"
for deb in "$OUT"/*.deb; do
    {
        echo "=== $(basename "$deb")"
        dpkg-deb -I "$deb" | sed -n 's/^ \(Package\|Version\|Architecture\|Depends\|Section\|Installed-Size\):/  \1:/p'
        dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print "  " $1 " " $3 " " $6 ($7 ? " " $7 " " $8 : "")}'
    } >> "$summary"
done
cat "$summary"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
deb_of() { ls "$OUT/$1"_*_"$ARCH".deb 2> /dev/null | head -n 1; }
cache() { sed -n "s/^$1:[A-Z]*=//p" "$BUILD/CMakeCache.txt"; }
PLATFORM="$(cache AC_PLATFORM)"
PLUGIN="/usr/$(cache AC_INSTALL_PLUGINDIR)/libacCtrl.so"
if [ "$PLATFORM" = system ]; then
    expected=(acctrl acctrl-dev acctrl-dbg acctrl-capture acctrl-capture-dbg)
    libraries=(acctrl acctrl-dev acctrl-capture)
else
    expected=(acctrl acctrl-dev acctrl-simulator acctrl-simulator-dev acctrl-demo acctrl-dbg
              acctrl-simulator-dbg acctrl-demo-dbg acctrl-capture acctrl-capture-dbg)
    libraries=(acctrl acctrl-dev acctrl-simulator acctrl-simulator-dev acctrl-capture)
fi
for p in "${expected[@]}"; do
    [ -n "$(deb_of "$p")" ] || fail "no $p package for $ARCH"
done
# The car's package: the plug-in alone, none of the stand-ins, beside its
# package's documents and lintian overrides.
runtime_files="$(dpkg-deb -c "$(deb_of acctrl)" | awk '$1 !~ /^d/ {print $6}' |
                 grep -v -e '^./usr/share/doc/acctrl/' -e '^./usr/share/lintian/overrides/acctrl$' || true)"
[ "$runtime_files" = ".$PLUGIN" ] || fail "acctrl holds: $runtime_files"
for p in "${expected[@]}"; do
    [ "$(dpkg-deb -f "$(deb_of "$p")" Architecture)" = "$ARCH" ] || fail "$p is not $ARCH"
done
for p in "${libraries[@]}"; do
    [ "$(dpkg-deb -f "$(deb_of "$p")" Multi-Arch)" = same ] || fail "$p is not Multi-Arch: same"
done
# The Python client and its pytest plug-in: architecture all, from the native
# build, with the metadata through which pytest finds the plug-in.
if [ "$PLATFORM" != system ] && [ "$ARCH" = amd64 ]; then
    py="$(ls "$OUT"/python3-acctrl_*_all.deb 2> /dev/null | head -n 1)"
    if [ -z "$py" ]; then
        fail "no python3-acctrl package"
    else
        [ "$(dpkg-deb -f "$py" Architecture)" = all ] || fail "python3-acctrl is not Architecture: all"
        dpkg-deb -f "$py" Depends | grep -q '^python3 .*acctrl-demo' ||
            fail "python3-acctrl does not depend on python3 and acctrl-demo"
        # The listing whole before grep -q: its early exit would end
        # dpkg-deb's tar by SIGPIPE, which pipefail takes as a failure.
        grep -Eq ' \./usr/lib/python3/dist-packages/acctrl-[0-9.]+\.dist-info/entry_points\.txt$' <<< "$(dpkg-deb -c "$py")" ||
            fail "python3-acctrl does not register its pytest plug-in"
    fi
fi
# Depends from dpkg-shlibdeps: Qt and the C++ runtime for the plug-in.
dpkg-deb -f "$(deb_of acctrl)" Depends | grep -q 'libqt5qml5' || fail "acctrl does not depend on libqt5qml5"
if [ "$PLATFORM" != system ]; then
    dpkg-deb -f "$(deb_of acctrl-demo)" Depends | grep -q 'acctrl-simulator (= ' ||
        fail "acctrl-demo does not depend on acctrl-simulator"
fi

echo "--- lintian"
# As root lintian says so once; that line is no finding.
if ! lintian -i --pedantic --fail-on error,warning "$OUT"/*.deb > "$OUT/lintian.log" 2>&1; then
    cat "$OUT/lintian.log"
    fail "lintian: errors or warnings"
fi
grep -E '^[EWIPXO]: ' "$OUT/lintian.log" | sort | uniq -c || echo "lintian: nothing to say"

# Installed as a person would, into a scratch root, and built against.
SCRATCH="$OUT/root"
for deb in "$OUT"/*.deb; do dpkg -x "$deb" "$SCRATCH"; done
for f in "$SCRATCH$PLUGIN" "$SCRATCH"/usr/bin/hmi-host; do
    [ -e "$f" ] || continue
    if LC_ALL=C readelf -d "$f" | grep -Eq '\((RUNPATH|RPATH)\)'; then fail "$f has a RUNPATH"; fi
done

if [ "$ARCH" = armhf ]; then
    echo "--- large files"
    # The host's programs write files past 2 GiB: on the 32-bit target they
    # call the 64-bit file functions (open64, lseek64, ...) only.
    lfs32='^(open|openat|creat|fopen|freopen|tmpfile|lseek|fseeko|ftello|fgetpos|fsetpos|truncate|ftruncate|stat|fstat|lstat|fstatat|statfs|fstatfs|statvfs|fstatvfs|readdir|scandir|alphasort|mmap|pread|pwrite|preadv|pwritev|sendfile|posix_fallocate|posix_fadvise|getrlimit|setrlimit|glob|globfree|ftw|nftw|mkstemp|mkostemp)$'
    for program in hmi-host hmi-ctl hmi-cov; do
        f="$SCRATCH/usr/bin/$program"
        [ -f "$f" ] || continue
        small="$(LC_ALL=C arm-linux-gnueabihf-nm -D --undefined-only "$f" | awk '{print $NF}' | sed 's/@.*//' |
                 grep -E "$lfs32" | tr '\n' ' ' || true)"
        if [ -n "$small" ]; then fail "$program calls 32-bit file functions: $small"
        else echo "$program: 64-bit file functions only"; fi
    done
fi

echo "--- build paths"
# No installed file, debug files and CMake package included, names a folder of
# the build machine: the sources, the build tree, the sysroot, the SDK.
build_paths=("$ROOT" "$BUILD")
for v in CMAKE_SYSROOT AC_PLATFORM_PREFIX; do
    [ -z "$(cache "$v")" ] || build_paths+=("$(cache "$v")")
done
for p in "${build_paths[@]}"; do
    real="$(realpath -m "$p")"
    for q in "$p" "$real"; do
        if found="$(grep -rlaF -- "$q" "$SCRATCH")"; then
            fail "installed files name the build machine's $q: $(tr '\n' ' ' <<< "$found")"
        fi
    done
done
echo "no installed file names ${build_paths[*]}"

echo "--- hardening-check"
TRIPLE="$(dpkg-architecture -a"$ARCH" -qDEB_HOST_MULTIARCH 2> /dev/null)"
tools="$OUT/tools"
mkdir -p "$tools"
# hardening-check reads the binaries with readelf and objdump of their architecture.
for t in readelf objdump; do
    if [ "$ARCH" = amd64 ]; then ln -sf "$(command -v $t)" "$tools/$t"
    else ln -sf "$(command -v "$TRIPLE-$t")" "$tools/$t"; fi
done
while IFS= read -r bin; do
    path="${bin#"$SCRATCH"}"
    report="$(PATH="$tools:$PATH" hardening-check --nocfprotection "$bin" 2>&1)" || true
    echo "$report" | sed -n '1p; /: no/p'
    # Stack protector and fortified calls are judged by what the code holds: a
    # library with no buffer on its stack, or whose copies have sizes known only
    # at run time, reads "no" although it was built with the flags. The flags
    # are then checked in its debug info (DW_AT_producer of each unit).
    while IFS= read -r line; do
        case "$line" in
        *"Stack protected: no"* | *"Fortify Source functions: no"*)
            id="$(LC_ALL=C "$tools/readelf" -n "$bin" | sed -n 's/^ *Build ID: *//p')"
            dbg="$SCRATCH/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug"
            producers="$(LC_ALL=C "$tools/readelf" --debug-dump=info "$dbg" 2> /dev/null |
                         grep 'DW_AT_producer' | grep -v 'GNU AS' || true)"
            if [ -z "$producers" ] || grep -vq -e '-fstack-protector-strong' <<< "$producers" ||
               grep -vq -e '-O2' <<< "$producers"; then
                fail "$path:$line, and not built with -O2 -fstack-protector-strong"
            else
                echo "   (every unit built with -O2 -fstack-protector-strong: nothing the check can see to protect)"
            fi
            ;;
        *"(ignored)"*) ;;
        *": no"*) fail "$path:$line" ;;
        esac
    done <<< "$report"
done < <(find "$SCRATCH" -type f ! -path '*/usr/lib/debug/*' -exec sh -c \
             'file -b "$1" | grep -q "^ELF" && echo "$1"' _ {} \; | sort)

echo "--- a consumer package: its Depends from dpkg-shlibdeps"
CONSUMER="$OUT/vr-client"
rm -rf "$CONSUMER"
mkdir -p "$CONSUMER/debian/vr-client/DEBIAN" "$CONSUMER/debian/vr-client/usr/bin"
printf 'Source: vr-client\n\nPackage: vr-client\nArchitecture: any\n' > "$CONSUMER/debian/control"
# It reaches the controller and connects to a signal by member pointer.
printf '#include "ACCtrl.h"\nint main() {\n    CACCtrl* c = CMultileton<CACCtrl>::instance();\n    return QObject::connect(c, &CACCtrl::avmViewsChanged, [](int) {}) ? 0 : 1;\n}\n' \
    > "$CONSUMER/vr_client.cpp"
cxx="c++"
qtpc="/usr/lib/$TRIPLE/pkgconfig"
[ "$ARCH" = amd64 ] || cxx="$TRIPLE-g++"
pc="$(dirname "$SCRATCH$PLUGIN")/pkgconfig"
[ -f "$pc/acCtrl.pc" ] || pc="$SCRATCH/usr/lib/$TRIPLE/pkgconfig"
# The platform's headers and libraries: the stand-ins' packages, or the SDK
# that a system build was made against.
platform=(-Wl,-rpath-link,"$(dirname "$SCRATCH$PLUGIN")")
if [ "$PLATFORM" = system ]; then
    platform+=(-I"$(cache AC_PLATFORM_INCLUDE_DIR)"
               -Wl,-rpath-link,"$(dirname "$(cache AC_PLATFORM_CORERPC_LIBRARY)")")
fi
# shellcheck disable=SC2046
if (cd "$CONSUMER" && "$cxx" -std=c++17 -O2 -o debian/vr-client/usr/bin/vr-client vr_client.cpp \
        $(PKG_CONFIG_LIBDIR="$pc:$qtpc" pkg-config --cflags --libs acCtrl) "${platform[@]}" \
        > build.log 2>&1); then
    # The acctrl package as dpkg-shlibdeps meets it on a build machine: its
    # library with the symbols file beside it.
    dpkg-deb -R "$(deb_of acctrl)" "$CONSUMER/acctrl"
    depends="$(cd "$CONSUMER" && DEB_HOST_ARCH="$ARCH" dpkg-shlibdeps -O -S"$CONSUMER/acctrl" \
               --ignore-missing-info debian/vr-client/usr/bin/vr-client 2> shlibdeps.log |
               sed -n 's/^shlibs:Depends=//p')"
    printf 'Package: vr-client\nVersion: 1\nArchitecture: %s\nMaintainer: %s\nDepends: %s\nDescription: VR client\n' \
        "$ARCH" "$(cache AC_DEB_MAINTAINER)" "$depends" > "$CONSUMER/debian/vr-client/DEBIAN/control"
    chmod -R u=rwX,go=rX "$CONSUMER/debian/vr-client" # whatever the umask
    dpkg-deb --root-owner-group --build "$CONSUMER/debian/vr-client" "$CONSUMER/vr-client_1_$ARCH.deb" > /dev/null
    got="$(dpkg-deb -f "$CONSUMER/vr-client_1_$ARCH.deb" Depends)"
    echo "vr-client Depends: $got"
    grep -q "acctrl (>= $(cache CMAKE_PROJECT_VERSION))" <<< "$got" ||
        { cat "$CONSUMER/shlibdeps.log"; fail "the consumer package does not depend on acctrl (>= version)"; }
else
    cat "$CONSUMER/build.log"
    fail "the consumer package's program does not build"
fi

if [ "$PLATFORM" != system ]; then
    toolchain=""
    if [ "$ARCH" = armhf ]; then toolchain="$ROOT/cmake/toolchain-armhf.cmake"; fi
    echo "--- consumer project against the unpacked packages"
    "$ROOT/tests/consumer/run.sh" --root "$SCRATCH" "$OUT/consumer" $toolchain || fail "consumer build"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures package check(s) failed"
    exit 1
fi
echo "packages for $ARCH in $OUT: all checks passed"
