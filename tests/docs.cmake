# The README and docs/ against the tree and the programs they describe.

add_executable(tst_docs tst_docs.cpp support/doc_check.cpp support/doc_check.h
                        support/doc_blocks.cpp support/doc_blocks.h)
target_include_directories(tst_docs PRIVATE support ${PROJECT_SOURCE_DIR}/host)
target_link_libraries(tst_docs PRIVATE Qt5::Test)
target_compile_definitions(tst_docs PRIVATE AC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_test(NAME docs_links COMMAND tst_docs linksResolve pathsExist exitCodesDocumented
                                         blocksMarked checksCatchDoctoredPages)
set_tests_properties(docs_links PROPERTIES TIMEOUT 60)

# The options as hmi-host and hmi-ctl list them: the programs are started, which
# an emulated build cannot do.
if(AC_BUILD_HOST AND NOT CMAKE_CROSSCOMPILING)
    target_compile_definitions(tst_docs PRIVATE AC_HMI_HOST="$<TARGET_FILE:hmi-host>"
                                                AC_HMI_CTL="$<TARGET_FILE:hmi-ctl>"
                                                AC_HMI_COV="$<TARGET_FILE:hmi-cov>"
                                                AC_CAPTURE_TOOL="${PROJECT_SOURCE_DIR}/capture/acctrl-capture-scn")
    add_dependencies(tst_docs hmi-host hmi-ctl hmi-cov)
    add_test(NAME docs_options COMMAND tst_docs optionsExist optionsDocumented)
    set_tests_properties(docs_options PROPERTIES TIMEOUT 60 LABELS host)
    ac_test_environment(docs_options)
endif()

# The guides' shell blocks run as typed against this build's programs; their
# rules on made-up blocks. Each block has a deadline of its own, which the
# TIMEOUT leaves room for (the test checks that it does).
if(AC_BUILD_HOST AND NOT CMAKE_CROSSCOMPILING)
    set(docs_commands_timeout 1500)
    add_executable(tst_doc_commands tst_doc_commands.cpp support/doc_blocks.cpp
                                    support/doc_blocks.h support/doc_run.cpp support/doc_run.h)
    target_include_directories(tst_doc_commands PRIVATE support)
    target_link_libraries(tst_doc_commands PRIVATE Qt5::Test)
    target_compile_definitions(tst_doc_commands PRIVATE AC_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                                        AC_BUILD_DIR="${PROJECT_BINARY_DIR}"
                                                        AC_DOCS_TIMEOUT=${docs_commands_timeout})
    add_dependencies(tst_doc_commands hmi-host hmi-ctl hmi-cov hmi-quicktest)
    add_test(NAME docs_commands COMMAND tst_doc_commands)
    set_tests_properties(docs_commands PROPERTIES TIMEOUT ${docs_commands_timeout} LABELS host)
    ac_test_environment(docs_commands)
endif()
