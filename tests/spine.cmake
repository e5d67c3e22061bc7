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

# The plug-in exports only its entry points, callbacks and public classes.
# A host script; the build machine's nm reads the ARM plug-in as well.
add_test(NAME plugin_exports COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/check_exports.sh
                                     $<TARGET_FILE:acCtrl>)

# The plug-in's logging category, under setFilterRules and, in a run of its
# own, under QT_LOGGING_RULES from the environment.
ac_add_test(logging)
add_test(NAME logging_env_rule COMMAND tst_logging)
set_tests_properties(logging_env_rule PROPERTIES TIMEOUT 60)
ac_test_environment(logging_env_rule ENVIRONMENT AC_LOG_ENV_RULES=acctrl.debug=false)
