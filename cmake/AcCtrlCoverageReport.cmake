# Run by the scenario tests' coverage fixture (cmake -P). With CLEAN, empties
# COVERAGE_DIR/runs for the scenario tests to write into; otherwise merges every
# coverage file there with HMI_COV into coverage.json and coverage.html in
# COVERAGE_DIR and prints the report.
if(CLEAN)
    file(REMOVE_RECURSE "${COVERAGE_DIR}/runs")
    file(MAKE_DIRECTORY "${COVERAGE_DIR}/runs")
    return()
endif()
file(GLOB runs "${COVERAGE_DIR}/runs/*.json")
if(NOT runs)
    message(FATAL_ERROR "no coverage files in ${COVERAGE_DIR}/runs: no scenario test ran")
endif()
list(SORT runs)
execute_process(COMMAND "${HMI_COV}" --html "${COVERAGE_DIR}/coverage.html"
                        --merged "${COVERAGE_DIR}/coverage.json" ${runs}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "hmi-cov failed (${result})")
endif()
message(STATUS "coverage of ${COVERAGE_DIR}/runs: ${COVERAGE_DIR}/coverage.html")
