// Core RPC notifications through the plug-in: any opcode and any payload,
// handed over the way the client hands them over (the payload copied into a
// zero-padded buffer of at least sim::kNotifyBufferSize bytes, through the
// acCallback the bridge registered). The climate and seat reads that follow a
// notification answer with the same bytes. Afterwards every value the
// controller shows must lie in its accepted range.
//
// Input: opcode (2 bytes, little-endian), the callback's two leading bytes,
// then the payload.

#include "fuzz_support.h"

#include "ACCtrl.h"
#include "sim_control.h"

namespace {

bool in(int v, int lo, int hi) {
    return v >= lo && v <= hi;
}

bool isTemperature(int v) {
    return v == 0 || in(v, 32, 64);
}

bool isSensorShown(int v) {
    return in(v, -1, 4);
}

void checkController(CACCtrl* c) {
    FUZZ_CHECK(in(c->getACStatus(), 0, 1));
    FUZZ_CHECK(in(c->getAutoStatus(), 0, 1));
    FUZZ_CHECK(in(c->getBlowerStatus(), 0, 7));
    FUZZ_CHECK(in(c->getDUALStatus(), 0, 1));
    FUZZ_CHECK(in(c->getAirModeStatus(), 0, 7));
    FUZZ_CHECK(in(c->getFrontDefrostStatus(), 0, 1));
    FUZZ_CHECK(in(c->getRearACStatus(), 0, 1));
    FUZZ_CHECK(in(c->getRearDefrostStatus(), 0, 1));
    FUZZ_CHECK(in(c->getRecirculationStatus(), 0, 1));
    FUZZ_CHECK(isTemperature(c->getDriverTempStatus()));
    FUZZ_CHECK(isTemperature(c->getPassengerTempStatus()));
    FUZZ_CHECK(in(c->getMaxStatus(), 0, 1));
    FUZZ_CHECK(in(c->getCcuOffStatus(), 0, 1));
    FUZZ_CHECK(in(c->getIonizerStatus(), 0, 1));
    FUZZ_CHECK(in(c->getAutoStatusPassenger(), 0, 1));
    FUZZ_CHECK(in(c->getBlowerStatusPassenger(), 0, 7));
    FUZZ_CHECK(in(c->getAirModeStatusPassenger(), 0, 3));
    FUZZ_CHECK(in(c->getSyncStatus(), 0, 1));
    FUZZ_CHECK(in(c->getDriverHeatStatus(), 0, 3));
    FUZZ_CHECK(in(c->getPassengerHeatStatus(), 0, 3));
    FUZZ_CHECK(in(c->getDriverVentStatus(), 0, 3));
    FUZZ_CHECK(in(c->getPassengerVentStatus(), 0, 3));

    for (int zone : {c->getPDCZoneAStatus(), c->getPDCZoneBStatus(), c->getPDCZoneCStatus(),
                     c->getPDCZoneDStatus()})
        FUZZ_CHECK(in(zone, 0, 15));
    for (int sensor : {c->getPDCZoneFLStatus(), c->getPDCZoneFRStatus(), c->getPDCZoneFLMStatus(),
                       c->getPDCZoneFRMStatus(), c->getPDCZoneRLStatus(), c->getPDCZoneRLMStatus(),
                       c->getPDCZoneRRStatus(), c->getPDCZoneRRMStatus()})
        FUZZ_CHECK(isSensorShown(sensor));
    FUZZ_CHECK(in(c->getPDCFrontSystemStatus(), 0, 3));
    FUZZ_CHECK(in(c->getPDCRearSystemStatus(), 0, 3));
    FUZZ_CHECK(in(c->getPdcFrontSysStatus(), 0, 1));
    FUZZ_CHECK(in(c->getPdcRearSysStatus(), 0, 1));
    FUZZ_CHECK(in(c->getAvmViewData(), 0, 255));

    const pdc_f_t f = CACLib::instance()->getPdcFrontInfoChanged();
    FUZZ_CHECK(in(f.frontSystemStatus, 0, 3));
    for (int corner : {f.flStatus, f.frStatus})
        FUZZ_CHECK(in(corner, 0, 2) || corner == 7);
    for (int middle : {f.flmStatus, f.frmStatus})
        FUZZ_CHECK(in(middle, 0, 4) || middle == 7);
    const pdc_r_t r = CACLib::instance()->getPdcRearInfoChanged();
    FUZZ_CHECK(in(r.rearSystemStatus, 0, 3));
    for (int corner : {r.rlStatus, r.rrStatus})
        FUZZ_CHECK(in(corner, 0, 2) || corner == 7);
    for (int middle : {r.rlmStatus, r.rrmStatus})
        FUZZ_CHECK(in(middle, 0, 4) || middle == 7);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CACCtrl* ctrl = fuzzsupport::plugin();
    const uint16_t opcode = fuzzsupport::u16(data, size, 0);
    const uint8_t source = size > 2 ? data[2] : 0;
    const uint8_t flags = size > 3 ? data[3] : 0;
    const std::vector<uint8_t> payload =
        size > 4 ? fuzzsupport::exactCopy(data + 4, size - 4) : std::vector<uint8_t>{};

    sim::setReply(1883, payload);
    sim::setReply(1840, payload);
    sim::notifyCoreRpc(opcode, payload, sim::Delivery::CallingThread, source, flags);
    fuzzsupport::settle();
    checkController(ctrl);
    return 0;
}
