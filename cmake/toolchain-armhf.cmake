# Cross build for the head unit's 32-bit ARM Linux (arm-linux-gnueabihf) with
# Debian's cross compilers and the armhf multiarch Qt 5 installed beside the
# native one (dpkg --add-architecture armhf; crossbuild-essential-armhf,
# qtbase5-dev:armhf, qtdeclarative5-dev:armhf). The multiarch "sysroot" is /,
# so nothing is rooted elsewhere; the library architecture alone steers the
# searches to /usr/lib/arm-linux-gnueabihf. Qt's code generators (moc) stay the
# host's, as the armhf Qt config points at /usr/lib/qt5/bin.
#
#   cmake -S . -B build-armhf -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-armhf.cmake
#
# Target programs (the tests) run through qemu-arm via
# CMAKE_CROSSCOMPILING_EMULATOR, so plain ctest works on the build machine.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(AC_CROSS_TRIPLE arm-linux-gnueabihf)
set(CMAKE_LIBRARY_ARCHITECTURE ${AC_CROSS_TRIPLE})

set(CMAKE_C_COMPILER ${AC_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${AC_CROSS_TRIPLE}-g++)
set(CMAKE_AR ${AC_CROSS_TRIPLE}-ar CACHE FILEPATH "Archiver")
set(CMAKE_RANLIB ${AC_CROSS_TRIPLE}-ranlib CACHE FILEPATH "Ranlib")
set(CMAKE_STRIP ${AC_CROSS_TRIPLE}-strip CACHE FILEPATH "Strip")
set(CMAKE_NM ${AC_CROSS_TRIPLE}-nm CACHE FILEPATH "nm")
set(CMAKE_OBJDUMP ${AC_CROSS_TRIPLE}-objdump CACHE FILEPATH "objdump")
set(CMAKE_READELF ${AC_CROSS_TRIPLE}-readelf CACHE FILEPATH "readelf")

# GCC notes that the ARM passing of some std:: types changed in GCC 7.1; the
# whole program is built by this one compiler, so the notes are only noise.
set(CMAKE_C_FLAGS_INIT "-Wno-psabi")
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")

# Libraries, headers and package configs of the target architecture only;
# programs (moc, qemu-arm) from the build machine.
set(CMAKE_FIND_ROOT_PATH /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config, where anything uses it, must answer for armhf too.
set(ENV{PKG_CONFIG_LIBDIR}
    /usr/lib/${AC_CROSS_TRIPLE}/pkgconfig:/usr/share/pkgconfig)

# No -L: the binaries' interpreter /lib/ld-linux-armhf.so.3 and the armhf
# libraries come from multiarch at /, which is what qemu-arm uses without a
# prefix. The cross toolchain's own /usr/arm-linux-gnueabihf loader pairs badly
# with the newer multiarch libc.
find_program(AC_QEMU_ARM qemu-arm)
if(AC_QEMU_ARM)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${AC_QEMU_ARM})
endif()
