# ac_add_qtest_functions(TARGET PREFIX prefix [TIMEOUT seconds] [LABELS label...]
#                        [ENVIRONMENT VAR=value...])
#
# One CTest test per test function of the QtTest program TARGET, named
# PREFIX<function> and run as `TARGET <function>`, so that slow functions run
# side by side. CTest asks the program for its functions (`-functions`) each
# time it starts, so a function added to the program runs without a list to
# keep beside it. A program that is missing or cannot list its functions shows
# up as one failing test, PREFIX<TARGET>, never as silently fewer tests.

set(_ac_qtest_discovery "${CMAKE_CURRENT_LIST_DIR}/AcQtTestDiscovery.cmake")

function(ac_add_qtest_functions target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "PREFIX;TIMEOUT" "LABELS;ENVIRONMENT")
    if(arg_UNPARSED_ARGUMENTS OR NOT arg_PREFIX)
        message(FATAL_ERROR "ac_add_qtest_functions(${target} PREFIX prefix ...): "
                            "${arg_UNPARSED_ARGUMENTS}")
    endif()
    if(NOT arg_TIMEOUT)
        set(arg_TIMEOUT 120)
    endif()
    # Bracket arguments keep each list whole, semicolons and all.
    set(content "set(ac_program [==[$<TARGET_FILE:${target}>]==])\n")
    foreach(var emulator prefix timeout labels environment)
        string(TOUPPER ${var} upper)
        if(var STREQUAL "emulator")
            set(value "${CMAKE_CROSSCOMPILING_EMULATOR}")
        else()
            set(value "${arg_${upper}}")
        endif()
        string(APPEND content "set(ac_${var} [==[${value}]==])\n")
    endforeach()
    string(APPEND content "set(ac_target [==[${target}]==])\n"
                          "include([==[${_ac_qtest_discovery}]==])\n")
    set(file "${CMAKE_CURRENT_BINARY_DIR}/${target}_functions.cmake")
    file(GENERATE OUTPUT "${file}" CONTENT "${content}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${file}")
endfunction()
