# ac_find_pytest(VAR): the python3 that can run pytest, in VAR; empty when
# there is none. Debian's python3-pytest goes with /usr/bin/python3, looked at
# first: a python3 found elsewhere on PATH may have no pytest. Looked up once
# per configure run, for every part of the tree that runs pytest.
function(ac_find_pytest var)
    get_property(known GLOBAL PROPERTY AC_PYTEST_PYTHON3 SET)
    if(NOT known)
        find_package(Python3 COMPONENTS Interpreter QUIET)
        set(python "")
        foreach(candidate /usr/bin/python3 ${Python3_EXECUTABLE})
            if(NOT python AND EXISTS "${candidate}")
                execute_process(COMMAND ${candidate} -c "import pytest" RESULT_VARIABLE rc
                                OUTPUT_QUIET ERROR_QUIET)
                if(rc EQUAL 0)
                    set(python ${candidate})
                endif()
            endif()
        endforeach()
        set_property(GLOBAL PROPERTY AC_PYTEST_PYTHON3 "${python}")
    endif()
    get_property(python GLOBAL PROPERTY AC_PYTEST_PYTHON3)
    set(${var} "${python}" PARENT_SCOPE)
endfunction()
