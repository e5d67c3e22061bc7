# Tests of the plug-in frame, the bridge and the controller interface.

# Loads the plug-in by path like the host; it must not link the plug-in itself.
add_executable(tst_plugin_load tst_plugin_load.cpp)
target_link_libraries(tst_plugin_load PRIVATE simcontrol Qt5::Test Qt5::Qml)
target_compile_definitions(tst_plugin_load PRIVATE AC_PLUGIN_PATH="$<TARGET_FILE:acCtrl>")
add_dependencies(tst_plugin_load acCtrl)
add_test(NAME plugin_load COMMAND tst_plugin_load)
set_tests_properties(plugin_load PROPERTIES TIMEOUT 60)
ac_test_environment(plugin_load QUIET_DEBUG)

ac_add_test(startup)
ac_add_test(meta_interface)

# The QML reference page against the meta-object of the plug-in loaded by path.
add_executable(tst_qml_reference tst_qml_reference.cpp)
target_link_libraries(tst_qml_reference PRIVATE acMetaSupport Qt5::Test Qt5::Qml)
target_compile_definitions(tst_qml_reference PRIVATE AC_PLUGIN_PATH="$<TARGET_FILE:acCtrl>"
    AC_QML_REFERENCE="${PROJECT_SOURCE_DIR}/docs/qml-reference.md")
add_dependencies(tst_qml_reference acCtrl)
add_test(NAME qml_reference COMMAND tst_qml_reference)
set_tests_properties(qml_reference PROPERTIES TIMEOUT 60)
ac_test_environment(qml_reference QUIET_DEBUG)
# What the page says the plug-in does, held to the plug-in driven through the
# simulator; about 5 s of it is the ignition poll running out.
ac_add_test(qml_reference_facts LIBS simulatedvehicle)
target_compile_definitions(tst_qml_reference_facts PRIVATE
    AC_QML_REFERENCE="${PROJECT_SOURCE_DIR}/docs/qml-reference.md")
ac_add_test(dispatch LABELS threads)

# The plug-in exports only what its headers mark: entry points, callbacks, the
# VR client's methods, the controller's meta-object and signals.
# A host script; the build machine's nm reads the ARM plug-in as well.
add_test(NAME plugin_exports COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/check_exports.sh
                                     $<TARGET_FILE:acCtrl>
                                     ${PROJECT_SOURCE_DIR}/abi/acCtrl-${PROJECT_VERSION}.meta)

# The plug-in's logging category, under setFilterRules and, in a run of its
# own, under QT_LOGGING_RULES from the environment.
ac_add_test(logging)
add_test(NAME logging_env_rule COMMAND tst_logging)
set_tests_properties(logging_env_rule PROPERTIES TIMEOUT 60)
ac_test_environment(logging_env_rule ENVIRONMENT AC_LOG_ENV_RULES=acctrl.debug=false)

# The interface beyond the symbols, against the release's baselines in abi/:
# the controller's meta-object (every property, signal, slot and invokable
# with types and flags) and the virtual table, slot by slot, read from the
# plug-in itself. A release that changes them on purpose updates the
# baselines with scripts/check-abi.sh --update.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME interface_meta COMMAND acctrl-interface
                                     --check ${PROJECT_SOURCE_DIR}/abi/acCtrl-${PROJECT_VERSION}.meta)
ac_test_environment(interface_meta QUIET_DEBUG)
add_test(NAME interface_vtable
         COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/vtable-layout.py
                 $<TARGET_FILE:acCtrl> CACCtrl
                 --check ${PROJECT_SOURCE_DIR}/abi/acCtrl-${PROJECT_VERSION}.vtable)
# The comparisons themselves, on probes that break the interface as a release
# could and one that only adds to it.
add_executable(tst_interface_compare interface/tst_interface_compare.cpp)
target_link_libraries(tst_interface_compare PRIVATE acInterfaceDump Qt5::Test)
add_test(NAME interface_compare COMMAND tst_interface_compare)
ac_test_environment(interface_compare)
foreach(variant base swapped added)
    add_library(vtable_probe_${variant} SHARED interface/vtable_probe.cpp)
    set_target_properties(vtable_probe_${variant} PROPERTIES CXX_VISIBILITY_PRESET hidden
                                                             LIBRARY_OUTPUT_DIRECTORY
                                                             ${CMAKE_CURRENT_BINARY_DIR}/probes)
endforeach()
target_compile_definitions(vtable_probe_swapped PRIVATE PROBE_SWAPPED)
target_compile_definitions(vtable_probe_added PRIVATE PROBE_ADDED)
add_test(NAME interface_vtable_probes
         COMMAND ${CMAKE_COMMAND} -DPYTHON=${Python3_EXECUTABLE}
                 -DSCRIPT=${PROJECT_SOURCE_DIR}/scripts/vtable-layout.py
                 -DBASE=$<TARGET_FILE:vtable_probe_base> -DSWAPPED=$<TARGET_FILE:vtable_probe_swapped>
                 -DADDED=$<TARGET_FILE:vtable_probe_added>
                 -DWORK=${CMAKE_CURRENT_BINARY_DIR}/probes
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/interface/check_vtable_probes.cmake)
