# The include-direction check (scripts/check-host-layers.sh) on two small trees
# of its own: one whose includes all run downward, which it passes, and the same
# with one upward include, which it must fail and name.
#
#   cmake -DCHECK=script -DWORK=dir -P check_layers.cmake
foreach(var CHECK WORK)
    if(NOT ${var})
        message(FATAL_ERROR "check_layers.cmake needs -D${var}=...")
    endif()
endforeach()

function(make_tree root upward)
    file(REMOVE_RECURSE ${root})
    file(WRITE ${root}/host/CMakeLists.txt "foreach(layer base time session app)\n")
    file(WRITE ${root}/host/base/low.h "#include <QString>\n")
    file(WRITE ${root}/host/time/clock.h "#include \"low_clock.h\"\n")
    file(WRITE ${root}/host/time/low_clock.h "\n")
    file(WRITE ${root}/host/session/run.h "#include \"base/low.h\"\n#include \"clock.h\"\n")
    file(WRITE ${root}/host/app/main.cpp "#include \"session/run.h\"\n")
    file(WRITE ${root}/host/hmi-ctl/ctl.cpp "#include \"app/main.h\"\n")
    # Tests may reach anything.
    file(WRITE ${root}/host/base/tests/tst_low.cpp "#include \"app/main.h\"\n")
    if(upward)
        file(APPEND ${root}/host/time/clock.h "#include <vector>\n#include \"session/run.h\"\n")
    endif()
endfunction()

make_tree(${WORK}/clean OFF)
execute_process(COMMAND ${CHECK} ${WORK}/clean RESULT_VARIABLE rc OUTPUT_VARIABLE out
                ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "a tree with only downward includes failed (${rc}):\n${out}")
endif()

make_tree(${WORK}/upward ON)
execute_process(COMMAND ${CHECK} ${WORK}/upward RESULT_VARIABLE rc OUTPUT_VARIABLE out
                ERROR_VARIABLE out)
set(want "host/time/clock.h:3: includes \"session/run.h\"")
if(rc EQUAL 0 OR NOT out MATCHES "${want}")
    message(FATAL_ERROR "an upward include was not refused as '${want}' (${rc}):\n${out}")
endif()
message(STATUS "the clean tree passes; the upward include is refused:\n${out}")
