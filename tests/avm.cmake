# Surround view, header touch zones, ignition state and the version report.
ac_add_test(avm_surround LABELS threads)
ac_add_test(header_touch)
ac_add_test(ignition_noclient TIMEOUT 90)
ac_add_test(ignition_poll)
ac_add_test(ignition_notify LABELS threads)
ac_add_test(version_pack)
ac_add_test(version_report LABELS threads)
