# Read by CTest when it starts (see AcQtTestFunctions.cmake): registers one test
# per function that the QtTest program ac_program lists.

set(ac_functions)
set(ac_status "not built")
if(EXISTS "${ac_program}")
    execute_process(COMMAND ${ac_emulator} "${ac_program}" -functions
                    OUTPUT_VARIABLE ac_listing RESULT_VARIABLE ac_status ERROR_QUIET)
    if(ac_status EQUAL 0)
        string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*\\(\\)" ac_functions "${ac_listing}")
    endif()
endif()

if(NOT ac_functions)
    # The listing runs as the test, so that its failure shows what went wrong;
    # a listing without functions fails it too.
    add_test("${ac_prefix}${ac_target}" ${ac_emulator} "${ac_program}" -functions)
    set_tests_properties("${ac_prefix}${ac_target}" PROPERTIES
                         PASS_REGULAR_EXPRESSION "[A-Za-z_][A-Za-z0-9_]*\\(\\)"
                         LABELS "${ac_labels}")
    message(WARNING "${ac_program} lists no test functions (${ac_status})")
    return()
endif()

foreach(ac_function IN LISTS ac_functions)
    string(REPLACE "()" "" ac_function "${ac_function}")
    add_test("${ac_prefix}${ac_function}" ${ac_emulator} "${ac_program}" "${ac_function}")
    set_tests_properties("${ac_prefix}${ac_function}" PROPERTIES TIMEOUT "${ac_timeout}"
                         LABELS "${ac_labels}" ENVIRONMENT "${ac_environment}")
endforeach()
