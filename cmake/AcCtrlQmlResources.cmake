# QML resources compiled ahead of time: Qt's QML compiler (qmlcachegen, through
# Qt5QuickCompiler) turns each .qml file of a .qrc into code linked into the
# program, so that nothing is parsed or compiled when it starts. The resources
# keep the files' texts too (export, coverage and error messages read them).
#
#   ac_add_compiled_qml(TARGET QRC)
#
# A cross build runs the build machine's qmlcachegen: Qt5QuickCompiler takes it
# from the Qt prefix, where Debian's multiarch packages have the build
# machine's tools (qtdeclarative5-dev-tools, Multi-Arch: foreign).

find_package(Qt5QuickCompiler CONFIG REQUIRED)

function(ac_add_compiled_qml target qrc)
    if(CMAKE_CROSSCOMPILING)
        set(compiler "${_qt5Core_install_prefix}/lib/qt5/bin/qmlcachegen")
        execute_process(COMMAND ${compiler} --version RESULT_VARIABLE runs OUTPUT_QUIET ERROR_QUIET)
        if(NOT runs EQUAL 0)
            message(FATAL_ERROR "${compiler} does not run on this machine: the QML compiler of "
                                "a cross build must be the build machine's "
                                "(Debian: qtdeclarative5-dev-tools)")
        endif()
    endif()
    # Qt names each generated file by its path from the current source folder;
    # from the .qrc's own folder those are plain names (Display_qml.cpp), not
    # hidden ones starting with "..".
    get_filename_component(qrc ${qrc} ABSOLUTE)
    get_filename_component(CMAKE_CURRENT_SOURCE_DIR ${qrc} DIRECTORY)
    qtquick_compiler_add_resources(compiled ${qrc})
    target_sources(${target} PRIVATE ${compiled})
endfunction()
