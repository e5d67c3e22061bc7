# Tests of parking and video: PDC decoding and zones, connection states,
# reverse camera and A-box.
ac_add_test(parking_codec)
ac_add_test(parking_bridge)
ac_add_test(parking_zones)
ac_add_test(parking_conn)
ac_add_test(video_reverse)
ac_add_test(parking_threads LABELS threads)

