# acctrl_add_scenario_test(NAME FILE [ARGS arg...] [PLUGIN path] [JUNIT file]
#                          [TIMEOUT seconds] [LABELS label...] [ENVIRONMENT VAR=value...]
#                          [WILL_FAIL] [VIRTUAL_TIME] [QML dir])
#
# Registers a CTest test that plays the scenario FILE in hmi-host on Qt's
# offscreen platform. The test passes when every line of the scenario ran and
# every `expect` ran and held (hmi-host exits 0; 5 when one never ran); a failed expect prints
# FILE:LINE: expected ..., got ... and fails the test. FILE is taken relative
# to the calling CMakeLists.txt's folder.
#
# The host is the target hmi-host when the project that calls this builds it,
# otherwise the imported target acCtrl::hmi-host of an installed package.
#   ARGS         more hmi-host options (--fail-attach video, --trace, ...)
#   PLUGIN       the plug-in to load instead of hmi-host's default
#   JUNIT        also write the results as JUnit XML to this file (relative to the
#                build folder of the caller; its folder is made when missing)
#   TIMEOUT      CTest timeout in seconds (default 120)
#   LABELS       CTest labels besides "scenario"
#   ENVIRONMENT  more environment for the run
#   WILL_FAIL    the scenario is expected to fail its expectations (for tests of
#                failing runs): the test passes only when hmi-host exits 1, the
#                status of failed expectations. A refused scenario (65), a missing
#                plug-in (2), any other status or a crash still fails the test.
#   VIRTUAL_TIME the scenario plays on the virtual clock (hmi-host --virtual-time):
#                the same lines and expectations, without waiting out the times.
#   QML          the screens of this folder (its Display.qml) instead of the
#                built-in ones (hmi-host --qml), taken relative to the calling
#                CMakeLists.txt's folder; with VIRTUAL_TIME they load once.
#
# With ACCTRL_COVERAGE_DIR set, every scenario test also writes its interface
# coverage there (hmi-host --coverage), and the test acctrl_coverage_report,
# run after all of them, merges it with hmi-cov into coverage.html and
# coverage.json in that folder. hmi-cov is the target hmi-cov when the project
# builds it, otherwise acCtrl::hmi-cov of the installed package; the report
# runs in CTest's environment (set_tests_properties(acctrl_coverage_report ...)
# adds to it, as a tree staged outside the loader's folders needs).

# The report script lies beside this file, in the source tree as in an
# installed package; kept globally, like the verdict script below, for calls
# from any folder of the project.
set_property(GLOBAL PROPERTY ACCTRL_COVERAGE_REPORT_SCRIPT
             "${CMAKE_CURRENT_LIST_DIR}/AcCtrlCoverageReport.cmake")

# The report and the folder's clean start, once per coverage folder.
function(_acctrl_coverage_tests)
    get_property(done GLOBAL PROPERTY _acctrl_coverage_tests)
    if(done)
        return()
    endif()
    set_property(GLOBAL PROPERTY _acctrl_coverage_tests TRUE)
    if(TARGET hmi-cov)
        set(cov hmi-cov)
    elseif(TARGET acCtrl::hmi-cov)
        set(cov acCtrl::hmi-cov)
    else()
        message(FATAL_ERROR "ACCTRL_COVERAGE_DIR: no hmi-cov target; build it or install "
                            "acctrl-demo (component demo)")
    endif()
    get_property(script GLOBAL PROPERTY ACCTRL_COVERAGE_REPORT_SCRIPT)
    add_test(NAME acctrl_coverage_clean
             COMMAND ${CMAKE_COMMAND} -DCLEAN=1 -DCOVERAGE_DIR=${ACCTRL_COVERAGE_DIR}
                     -P ${script})
    add_test(NAME acctrl_coverage_report
             COMMAND ${CMAKE_COMMAND} -DCOVERAGE_DIR=${ACCTRL_COVERAGE_DIR}
                     -DHMI_COV=$<TARGET_FILE:${cov}> -P ${script})
    set_tests_properties(acctrl_coverage_clean PROPERTIES FIXTURES_SETUP acctrl_coverage
                                                          LABELS scenario)
    set_tests_properties(acctrl_coverage_report PROPERTIES FIXTURES_CLEANUP acctrl_coverage
                                                           LABELS scenario)
