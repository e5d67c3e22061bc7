# Tests of parking and video: PDC decoding and zones, connection states,
# reverse camera and A-box.
ac_add_test(parking_codec)
ac_add_test(parking_bridge)
ac_add_test(parking_zones)
ac_add_test(parking_conn)
ac_add_test(video_reverse)
ac_add_test(parking_threads LABELS threads)

# Qt is not instrumented: ignore what the sanitizer's runtime sees Qt do.
if(AC_SANITIZE STREQUAL "thread")
    set_property(TEST parking_threads APPEND PROPERTY ENVIRONMENT
                 "TSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/tsan.supp")
endif()
