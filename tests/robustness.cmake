# Robustness: fault injection through the simulator, the soak test, and the
# fuzz targets' committed inputs replayed as ordinary tests.

# Each service missing at start: one binary, run once per missing service (the
# controller is a process-wide singleton, so a start-up fault needs a process).
ac_add_test(faults_attach)
foreach(missing core video common)
    add_test(NAME faults_attach_no_${missing} COMMAND tst_faults_attach)
    set_tests_properties(faults_attach_no_${missing} PROPERTIES TIMEOUT 120)
    ac_test_environment(faults_attach_no_${missing} QUIET_DEBUG
                        ENVIRONMENT AC_FAULT_MISSING=${missing})
endforeach()

ac_add_test(faults_reads)
ac_add_test(faults_qml)
ac_add_test(faults_race LABELS threads)

# Callbacks after CACLib::destroyInstance(): the controller is left with a
# dangling bridge pointer by design, so this binary touches only the bridge.
ac_add_test(faults_late LABELS threads)

# A million notifications by default (AC_SOAK_EVENTS changes it); seconds in
# every build, the sanitizer builds included.
ac_add_test(soak LABELS threads soak TIMEOUT 600)
if(CMAKE_CROSSCOMPILING_EMULATOR)
    # Under an emulator a tenth of it; the native and sanitizer runs do the million.
    set_property(TEST soak APPEND PROPERTY ENVIRONMENT "AC_SOAK_EVENTS=100000")
endif()

# Every notification delivered while the owning thread keeps up; a stall keeps
# each kind at its bound, and a million notifications do not grow memory.
ac_add_test(delivery_queue)
ac_add_test(backlog LABELS threads TIMEOUT 300)
if(CMAKE_CROSSCOMPILING_EMULATOR)
    set_property(TEST backlog APPEND PROPERTY ENVIRONMENT "AC_BACKLOG_EVENTS=100000")
endif()

# The seeds and every input that once crashed a fuzz target, replayed through
# the target's own checks.
foreach(t dispatch climate_status pdc coding version hit_test)
    ac_add_test(fuzz_replay_${t}
        SOURCES ${PROJECT_SOURCE_DIR}/fuzz/fuzz_${t}.cpp ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp
                ${PROJECT_SOURCE_DIR}/fuzz/fuzz_support.cpp ${PROJECT_SOURCE_DIR}/fuzz/fuzz_support.h)
    target_include_directories(tst_fuzz_replay_${t} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
    target_compile_definitions(tst_fuzz_replay_${t} PRIVATE
        AC_FUZZ_INPUTS="${PROJECT_SOURCE_DIR}/fuzz/corpus/${t}|${PROJECT_SOURCE_DIR}/fuzz/regressions/${t}")
endforeach()

# The ThreadSanitizer suppressions must leave a race in project code visible even
# where Qt copies the data: the probe passes when TSan reports its race.
if(AC_SANITIZE STREQUAL "thread")
    add_executable(tsan_probe tsan_probe.cpp)
    target_link_libraries(tsan_probe PRIVATE Qt5::Core Threads::Threads)
    add_test(NAME tsan_probe COMMAND tsan_probe)
    set_tests_properties(tsan_probe PROPERTIES LABELS "threads;tsan-probe" TIMEOUT 60
        PASS_REGULAR_EXPRESSION "WARNING: ThreadSanitizer: data race")
    ac_tsan_environment(tsan_probe)
endif()
