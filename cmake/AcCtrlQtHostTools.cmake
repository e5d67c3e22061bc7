# Qt's code generators in a cross build: moc, rcc and uic run on the build
# machine, so they are the build machine's, never the target's from the
# sysroot (Qt's CMake files take them from the prefix they were found in,
# which with CMAKE_SYSROOT is the sysroot's). Defined before find_package(Qt5),
# whose files then keep them.
if(NOT CMAKE_CROSSCOMPILING)
    return()
endif()
set(AC_QT_HOST_BINS "/usr/lib/qt5/bin" CACHE PATH
    "Folder of the build machine's Qt 5 moc, rcc and uic (cross builds)")
foreach(tool moc rcc uic)
    string(TOUPPER ${tool} upper)
    find_program(AC_QT_HOST_${upper} ${tool} HINTS ${AC_QT_HOST_BINS} NO_CMAKE_FIND_ROOT_PATH
                 DOC "The build machine's Qt 5 ${tool}")
    if(NOT AC_QT_HOST_${upper})
        message(FATAL_ERROR "No Qt 5 ${tool} of the build machine in ${AC_QT_HOST_BINS} "
                            "(Debian: qtbase5-dev-tools): set AC_QT_HOST_BINS")
    endif()
    if(NOT TARGET Qt5::${tool})
        add_executable(Qt5::${tool} IMPORTED)
        set_target_properties(Qt5::${tool} PROPERTIES IMPORTED_LOCATION ${AC_QT_HOST_${upper}})
    endif()
endforeach()
