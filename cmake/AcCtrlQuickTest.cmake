# acctrl_add_quick_test(NAME DIR [QML dir] [PLUGIN path] [TIMEOUT seconds]
#                       [TEST_TIMEOUT seconds] [LABELS label...]
#                       [ENVIRONMENT VAR=value...] [WILL_FAIL])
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
#   TEST_TIMEOUT the runner's time limit in whole seconds of each test
#                function (default 60, less than TIMEOUT): one over it fails
#                with a message naming it and the limit, and its file ends
#                there. Given to the runner as QTEST_FUNCTION_TIMEOUT, so a
#                QTEST_FUNCTION_TIMEOUT in ENVIRONMENT (milliseconds) wins.
#   LABELS       CTest labels besides "quick"
#   ENVIRONMENT  more environment for the runs
#   WILL_FAIL    the files are expected to fail: each test passes when the
#                runner ran its file to the end and at least one test function
#                failed (a runner that cannot start fails it too, and so
#                does a test function over its time limit)

function(acctrl_add_quick_test name dir)
    cmake_parse_arguments(PARSE_ARGV 2 arg "WILL_FAIL" "QML;PLUGIN;TIMEOUT;TEST_TIMEOUT"
                          "LABELS;ENVIRONMENT")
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
    if(NOT arg_TEST_TIMEOUT)
        set(arg_TEST_TIMEOUT 60)
    endif()
    # The runner's limit must come first, or CTest's kill says nothing of
    # which test function hung.
    if(NOT arg_TEST_TIMEOUT MATCHES "^[1-9][0-9]*$" OR NOT arg_TEST_TIMEOUT LESS arg_TIMEOUT)
        message(FATAL_ERROR "acctrl_add_quick_test(${name}): TEST_TIMEOUT must be whole seconds "
                            "above 0 and less than TIMEOUT (${arg_TIMEOUT}), not "
                            "'${arg_TEST_TIMEOUT}'")
    endif()
    math(EXPR limit_ms "${arg_TEST_TIMEOUT} * 1000")
    set(environment QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software
                    QT_LOGGING_RULES=default.debug=false QTEST_FUNCTION_TIMEOUT=${limit_ms}
                    ${arg_ENVIRONMENT})
    foreach(file IN LISTS files)
        get_filename_component(base "${file}" NAME_WE)
        string(REGEX REPLACE "^tst_" "" base "${base}")
        add_test(NAME ${name}_${base} COMMAND ${command} -input "${file}")
        set_tests_properties(${name}_${base} PROPERTIES
            TIMEOUT ${arg_TIMEOUT}
            LABELS "quick;${arg_LABELS}"
            ENVIRONMENT "${environment}")
        if(arg_WILL_FAIL)
            # (No ';' in a regular expression: it would split it in two.)
            set_tests_properties(${name}_${base} PROPERTIES
                PASS_REGULAR_EXPRESSION "Totals: [1-9][0-9]* passed, [1-9][0-9]* failed"
                FAIL_REGULAR_EXPRESSION "did not finish within [^\n]*. the rest of the run")
        endif()
    endforeach()
endfunction()
