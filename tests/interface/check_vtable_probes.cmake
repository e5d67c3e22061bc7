# scripts/vtable-layout.py on the probe libraries: the layout written from the
# original passes, the swapped virtual functions fail naming the moved slot,
# an added free function and non-virtual member pass.
#   cmake -DPYTHON=... -DSCRIPT=... -DBASE=... -DSWAPPED=... -DADDED=... -DWORK=... -P this
function(layout expect_rc lib out_var)
    execute_process(COMMAND ${PYTHON} ${SCRIPT} ${lib} Controller ${ARGN}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT rc EQUAL expect_rc)
        message(FATAL_ERROR "vtable-layout.py ${lib} ${ARGN}: exit ${rc}, expected ${expect_rc}\n${out}")
    endif()
    set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY ${WORK})
set(baseline ${WORK}/probe.vtable)
layout(0 ${BASE} out --write ${baseline})
file(READ ${baseline} text)
if(NOT text MATCHES "Controller::doAction\\(int\\)\n[ 0-9]+ Controller::startApp")
    message(FATAL_ERROR "the probe's layout does not list doAction, then startApp:\n${text}")
endif()
layout(0 ${BASE} out --check ${baseline})
layout(1 ${SWAPPED} out --check ${baseline})
if(NOT out MATCHES "- +[0-9]+ Controller::doAction\\(int\\)")
    message(FATAL_ERROR "the reorder was refused without naming the moved slot:\n${out}")
endif()
layout(0 ${ADDED} out --check ${baseline})
message(STATUS "reorder refused, addition passed:\n${out}")
