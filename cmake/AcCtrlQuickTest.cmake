# acctrl_add_quick_test(NAME DIR [QML dir] [PLUGIN path] [TIMEOUT seconds]
#                       [LABELS label...] [ENVIRONMENT VAR=value...] [WILL_FAIL])
#
# Registers the Qt Quick Test files tst_*.qml of the folder DIR as CTest tests,
# one per file, named NAME_<file> (without tst_ and .qml). Each runs in a fresh
# hmi-quicktest process, with the real plug-in as `acCtrl`, the simulated
# vehicle behind it and the helpers of `import AcCtrl.Testing 1.0`, on Qt's
# offscreen platform with the software scene graph. A test passes when every
# test function of its file passes. Folders are taken relative to the calling
# CMakeLists.txt's folder; a file added to DIR is picked up at the next build.
#
# The runner is the target hmi-quicktest when the project that calls this
# builds it, otherwise the imported target acCtrl::hmi-quicktest of an
# installed package.
#   QML          the folder of screens that ScreenTestCase.createScreen() loads
#                from (default DIR); tests may import it by its path as well
#   PLUGIN       the plug-in to load instead of the runner's default
#   TIMEOUT      CTest timeout in seconds of each file (default 120)
#   LABELS       CTest labels besides "quick"
#   ENVIRONMENT  more environment for the runs
#   WILL_FAIL    the files are expected to fail: each test passes when the
#                runner ran its file to the end and at least one test function
#                failed (a runner that cannot start fails it too)

function(acctrl_add_quick_test name dir)
    cmake_parse_arguments(PARSE_ARGV 2 arg "WILL_FAIL" "QML;PLUGIN;TIMEOUT" "LABELS;ENVIRONMENT")
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR
            "acctrl_add_quick_test(${name}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
    endif()
    if(TARGET hmi-quicktest)
        set(runner hmi-quicktest)
    elseif(TARGET acCtrl::hmi-quicktest)
        set(runner acCtrl::hmi-quicktest)
    else()
        message(FATAL_ERROR "acctrl_add_quick_test(${name}): no hmi-quicktest target; build the "
                            "host or find_package(acCtrl COMPONENTS demo) first")
    endif()
    get_filename_component(tests "${dir}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    set(screens "${tests}")
    if(arg_QML)
        get_filename_component(screens "${arg_QML}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    endif()
    if(NOT IS_DIRECTORY "${screens}")
        message(FATAL_ERROR "acctrl_add_quick_test(${name}): no folder of screens ${screens}")
    endif()
    file(GLOB files CONFIGURE_DEPENDS "${tests}/tst_*.qml")
    if(NOT files)
        message(FATAL_ERROR "acctrl_add_quick_test(${name}): no tst_*.qml in ${tests}")
    endif()

    set(command $<TARGET_FILE:${runner}> --screens "${screens}")
    if(arg_PLUGIN)
        list(APPEND command --plugin "${arg_PLUGIN}")
    endif()
    if(NOT arg_TIMEOUT)
        set(arg_TIMEOUT 120)
    endif()
    set(environment QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software
                    QT_LOGGING_RULES=default.debug=false ${arg_ENVIRONMENT})
    foreach(file IN LISTS files)
        get_filename_component(base "${file}" NAME_WE)
        string(REGEX REPLACE "^tst_" "" base "${base}")
        add_test(NAME ${name}_${base} COMMAND ${command} -input "${file}")
        set_tests_properties(${name}_${base} PROPERTIES
            TIMEOUT ${arg_TIMEOUT}
            LABELS "quick;${arg_LABELS}"
            ENVIRONMENT "${environment}")
        if(arg_WILL_FAIL)
            set_tests_properties(${name}_${base} PROPERTIES
                PASS_REGULAR_EXPRESSION "Totals: [1-9][0-9]* passed, [1-9][0-9]* failed")
        endif()
    endforeach()
endfunction()
