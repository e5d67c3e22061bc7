# cmake "-DCOMMAND=program|arg|arg" -DEXIT=N -DMESSAGE=TEXT -P expect_failure.cmake
# Runs COMMAND (its words joined by |) and passes only when it ends with exit
# code EXIT and its output holds MESSAGE: a test that must fail, and fail for
# the right reason.
string(REPLACE "|" ";" COMMAND "${COMMAND}")
execute_process(COMMAND ${COMMAND} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${out}")
if(NOT rc STREQUAL "${EXIT}")
    message(FATAL_ERROR "expected exit code ${EXIT}, got ${rc}")
endif()
string(FIND "${out}" "${MESSAGE}" at)
if(at EQUAL -1)
    message(FATAL_ERROR "the output does not say: ${MESSAGE}")
endif()
