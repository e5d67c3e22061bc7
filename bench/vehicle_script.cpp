/*
 * Loads the simulator with one fixed set of start-up replies; the reset comes before them, so a
 * benchmark has to set its own replies after this call.
 */
#include "vehicle_script.h"

#include "sim_control.h"

#include <vector>

namespace bench {

void scriptVehicle() {
    sim::reset();

    std::vector<uint8_t> coding(24, 0);
    coding[6] = 0x20; // bits 7 to 5 = 001: PDC coding variant 1
    sim::setReply(sim::codes::kCoding, coding);

    std::vector<uint8_t> pdc(18, 0);
    pdc[0] = 1; // front system active
    pdc[1] = 1;
    pdc[2] = 2;
    pdc[16] = 3;
    pdc[17] = 4;
    sim::setReply(sim::codes::kPdcStatus, pdc);

    sim::setReply(sim::codes::kAvmState, std::vector<uint8_t>(5, 0));
    sim::setReply(sim::codes::kIgnition, {1});
}

} // namespace bench
