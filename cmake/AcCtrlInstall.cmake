# Install folders and the install helper used beside each target.
#
# Components:
#   runtime     libacCtrl.so alone: what goes into the head unit's image
#   dev         the plug-in's headers, the CMake package and the pkg-config file
#   simulator   the stand-in platform: its libraries, headers, the simulated vehicle
#   demo        hmi-host and its scenarios
#   <c>-debug   the debug info split off the stripped binaries of component <c>

# The HMI host loads the plug-in by path. It is installed in the library
# folder (Debian's multiarch folder under /usr, so that the packages of two
# architectures install side by side); an image whose host loads plug-ins
# from elsewhere sets this to that folder. The demo host is built to look
# there, relative to its own bin/.
set(AC_INSTALL_PLUGINDIR "${CMAKE_INSTALL_LIBDIR}" CACHE STRING
    "Folder of libacCtrl.so, relative to the install prefix")
set(AC_INSTALL_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}/acCtrl")
set(AC_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/acCtrl")
set(AC_INSTALL_DATADIR "${CMAKE_INSTALL_DATADIR}/acctrl")

# Installed binaries carry no build-tree RUNPATH (CMake drops the build RPATH
# on install and nothing sets an install RPATH): the plug-in's platform
# libraries are the image's, found by the loader's usual search.
set(CMAKE_SKIP_INSTALL_RPATH ON)

if(NOT CMAKE_OBJCOPY)
    find_program(CMAKE_OBJCOPY NAMES ${_CMAKE_TOOLCHAIN_PREFIX}objcopy objcopy)
endif()

# ac_install_binary(TARGET DESTINATION dir COMPONENT comp [EXPORT set])
# Installs a shared library or program stripped (its .comment, the compiler's
# version, too), with a GNU debuglink to its debug info, which goes to
# lib/debug/.build-id/<xx>/<rest of the build ID>.debug in component
# <comp>-debug, where gdb and debuginfod look for it as for Debian's own debug
# packages. The debug file is split off at build time, so the installed binary
# and its debug file always belong together.
set(_ac_split_debug "${CMAKE_CURRENT_LIST_DIR}/AcCtrlSplitDebug.cmake")
function(ac_install_binary target)
    cmake_parse_arguments(A "" "DESTINATION;COMPONENT;EXPORT" "" ${ARGN})
    set(export_args)
    if(A_EXPORT)
        set(export_args EXPORT ${A_EXPORT})
    endif()
    install(TARGETS ${target} ${export_args}
        LIBRARY DESTINATION ${A_DESTINATION} COMPONENT ${A_COMPONENT}
        RUNTIME DESTINATION ${A_DESTINATION} COMPONENT ${A_COMPONENT})
    if(NOT CMAKE_OBJCOPY)
        message(WARNING "No objcopy: ${target} is installed unstripped")
        return()
    endif()
    set(built "$<TARGET_FILE:${target}>")
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -DOBJCOPY=${CMAKE_OBJCOPY} -DBINARY=${built}
                -DOUT=${CMAKE_CURRENT_BINARY_DIR}/${target}.debug.d -P ${_ac_split_debug}
        VERBATIM)
    install(CODE "
        set(f \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${A_DESTINATION}/$<TARGET_FILE_NAME:${target}>\")
        file(READ \"${built}.debug-path\" debug)
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --strip-unneeded --remove-section=.comment
                                \"--add-gnu-debuglink=\${debug}\" \"\${f}\"
                        RESULT_VARIABLE rc)
        if(NOT rc EQUAL 0)
            message(FATAL_ERROR \"cannot strip \${f} (objcopy exit \${rc})\")
        endif()" COMPONENT ${A_COMPONENT})
    # The prefix is read when installing, so --prefix at install time moves the
    # debug file along with the binary.
    install(CODE "
        file(READ \"${built}.debug-path\" debug)
        get_filename_component(dir \"\${debug}\" DIRECTORY)
        get_filename_component(dir \"\${dir}\" NAME)
        file(INSTALL \"\${debug}\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}/lib/debug/.build-id/\${dir}\"
             PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)" COMPONENT ${A_COMPONENT}-debug)
endfunction()

# ac_install_archive(TARGET DESTINATION dir COMPONENT comp [EXPORT set])
# Installs a static library without its debug info, as Debian ships them in
# -dev packages: the debug info would carry the build tree's paths.
function(ac_install_archive target)
    cmake_parse_arguments(A "" "DESTINATION;COMPONENT;EXPORT" "" ${ARGN})
    set(export_args)
    if(A_EXPORT)
        set(export_args EXPORT ${A_EXPORT})
    endif()
    install(TARGETS ${target} ${export_args}
        ARCHIVE DESTINATION ${A_DESTINATION} COMPONENT ${A_COMPONENT})
    if(CMAKE_OBJCOPY)
        install(CODE "
            set(f \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${A_DESTINATION}/$<TARGET_FILE_NAME:${target}>\")
            execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --strip-debug --remove-section=.comment
                                    \"\${f}\" RESULT_VARIABLE rc)
            if(NOT rc EQUAL 0)
                message(FATAL_ERROR \"cannot strip \${f} (objcopy exit \${rc})\")
            endif()" COMPONENT ${A_COMPONENT})
    endif()
endfunction()
