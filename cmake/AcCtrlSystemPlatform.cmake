# AC_PLATFORM=system: the plug-in links the platform's own libraries instead of
# our stand-ins. They and their headers are looked up in AC_PLATFORM_PREFIX
# when given (a vendor SDK or a staged image), else in the sysroot
# (CMAKE_SYSROOT, the toolchain's search roots) and the usual system folders.
# Each result is a cache variable that can also be set by hand:
#   AC_PLATFORM_INCLUDE_DIR                       folder of core_rpc.h and the other headers
#   AC_PLATFORM_<NAME>_LIBRARY                    e.g. AC_PLATFORM_CORERPC_LIBRARY
# The targets keep the stand-ins' names (platform, hmiframework, corerpc,
# appv4l, appcommon, zivlog), so the plug-in's own CMakeLists does not change.

# The build tree's binaries get no RUNPATH: CMake would put the SDK's library
# folder into it, a build machine's path that changes the binaries' build IDs
# with the SDK's place. Nothing runs from this build tree but under
# LD_LIBRARY_PATH, as on the car the loader's own folders serve.
set(CMAKE_SKIP_BUILD_RPATH ON)

set(AC_PLATFORM_PREFIX "" CACHE PATH
    "Prefix (vendor SDK, staged image) holding the platform's libraries and headers")

set(_ac_search)
if(AC_PLATFORM_PREFIX)
    # Only the given prefix: a library of the build machine must not stand in
    # for the SDK's. It is taken as it is, not below the sysroot.
    set(_ac_search PATHS "${AC_PLATFORM_PREFIX}" NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
endif()

set(_ac_missing)
find_path(AC_PLATFORM_INCLUDE_DIR core_rpc.h
    PATH_SUFFIXES include/acCtrl/platform include/platform include acCtrl/platform
    ${_ac_search}
    DOC "Folder of the platform headers (core_rpc.h, app_v4l.h, app_common.h, ziv_log.h, AppControl.h)")
if(NOT AC_PLATFORM_INCLUDE_DIR)
    list(APPEND _ac_missing "header core_rpc.h: set AC_PLATFORM_INCLUDE_DIR")
else()
    foreach(h app_v4l.h app_common.h ziv_log.h AppControl.h)
        if(NOT EXISTS "${AC_PLATFORM_INCLUDE_DIR}/${h}")
            list(APPEND _ac_missing
                 "header ${h} (not in AC_PLATFORM_INCLUDE_DIR=${AC_PLATFORM_INCLUDE_DIR})")
        endif()
    endforeach()
endif()

add_library(platform INTERFACE)
target_include_directories(platform INTERFACE $<BUILD_INTERFACE:${AC_PLATFORM_INCLUDE_DIR}>)

foreach(lib hmiframework corerpc appv4l appcommon zivlog)
    string(TOUPPER ${lib} upper)
    set(var AC_PLATFORM_${upper}_LIBRARY)
    find_library(${var} NAMES ${lib}
        PATH_SUFFIXES lib/${CMAKE_LIBRARY_ARCHITECTURE} lib
        ${_ac_search}
        DOC "The platform library lib${lib}.so")
    if(NOT ${var})
        list(APPEND _ac_missing "library lib${lib}.so: set ${var}")
        continue()
    endif()
    add_library(${lib} SHARED IMPORTED GLOBAL)
    set_target_properties(${lib} PROPERTIES IMPORTED_LOCATION "${${var}}")
    # The stand-ins' sonames are the platform's: the plug-in must NEED the same.
    if(NOT "${${var}}" MATCHES "/lib${lib}\\.so$")
        list(APPEND _ac_missing "library lib${lib}.so: ${var}=${${var}} is not a lib${lib}.so")
    endif()
endforeach()

if(_ac_missing)
    set(where "the sysroot and system folders")
    if(AC_PLATFORM_PREFIX)
        set(where "AC_PLATFORM_PREFIX=${AC_PLATFORM_PREFIX}")
    endif()
    list(JOIN _ac_missing "\n  " text)
    message(FATAL_ERROR "AC_PLATFORM=system: not found in ${where}:\n  ${text}\n"
        "Point AC_PLATFORM_PREFIX at the platform SDK, or set the variable named.")
endif()
get_filename_component(AC_PLATFORM_LIBRARY_DIR "${AC_PLATFORM_CORERPC_LIBRARY}" DIRECTORY)
message(STATUS "Platform: system, headers in ${AC_PLATFORM_INCLUDE_DIR}, "
               "libraries in ${AC_PLATFORM_LIBRARY_DIR}")

# Exported with the plug-in; acCtrlConfig.cmake finds the headers again on the
# consumer's machine.
install(TARGETS platform EXPORT acCtrlTargets)
