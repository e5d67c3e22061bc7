# Run after a binary is linked: splits its debug info off into a file named by
# the binary's build ID, as Debian's debug packages name them, and records
# that file's path beside the binary for the install step.
#   cmake -DOBJCOPY=... -DBINARY=... -DOUT=folder -P AcCtrlSplitDebug.cmake
# Writes OUT/.build-id/<first two hex digits>/<the rest>.debug and
# BINARY.debug-path.
foreach(var OBJCOPY BINARY OUT)
    if(NOT ${var})
        message(FATAL_ERROR "AcCtrlSplitDebug.cmake: ${var} not set")
    endif()
endforeach()
set(note "${BINARY}.build-id-note")
execute_process(COMMAND "${OBJCOPY}" --dump-section .note.gnu.build-id=${note} "${BINARY}"
                        "${note}.elf" RESULT_VARIABLE rc ERROR_VARIABLE err)
file(REMOVE "${note}.elf")
if(NOT rc EQUAL 0 OR NOT EXISTS "${note}")
    message(FATAL_ERROR "${BINARY} has no build ID (linked without --build-id?): ${err}")
endif()
# The note: name size, descriptor size and type (4 bytes each), "GNU\0", then
# the ID itself.
file(READ "${note}" id HEX OFFSET 16)
file(REMOVE "${note}")
string(LENGTH "${id}" n)
if(n LESS 4)
    message(FATAL_ERROR "${BINARY}: build ID '${id}' too short")
endif()
string(SUBSTRING "${id}" 0 2 head)
string(SUBSTRING "${id}" 2 -1 rest)
set(dir "${OUT}/.build-id/${head}")
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${dir}")
execute_process(COMMAND "${OBJCOPY}" --only-keep-debug "${BINARY}" "${dir}/${rest}.debug"
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot split the debug info of ${BINARY} (objcopy exit ${rc})")
endif()
file(WRITE "${BINARY}.debug-path" "${dir}/${rest}.debug")
