# ac_add_host_test(NAME [SOURCES file...] [PREFIX prefix] [TIMEOUT seconds]
#                  [USES program...] [LIBS lib...] [DEFINITIONS NAME=value...]
#                  [LABELS label...])
#
# A process-level test of the host: the QtTest program tst_NAME (from
# tst_NAME.cpp unless SOURCES says otherwise) runs hmi-host, which it finds in
# HMI_HOST, with the helpers of host_run.h and host_bench.h and the test
# scenarios of TEST_SCENARIOS. Each program of USES (hmi-ctl, hmi-cov)
# is built first and given in HMI_CTL, HMI_COV. One CTest per test function,
# named PREFIX<function> (PREFIX defaults to NAME_), labelled host and
# LABELS, in the host's test environment; AC_SANITIZED is defined in a
# sanitized build, where resident sizes and timings say nothing.
include(${PROJECT_SOURCE_DIR}/cmake/AcQtTestFunctions.cmake)
ac_test_environment_list(host_env)
set(_ac_host_tests_dir ${CMAKE_CURRENT_LIST_DIR})

function(ac_add_host_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "PREFIX;TIMEOUT" "SOURCES;USES;LIBS;DEFINITIONS;LABELS")
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "ac_add_host_test(${name}): unknown ${arg_UNPARSED_ARGUMENTS}")
    endif()
    if(NOT arg_SOURCES)
        set(arg_SOURCES tst_${name}.cpp)
    endif()
    if(NOT DEFINED arg_PREFIX)
        set(arg_PREFIX ${name}_)
    endif()
    if(NOT arg_TIMEOUT)
        set(arg_TIMEOUT 120)
    endif()
    set(target tst_${name})
    add_executable(${target} ${arg_SOURCES} ${_ac_host_tests_dir}/host_run.h
                             ${_ac_host_tests_dir}/host_bench.h)
    target_include_directories(${target} PRIVATE ${_ac_host_tests_dir})
    target_link_libraries(${target} PRIVATE ${arg_LIBS} Qt5::Test Qt5::Gui Qt5::Network)
    target_compile_definitions(${target} PRIVATE HMI_HOST="$<TARGET_FILE:hmi-host>"
        TEST_SCENARIOS="${_ac_host_tests_dir}/scenarios" ${arg_DEFINITIONS})
    foreach(program IN LISTS arg_USES)
        string(TOUPPER "${program}" var)
        string(REPLACE "-" "_" var "${var}")
        target_compile_definitions(${target} PRIVATE ${var}="$<TARGET_FILE:${program}>")
    endforeach()
    if(AC_SANITIZE)
        target_compile_definitions(${target} PRIVATE AC_SANITIZED=1)
    endif()
    add_dependencies(${target} hmi-host acCtrl ${arg_USES})
    ac_add_qtest_functions(${target} PREFIX ${arg_PREFIX} TIMEOUT ${arg_TIMEOUT} LABELS host ${arg_LABELS}
                           ENVIRONMENT ${host_env})
endfunction()
