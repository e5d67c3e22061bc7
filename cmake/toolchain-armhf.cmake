# Cross build for the head unit's 32-bit ARM Linux (arm-linux-gnueabihf).
#
# Two ways to get the target's libraries:
#
# 1. Debian multiarch (the default): Debian's cross compilers and the armhf
#    Qt 5 installed beside the native one (dpkg --add-architecture armhf;
#    crossbuild-essential-armhf, qtbase5-dev:armhf, qtdeclarative5-dev:armhf).
#    The "sysroot" is /, so nothing is rooted elsewhere; the library
#    architecture alone steers the searches to /usr/lib/arm-linux-gnueabihf.
#    Qt's code generators (moc) stay the build machine's, as the armhf Qt
#    config points at /usr/lib/qt5/bin.
#
#      cmake -S . -B build-armhf -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-armhf.cmake
#
# 2. A vendor or image SDK: its sysroot (the head unit's /usr with Qt 5 and,
#    with AC_PLATFORM=system, the platform's libraries and headers) and,
#    optionally, its own compilers:
#
#      cmake ... -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-armhf.cmake \
#                -DCMAKE_SYSROOT=/opt/hu-sdk/sysroot \
#                [-DAC_CROSS_PREFIX=/opt/hu-sdk/bin/arm-linux-gnueabihf-] \
#                [-DAC_PLATFORM=system]
#
#    CMAKE_SYSROOT   the target's root: compilers get --sysroot, every library,
#                    header and package search is rooted there, qemu-arm runs
#                    with -L there
#    AC_CROSS_PREFIX path and prefix of the cross tools (default
#                    arm-linux-gnueabihf- from PATH); the same can come from
#                    the environment variable of the same name
#    AC_CROSS_TRIPLE the target triple (default arm-linux-gnueabihf), which is
#                    also the multiarch folder name inside the sysroot
#    Qt's moc, rcc and uic are the build machine's (AC_QT_HOST_BINS, default
#    /usr/lib/qt5/bin, from qtbase5-dev-tools), never the sysroot's target
#    binaries (cmake/AcCtrlQtHostTools.cmake). AC_CROSS_PREFIX and
#    AC_CROSS_TRIPLE reach CMake's test compilations too.
#
# Target programs (the tests) run through qemu-arm via
# CMAKE_CROSSCOMPILING_EMULATOR, so plain ctest works on the build machine.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES AC_CROSS_PREFIX AC_CROSS_TRIPLE)
if(NOT AC_CROSS_TRIPLE)
    set(AC_CROSS_TRIPLE arm-linux-gnueabihf)
endif()
if(NOT AC_CROSS_PREFIX)
    if(DEFINED ENV{AC_CROSS_PREFIX})
        set(AC_CROSS_PREFIX "$ENV{AC_CROSS_PREFIX}")
    else()
        set(AC_CROSS_PREFIX ${AC_CROSS_TRIPLE}-)
    endif()
endif()
set(CMAKE_LIBRARY_ARCHITECTURE ${AC_CROSS_TRIPLE})

set(CMAKE_C_COMPILER ${AC_CROSS_PREFIX}gcc)
set(CMAKE_CXX_COMPILER ${AC_CROSS_PREFIX}g++)
set(CMAKE_AR ${AC_CROSS_PREFIX}ar CACHE FILEPATH "Archiver")
set(CMAKE_RANLIB ${AC_CROSS_PREFIX}ranlib CACHE FILEPATH "Ranlib")
set(CMAKE_STRIP ${AC_CROSS_PREFIX}strip CACHE FILEPATH "Strip")
set(CMAKE_NM ${AC_CROSS_PREFIX}nm CACHE FILEPATH "nm")
set(CMAKE_OBJCOPY ${AC_CROSS_PREFIX}objcopy CACHE FILEPATH "objcopy")
set(CMAKE_OBJDUMP ${AC_CROSS_PREFIX}objdump CACHE FILEPATH "objdump")
set(CMAKE_READELF ${AC_CROSS_PREFIX}readelf CACHE FILEPATH "readelf")

# GCC notes that the ARM passing of some std:: types changed in GCC 7.1; the
# whole program is built by this one compiler, so the notes are only noise.
set(CMAKE_C_FLAGS_INIT "-Wno-psabi")
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")

# Libraries, headers and package configs of the target only; programs (moc,
# qemu-arm) from the build machine.
if(CMAKE_SYSROOT)
    set(CMAKE_FIND_ROOT_PATH ${CMAKE_SYSROOT})
    set(ENV{PKG_CONFIG_SYSROOT_DIR} ${CMAKE_SYSROOT})
    set(ENV{PKG_CONFIG_LIBDIR}
        ${CMAKE_SYSROOT}/usr/lib/${AC_CROSS_TRIPLE}/pkgconfig:${CMAKE_SYSROOT}/usr/lib/pkgconfig:${CMAKE_SYSROOT}/usr/share/pkgconfig)
else()
    set(CMAKE_FIND_ROOT_PATH /)
    # pkg-config, where anything uses it, must answer for armhf too.
    set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${AC_CROSS_TRIPLE}/pkgconfig:/usr/share/pkgconfig)
endif()
# Installed as Debian's armhf packages install, from a sysroot too: libraries
# in the multiarch folder (GNUInstallDirs picks it for native builds only). An
# image without multiarch folders sets CMAKE_INSTALL_LIBDIR=lib.
set(CMAKE_INSTALL_LIBDIR lib/${AC_CROSS_TRIPLE} CACHE PATH "Object code libraries (LIBDIR)")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Multiarch: no -L, the binaries' interpreter /lib/ld-linux-armhf.so.3 and the
# armhf libraries come from the multiarch folders at /, which is what qemu-arm
# uses without a prefix. (The cross toolchain's own /usr/arm-linux-gnueabihf
# loader pairs badly with the newer multiarch libc.) A sysroot brings its own.
find_program(AC_QEMU_ARM qemu-arm)
if(AC_QEMU_ARM)
    if(CMAKE_SYSROOT)
        set(CMAKE_CROSSCOMPILING_EMULATOR ${AC_QEMU_ARM} -L ${CMAKE_SYSROOT})
    else()
        set(CMAKE_CROSSCOMPILING_EMULATOR ${AC_QEMU_ARM})
    endif()
endif()
