# Tests of the climate: frames, status reads, controller properties and the
# pop-up pages.
ac_add_test(climate_codec)
ac_add_test(climate_commands)
ac_add_test(climate_status LABELS threads)
ac_add_test(climate_properties)
ac_add_test(climate_pages)
