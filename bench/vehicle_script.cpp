#include "vehicle_script.h"

#include "sim_control.h"

#include <vector>

namespace bench {

void scriptVehicle() {
    sim::reset();

    std::vector<uint8_t> coding(24, 0);
    coding[6] = 0x20; // bits 7 to 5 = 001: PDC coding variant 1
    sim::setReply(1388, coding);

    std::vector<uint8_t> pdc(18, 0);
    pdc[0] = 1; // front system active
    pdc[1] = 1;
    pdc[2] = 2;
    pdc[16] = 3;
    pdc[17] = 4;
    sim::setReply(1924, pdc);

    sim::setReply(1816, std::vector<uint8_t>(5, 0));
    sim::setReply(1954, {1});
}

} // namespace bench
