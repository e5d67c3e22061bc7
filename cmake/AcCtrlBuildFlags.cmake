# Build flags of a distribution's package: hardened as Debian 12 builds its
# own packages (dpkg-buildflags: stack protector, _FORTIFY_SOURCE, full RELRO,
# PIE), and reproducible (the same source gives the same bytes wherever it
# is built).

include(CheckPIESupported)

# --- Reproducible builds ---------------------------------------------------------
# The build's time: SOURCE_DATE_EPOCH when set, else the commit's date, else
# now. Dates written into the packages (changelog, manual pages) come from it;
# CMake's own string(TIMESTAMP) reads the environment variable.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(AC_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
    find_package(Git QUIET)
    if(GIT_FOUND)
        execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                        OUTPUT_VARIABLE AC_SOURCE_DATE_EPOCH
                        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE rc)
        if(NOT rc EQUAL 0)
            set(AC_SOURCE_DATE_EPOCH "")
        endif()
    endif()
    if(NOT AC_SOURCE_DATE_EPOCH)
        string(TIMESTAMP AC_SOURCE_DATE_EPOCH "%s" UTC)
    endif()
    set(ENV{SOURCE_DATE_EPOCH} "${AC_SOURCE_DATE_EPOCH}")
endif()

# No build path in any binary: sources and the build tree are named relative
# to their roots (__FILE__ of the debug-stream context, the debug info), the
# sysroot's and the platform SDK's headers by their place on the target
# (-ffile-prefix-map is -fdebug-prefix-map and -fmacro-prefix-map at once). Of
# several maps that match, GCC takes the last one given: the longer folder
# comes later, so that a build tree inside the sources, or an SDK inside the
# build tree, is mapped as itself.
# ac_map_build_paths(): called once the install prefix is known.
function(ac_map_build_paths)
    set(maps "${PROJECT_SOURCE_DIR}=." "${PROJECT_BINARY_DIR}=.")
    if(CMAKE_SYSROOT)
        list(APPEND maps "${CMAKE_SYSROOT}=")
    endif()
    if(AC_PLATFORM STREQUAL "system" AND AC_PLATFORM_PREFIX)
        list(APPEND maps "${AC_PLATFORM_PREFIX}=${CMAKE_INSTALL_PREFIX}")
    endif()
    # Sorted by the length of the folder, shortest first.
    set(keyed)
    foreach(m IN LISTS maps)
        string(REGEX REPLACE "=.*" "" old "${m}")
        string(LENGTH "${old}" n)
        math(EXPR n "100000 + ${n}")
        list(APPEND keyed "${n}|${m}")
    endforeach()
    list(SORT keyed)
    list(TRANSFORM keyed REPLACE "^[0-9]+\\|" "-ffile-prefix-map=")
    add_compile_options(${keyed})
endfunction()
# moc's output includes the header it reads by the path the include folders
# give (ACCtrl.h), not by a path relative to the build folder
# (../../src/acCtrl/ACCtrl.h), which no prefix map reaches.
set(CMAKE_AUTOMOC_PATH_PREFIX ON)

# --- Hardening -----------------------------------------------------------------------
# Sanitizer and fuzzing builds are no product and bring their own runtime checks.
option(AC_HARDENING "Build with Debian's hardening flags" ON)
if(AC_HARDENING AND NOT AC_SANITIZE AND NOT AC_BUILD_FUZZ)
    add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
    # _FORTIFY_SOURCE needs the optimiser; a toolchain may define it already.
    add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
    # Full RELRO: relocations read-only after start-up, every symbol bound then.
    add_link_options(LINKER:-z,relro LINKER:-z,now)
    # Executables as PIE (CMAKE_POSITION_INDEPENDENT_CODE asks for it).
    check_pie_supported()
endif()