endfunction()


# Run as a script (cmake -P this file -- HOST ARGS...), it is the verdict of a
# WILL_FAIL test: it plays the scenario and succeeds only on exit status 1.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    set(command)
    set(seen_separator FALSE)
    math(EXPR last "${CMAKE_ARGC} - 1")
    foreach(i RANGE ${last})
        if(seen_separator)
            list(APPEND command "${CMAKE_ARGV${i}}")
        elseif(CMAKE_ARGV${i} STREQUAL "--")
            set(seen_separator TRUE)
        endif()
    endforeach()
    if(NOT command)
        message(FATAL_ERROR "usage: cmake -P AcCtrlScenarioTest.cmake -- HOST ARGS...")
    endif()
    execute_process(COMMAND ${command} RESULT_VARIABLE status)
    if(NOT status STREQUAL "1")
        message(FATAL_ERROR "hmi-host ended with '${status}'; a scenario whose expectations "
                            "fail ends with 1")
    endif()
    return()
endif()

# The verdict script above, wherever this file was included from.
set_property(GLOBAL PROPERTY ACCTRL_SCENARIO_TEST_SCRIPT "${CMAKE_CURRENT_LIST_FILE}")

function(acctrl_add_scenario_test name file)
    cmake_parse_arguments(PARSE_ARGV 2 arg "WILL_FAIL;VIRTUAL_TIME" "PLUGIN;JUNIT;TIMEOUT;QML"
                          "ARGS;LABELS;ENVIRONMENT")
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR
            "acctrl_add_scenario_test(${name}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
    endif()
    if(TARGET hmi-host)
        set(host hmi-host)
    elseif(TARGET acCtrl::hmi-host)
        set(host acCtrl::hmi-host)
    else()
        message(FATAL_ERROR "acctrl_add_scenario_test(${name}): no hmi-host target; build the "
                            "host or find_package(acCtrl) first")
    endif()
    get_filename_component(scenario "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    if(NOT EXISTS "${scenario}")
        message(FATAL_ERROR "acctrl_add_scenario_test(${name}): no scenario ${scenario}")
    endif()

    set(command $<TARGET_FILE:${host}> --offscreen --scenario "${scenario}")
    if(arg_PLUGIN)
        list(APPEND command --plugin "${arg_PLUGIN}")
    endif()
    if(arg_JUNIT)
        # hmi-host refuses a report in a folder that does not exist: made here.
        get_filename_component(junit "${arg_JUNIT}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
        get_filename_component(junit_dir "${junit}" DIRECTORY)
        file(MAKE_DIRECTORY "${junit_dir}")
        list(APPEND command --junit "${junit}")
    endif()
    if(arg_VIRTUAL_TIME)
        list(APPEND command --virtual-time)
    endif()
    if(arg_QML)
        get_filename_component(screens "${arg_QML}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
        if(NOT EXISTS "${screens}/Display.qml")
            message(FATAL_ERROR "acctrl_add_scenario_test(${name}): QML ${screens} has no "
                                "Display.qml")
        endif()
        list(APPEND command --qml "${screens}")
    endif()
    if(ACCTRL_COVERAGE_DIR)
        _acctrl_coverage_tests()
        list(APPEND command --coverage "${ACCTRL_COVERAGE_DIR}/runs/${name}.json")
    endif()
    list(APPEND command ${arg_ARGS})
    if(arg_WILL_FAIL)
        # CTest's WILL_FAIL would take any failure; only failed expectations count.
        get_property(verdict GLOBAL PROPERTY ACCTRL_SCENARIO_TEST_SCRIPT)
        set(command ${CMAKE_COMMAND} -P "${verdict}" -- ${command})
    endif()
    add_test(NAME ${name} COMMAND ${command})
    if(ACCTRL_COVERAGE_DIR)
        set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED acctrl_coverage)
    endif()

    if(NOT arg_TIMEOUT)
        set(arg_TIMEOUT 120)
    endif()
    set(labels scenario ${arg_LABELS})
    set(environment QT_QPA_PLATFORM=offscreen ${arg_ENVIRONMENT})
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${arg_TIMEOUT}
        LABELS "${labels}"
        ENVIRONMENT "${environment}")
endfunction()
