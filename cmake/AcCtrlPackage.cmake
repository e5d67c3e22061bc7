# The CMake package, the pkg-config file and the Debian packages (CPack).
#
#   cmake --install BUILD --component runtime|dev|simulator|demo   one component
#   cpack --config BUILD/CPackConfig.cmake                         the .deb files
# scripts/package.sh does the second for amd64 and, by the cross build, armhf.

include(CMakePackageConfigHelpers)

# --- CMake package -----------------------------------------------------------
configure_package_config_file(cmake/acCtrlConfig.cmake.in
    ${CMAKE_BINARY_DIR}/acCtrlConfig.cmake
    INSTALL_DESTINATION ${AC_INSTALL_CMAKEDIR}
    PATH_VARS AC_INSTALL_PLUGINDIR AC_INSTALL_DATADIR)
# Same major version; the size check refuses a 32-bit package to a 64-bit build.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/acCtrlConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/acCtrlConfig.cmake ${CMAKE_BINARY_DIR}/acCtrlConfigVersion.cmake
        DESTINATION ${AC_INSTALL_CMAKEDIR} COMPONENT dev)
install(EXPORT acCtrlTargets NAMESPACE acCtrl:: DESTINATION ${AC_INSTALL_CMAKEDIR}
        COMPONENT dev)
if(TARGET simcontrol)
    install(EXPORT acCtrlSimulatorTargets NAMESPACE acCtrl:: DESTINATION ${AC_INSTALL_CMAKEDIR}
            COMPONENT simulator)
endif()
if(TARGET hmi-host)
    install(EXPORT acCtrlDemoTargets NAMESPACE acCtrl:: DESTINATION ${AC_INSTALL_CMAKEDIR}
            COMPONENT demo)
endif()
# Scenario tests on hmi-host with their coverage report, and Quick Tests on
# hmi-quicktest, for teams that write their own scenarios and screens.
foreach(f AcCtrlScenarioTest AcCtrlCoverageReport AcCtrlQuickTest)
    install(FILES ${PROJECT_SOURCE_DIR}/cmake/${f}.cmake DESTINATION ${AC_INSTALL_CMAKEDIR}
            COMPONENT dev)
endforeach()

# --- pkg-config ----------------------------------------------------------------
# Every path relative to the file's own place, so that the file holds in a
# sysroot, a staged image or an SDK unpacked anywhere.
set(AC_PC_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH AC_PC_TO_PREFIX /root/${AC_PC_DIR} /root)
string(REGEX REPLACE "/$" "" AC_PC_TO_PREFIX "${AC_PC_TO_PREFIX}")
if(AC_PLATFORM STREQUAL "system")
    # The platform's headers sit in the consumer's prefix where they sat in the
    # SDK's (AC_PLATFORM_PREFIX, else the sysroot's /usr). Headers outside any
    # prefix are left to the consumer's own flags.
    set(sdk_prefix "${AC_PLATFORM_PREFIX}")
    if(NOT sdk_prefix)
        set(sdk_prefix "${CMAKE_SYSROOT}${CMAKE_INSTALL_PREFIX}")
    endif()
    file(RELATIVE_PATH rel "${sdk_prefix}" "${AC_PLATFORM_INCLUDE_DIR}")
    if(rel MATCHES "^\\.\\.")
        set(AC_PC_PLATFORM_CFLAGS "")
        message(STATUS "acCtrl.pc: the platform headers ${AC_PLATFORM_INCLUDE_DIR} lie outside "
                       "${sdk_prefix}; consumers give their -I themselves")
    else()
        set(AC_PC_PLATFORM_CFLAGS "-I\${prefix}/${rel}")
    endif()
else()
    set(AC_PC_PLATFORM_CFLAGS "-I\${includedir}/platform")
endif()
configure_file(cmake/acCtrl.pc.in ${CMAKE_BINARY_DIR}/acCtrl.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/acCtrl.pc DESTINATION ${AC_PC_DIR} COMPONENT dev)

# --- Debian packages -------------------------------------------------------------
set(AC_DEB_MAINTAINER "acCtrl team <acctrl@example.com>" CACHE STRING
    "Maintainer of the Debian packages: name <mail address>")
