# The integrator's view, run by CTest: the install layout of every component,
# the consumer project built against a staged install, and the plug-in built
# with AC_PLATFORM=system against the staged simulator as a vendor SDK. Each
# installs the finished build tree, so they run after the build.
set(_ac_readelf ${CMAKE_READELF})
if(NOT _ac_readelf)
    set(_ac_readelf readelf)
endif()
set(_ac_here ${CMAKE_CURRENT_LIST_DIR})
add_test(NAME install_layout
    COMMAND bash ${_ac_here}/check_layout.sh ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/test-layout
            ${_ac_readelf})
add_test(NAME consumer_build
    COMMAND bash ${_ac_here}/run.sh ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/test-consumer)
add_test(NAME platform_system
    COMMAND bash ${_ac_here}/platform_system.sh ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR}
            ${CMAKE_BINARY_DIR}/test-platform-system)
set_tests_properties(install_layout consumer_build platform_system PROPERTIES
    LABELS package TIMEOUT 600)
# Both compile a project of their own with every core; alone, they neither
# slow the timer tests down nor are slowed by them.
set_tests_properties(consumer_build platform_system PROPERTIES RUN_SERIAL ON)