# The copyright (machine-readable, the licence text from LICENSE) and the
# changelog of the project's version, dated by the build's time.
find_program(AC_GZIP gzip)
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE license_lines)
list(FILTER license_lines EXCLUDE REGEX "^(MIT License|Copyright .*)$")
set(AC_DEB_LICENSE_TEXT "")
set(started FALSE)
foreach(line IN LISTS license_lines)
    if(line STREQUAL "" AND NOT started)
        continue()
    endif()
    set(started TRUE)
    if(line STREQUAL "")
        string(APPEND AC_DEB_LICENSE_TEXT " .\n")
    else()
        string(APPEND AC_DEB_LICENSE_TEXT " ${line}\n")
    endif()
endforeach()
string(REGEX REPLACE "\n$" "" AC_DEB_LICENSE_TEXT "${AC_DEB_LICENSE_TEXT}")
configure_file(cmake/deb/copyright.in ${CMAKE_BINARY_DIR}/deb/copyright @ONLY)
string(TIMESTAMP AC_DEB_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(cmake/deb/changelog.in ${CMAKE_BINARY_DIR}/deb/changelog @ONLY)
if(AC_GZIP)
    execute_process(COMMAND ${AC_GZIP} -9nf ${CMAKE_BINARY_DIR}/deb/changelog RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "cannot compress ${CMAKE_BINARY_DIR}/deb/changelog")
    endif()
    set(AC_DEB_CHANGELOG ${CMAKE_BINARY_DIR}/deb/changelog.gz)
else()
    set(AC_DEB_CHANGELOG ${CMAKE_BINARY_DIR}/deb/changelog)
endif()

# ac_deb_docs(COMPONENT PACKAGE): the copyright and the changelog in the package.
function(ac_deb_docs comp name)
    install(FILES ${CMAKE_BINARY_DIR}/deb/copyright ${AC_DEB_CHANGELOG}
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${name} COMPONENT ${comp})
endfunction()
# ac_deb_overrides(COMPONENT PACKAGE): cmake/deb/PACKAGE.lintian-overrides,
# the lintian tags that are right for the package, each with its reason.
function(ac_deb_overrides comp name)
    install(FILES ${PROJECT_SOURCE_DIR}/cmake/deb/${name}.lintian-overrides
            DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${name}
            COMPONENT ${comp})
endfunction()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME acctrl)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "acCtrl team")
set(CPACK_PACKAGE_CONTACT "${AC_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SOURCE acctrl)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_FILE_NAME acctrl-${PROJECT_VERSION})

# The Debian architecture of the target: armhf in the cross build. Known from
# the multiarch triple, so no dpkg-dev is needed at configure time.
if(NOT AC_DEB_ARCHITECTURE)
    set(arch_of_arm-linux-gnueabihf armhf)
    set(arch_of_x86_64-linux-gnu amd64)
    set(arch_of_aarch64-linux-gnu arm64)
    set(arch_of_i386-linux-gnu i386)
    set(arch "${arch_of_${CMAKE_LIBRARY_ARCHITECTURE}}")
    if(NOT arch)
        find_program(AC_DPKG_ARCHITECTURE dpkg-architecture)
        if(AC_DPKG_ARCHITECTURE AND CMAKE_LIBRARY_ARCHITECTURE)
            execute_process(COMMAND ${AC_DPKG_ARCHITECTURE} -t ${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
                            OUTPUT_VARIABLE arch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        endif()
    endif()
    if(arch)
        set(AC_DEB_ARCHITECTURE ${arch} CACHE STRING "Debian architecture of the packages")
    else()
        message(STATUS "Unknown Debian architecture for '${CMAKE_LIBRARY_ARCHITECTURE}': "
                       "set AC_DEB_ARCHITECTURE to package")
    endif()
endif()
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${AC_DEB_ARCHITECTURE})

# Depends from the libraries each binary needs (dpkg-shlibdeps). Our own
# stand-in libraries belong to no installed package: they are found in the
# build tree and named below by package instead, with the exact version, as
# packages of one source depend on each other.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
set(CPACK_READELF_EXECUTABLE ${CMAKE_READELF})
set(CPACK_OBJCOPY_EXECUTABLE ${CMAKE_OBJCOPY})
# dpkg-shlibdeps reads ARM binaries with the cross objdump and resolves them in
# the armhf multiarch folders when told the host architecture.
configure_file(cmake/CPackProjectConfig.cmake.in ${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake)

set(AC_PLATFORM_DEB_DEPENDS "" CACHE STRING
    "Depends of the acctrl package on the packages of the platform's libraries (AC_PLATFORM=system)")
set(v "(= ${PROJECT_VERSION})")
if(AC_PLATFORM STREQUAL "system")
    set(platform_dep "${AC_PLATFORM_DEB_DEPENDS}")
else()
    set(platform_dep "acctrl-simulator ${v}")
endif()
# Per package: its name, its description (summary, then the lines of the
# long description, each within 80 columns), and in /usr/share/doc/<name> the
# copyright and the changelog, the same bytes on every architecture.
macro(ac_deb comp name summary)
    string(TOUPPER ${comp} C)
    set(CPACK_DEBIAN_${C}_PACKAGE_NAME ${name})
    set(_ac_lines ${ARGN})
    list(JOIN _ac_lines "\n" long)
    set(CPACK_COMPONENT_${C}_DESCRIPTION "${summary}\n${long}")
    ac_deb_docs(${comp} ${name})
endmacro()

ac_deb(runtime acctrl "climate, parking and camera plug-in of the head-unit HMI"
    "libacCtrl.so, loaded by the HMI host by path. It needs the platform's"
    "libraries (libcorerpc.so, libappv4l.so, libappcommon.so, libzivlog.so,"
    "libhmiframework.so), which the head unit's image provides.")
# dpkg-shlibdeps of a consumer reads the symbols file and lints the plug-in's
# unversioned soname as it should.
ac_deb_overrides(runtime acctrl)
if(AC_PLATFORM STREQUAL "system" AND AC_PLATFORM_DEB_DEPENDS)
    set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "${AC_PLATFORM_DEB_DEPENDS}")
endif()
ac_deb(dev acctrl-dev "acCtrl plug-in: headers, CMake package and pkg-config file"
    "What a host or the VR client builds against: ACCtrl.h"
    "(CMultileton<CACCtrl>::instance()), find_package(acCtrl), pkg-config acCtrl.")
ac_deb_overrides(dev acctrl-dev)
set(qt_v "(>= ${AC_QT_MIN_VERSION})")
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "acctrl ${v}, qtbase5-dev ${qt_v}, qtdeclarative5-dev ${qt_v}")
if(platform_dep)
    string(APPEND CPACK_DEBIAN_DEV_PACKAGE_DEPENDS ", ${platform_dep}")
endif()
set(components runtime dev)
if(TARGET simcontrol)
    ac_deb(simulator acctrl-simulator "stand-ins of the head unit's platform libraries, for tests"
        "The platform libraries with their headers, backed by a simulated vehicle"
        "with a control API (sim_control.h), so that tests drive the plug-in"
        "without a car. Never installed on a head unit.")
    ac_deb_overrides(simulator acctrl-simulator)
    list(APPEND components simulator)
endif()
if(TARGET hmi-host)
    ac_deb(demo acctrl-demo "demo HMI host for the acCtrl plug-in"
        "hmi-host with the climate, parking, camera and surround-view screens, a"
        "vehicle panel and scenarios, on the simulated vehicle; hmi-quicktest with"
        "the QML module AcCtrl.Testing, to test screens with Qt Quick Test against"
        "it.")
    # The QML modules the screens import, as Debian packages them.
    file(GLOB_RECURSE qml_files ${PROJECT_SOURCE_DIR}/host/qml/*.qml
                             ${PROJECT_SOURCE_DIR}/host/hmi-quicktest/AcCtrl/Testing/*.qml)
    set(qml_modules)
    foreach(f IN LISTS qml_files)
        file(STRINGS ${f} imports REGEX "^import +Qt[A-Za-z.]+ ")
        foreach(line IN LISTS imports)
            string(REGEX REPLACE "^import +(Qt[A-Za-z.]+) .*" "\\1" m "${line}")
            list(APPEND qml_modules ${m})
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES qml_modules)
    # The screens are drawn in DejaVu.
    set(demo_deps "acctrl ${v}, acctrl-simulator ${v}, fonts-dejavu-core")
    foreach(m IN LISTS qml_modules)
        string(TOLOWER "${m}" deb)
        string(REPLACE "." "-" deb "${deb}")
        if(m MATCHES "^QtQuick(\\.Window|\\.Controls|\\.Templates)?$")
            set(deb "${deb}2") # qml-module-qtquick2, -window2, -controls2, -templates2
        elseif(m STREQUAL "QtQml")
            continue() # part of libqt5qml5
        endif()
        string(APPEND demo_deps ", qml-module-${deb} ${qt_v}")
    endforeach()
    set(CPACK_DEBIAN_DEMO_PACKAGE_DEPENDS "${demo_deps}")
    list(APPEND components demo)
endif()
if(TARGET acctrl-capture)
    ac_deb(capture acctrl-capture "capture of the acCtrl plug-in's conversation with the car"
        "libacctrl-capture.so, preloaded into the HMI process on the car"
        "(LD_PRELOAD=.../acctrl/libacctrl-capture.so ACCTRL_CAPTURE=FILE), records"
        "every call and notification between the platform's service clients and"
        "the plug-in. acctrl-capture-scn turns the file into a scenario that"
        "hmi-host (acctrl-demo) replays against the simulated vehicle.")
    set(CPACK_DEBIAN_CAPTURE_PACKAGE_DEPENDS "python3:any")
    list(APPEND components capture)
endif()
# The Python client and pytest plug-in: one package for every architecture,
# made by the native build.
if(TARGET hmi-host AND NOT CMAKE_CROSSCOMPILING)
    ac_deb(python python3-acctrl "Python client and pytest plug-in for the acCtrl demo host"
        "The Python package acctrl drives hmi-host over its control socket"
        "(acctrl.Host, acctrl.connect); its pytest plug-in gives each test a"
        "started host as the fixture hmi and fails a test whose host reports a"
        "failed expectation.")
    set(CPACK_DEBIAN_PYTHON_PACKAGE_ARCHITECTURE all)
    set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
    set(CPACK_DEBIAN_PYTHON_PACKAGE_SHLIBDEPS OFF)
    set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "python3 (>= 3.9), acctrl-demo (>= ${PROJECT_VERSION})")
    set(CPACK_DEBIAN_PYTHON_PACKAGE_SUGGESTS "python3-pytest")
    list(APPEND components python)
endif()
set(CPACK_COMPONENTS_ALL ${components})
# The split debug info of each binary package, as <package>-dbg.
foreach(comp runtime simulator demo capture)
    if(comp IN_LIST components AND CMAKE_OBJCOPY)
        string(TOUPPER ${comp} C)
        set(CPACK_DEBIAN_${C}-DEBUG_PACKAGE_NAME ${CPACK_DEBIAN_${C}_PACKAGE_NAME}-dbg)
        set(CPACK_DEBIAN_${C}-DEBUG_PACKAGE_DEPENDS "${CPACK_DEBIAN_${C}_PACKAGE_NAME} ${v}")
        set(CPACK_DEBIAN_${C}-DEBUG_PACKAGE_SHLIBDEPS OFF)
        set(CPACK_DEBIAN_${C}-DEBUG_PACKAGE_SECTION debug)
        set(CPACK_COMPONENT_${C}-DEBUG_DESCRIPTION
            "debug info of ${CPACK_DEBIAN_${C}_PACKAGE_NAME}\nSeparate debug info of the stripped binaries (GNU debuglink, under\n/usr/lib/debug).")
        ac_deb_docs(${comp}-debug ${CPACK_DEBIAN_${C}_PACKAGE_NAME}-dbg)
        list(APPEND CPACK_COMPONENTS_ALL ${comp}-debug)
    endif()
endforeach()

# What the DEB generator cannot say, added by cmake/deb/finish.cmake after it.
# The library packages install side by side with those of other architectures.
set(AC_DEB_MULTIARCH_SAME acctrl acctrl-dev)
if(TARGET acctrl-capture)
    list(APPEND AC_DEB_MULTIARCH_SAME acctrl-capture)
endif()
set(AC_DEB_LIBRARY_PACKAGES acctrl)
if(TARGET simcontrol)
    list(APPEND AC_DEB_MULTIARCH_SAME acctrl-simulator)
    list(APPEND AC_DEB_LIBRARY_PACKAGES acctrl-simulator)
endif()
if(CMAKE_OBJCOPY)
    list(TRANSFORM AC_DEB_MULTIARCH_SAME APPEND -dbg OUTPUT_VARIABLE dbg)
    list(FILTER dbg EXCLUDE REGEX "^acctrl-dev-dbg$")
    list(APPEND AC_DEB_MULTIARCH_SAME ${dbg})
endif()
configure_file(cmake/deb/finish.cmake.in ${CMAKE_BINARY_DIR}/CPackDebFinish.cmake @ONLY)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_BINARY_DIR}/CPackDebFinish.cmake)
include(CPack)
