// Core RPC notifications through the plug-in: any opcode and any payload,
// handed over the way the client hands them over (the payload copied into a
// zero-padded buffer of at least sim::kNotifyBufferSize bytes, through the
// acCallback the bridge registered). Every read the plug-in may make answers
// with the same bytes. Afterwards the bridge's records and every value the
// controller shows must be exactly what a plain model of the routing and the
// wire tables, written out here on its own, makes of the state before.
//
// Before the first input the coding read answers with the no-LIN variant (1)
// and the PDC status read succeeds, so front frames use the no-LIN layout and
// the front side reports PDC on and off; the LIN layout is the pdc target's.
//
// Input: opcode (2 bytes, little-endian), the callback's two leading bytes,
// then the payload.

#include "fuzz_support.h"

#include "ACCtrl.h"
#include "sim_control.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Every opcode the plug-in reads through core_rpc_get_info.
const uint16_t kReadOpcodes[] = {sim::codes::kClimateStatus, sim::codes::kSeatStatus,
                                 sim::codes::kUnitState,     sim::codes::kPdcStatus,
                                 sim::codes::kCoding,        sim::codes::kIgnition,
                                 sim::codes::kAvmState};

// --- the model ----------------------------------------------------------------

struct Range {
    int lo, hi;
};

// Climate status reply: byte n goes to field n of the record when accepted.
const Range kClimateAccepted[18] = {{0, 1}, {0, 1}, {0, 7}, {0, 1},   {0, 7},   {0, 1},
                                    {0, 1}, {0, 1}, {0, 1}, {32, 64}, {32, 64}, {0, 1},
                                    {0, 1}, {0, 1}, {0, 1}, {0, 7},   {0, 3},   {0, 1}};
const int kCcuOffField = 12;

bool isSystem(int v) {
    return v >= 0 && v <= 3;
}
bool isCorner(int v) {
    return (v >= 0 && v <= 2) || v == 7;
}
bool isMiddle(int v) {
    return (v >= 0 && v <= 4) || v == 7;
}

// What the plug-in keeps between notifications that the getters do not show.
struct Hidden {
    bool ccuOn = false;                // m_ccuState
    std::array<uint8_t, 25> climate{}; // reply buffer of the climate read
    std::array<uint8_t, 5> seat{};     // reply buffer of the seat read
};

// One side as the controller shows it.
struct Side {
    int state, lc, lm, rc, rm, lz, rz, on;
};

struct State {
    ac_setInfo_t bridgeClimate, shownClimate;
    acseat_setInfo_t bridgeSeat, shownSeat;
    pdc_f_t front;
    pdc_r_t rear;
    Side frontSide, rearSide;
    int avmView;
};

int32_t& field(ac_setInfo_t& r, int n) {
    return reinterpret_cast<int32_t*>(&r)[n];
}

void take(int32_t& f, int byte, bool (*accepted)(int)) {
    if (accepted(byte))
        f = byte;
}

int zone(int corner, int middle, int previous) {
    static const int kTable[3][5] = {{1, 12, 13, 14, 15}, {2, 3, 4, 5, 6}, {7, 8, 9, 10, 11}};
    if (corner < 0 || corner > 2 || middle < 0 || middle > 4)
        return previous;
    return kTable[corner][middle];
}

void showSide(int system, int lc, int lm, int rc, int rm, Side& s) {
    auto sensors = [&](int v) { s.lc = s.lm = s.rc = s.rm = v; };
    if (lc > 4 || lm > 4 || rc > 4 || rm > 4) {
        sensors(-1);
        s.state = 3;
    } else if (system == 2 || system == 3) {
        sensors(-1);
        s.state = system;
    } else if (system == 0) {
        sensors(0);
        s.state = 0;
    } else if (system == 1) {
        s.state = 1;
        s.lz = zone(lc, lm, s.lz);
        s.rz = zone(rc, rm, s.rz);
        s.lc = lc;
        s.lm = lm;
        s.rc = rc;
        s.rm = rm;
    } else {
        s.state = 3;
    }
}

struct Expected {
    State state;
    int climateSignals = 0, seatSignals = 0, pdcChanges = 0;
    std::vector<int> lineVers, avmViews;
};

void climateRead(const std::vector<uint8_t>& reply, Hidden& h, Expected& e) {
    std::copy_n(reply.begin(), std::min(reply.size(), h.climate.size()), h.climate.begin());
    ac_setInfo_t& r = e.state.bridgeClimate;
    for (int n = 0; n < 18; ++n) {
        int v = h.climate[n];
        if (n == kCcuOffField && v == 3)
            v = 1;
        if (v >= kClimateAccepted[n].lo && v <= kClimateAccepted[n].hi)
            field(r, n) = v;
    }
    if (!h.ccuOn)
        field(r, kCcuOffField) = 1;
    e.state.shownClimate = r;
    ++e.climateSignals;
}

void seatRead(const std::vector<uint8_t>& reply, Hidden& h, Expected& e) {
    std::copy_n(reply.begin(), std::min(reply.size(), h.seat.size()), h.seat.begin());
    acseat_setInfo_t& r = e.state.bridgeSeat;
    auto level = [](int v) { return v >= 0 && v <= 3; };
    take(r.driverHeatStatus, h.seat[4], level);
    take(r.passengerHeatStatus, h.seat[1], level);
    take(r.driverVentStatus, h.seat[2], level);
    take(r.passengerVentStatus, h.seat[3], level);
    e.state.shownSeat = r;
    ++e.seatSignals;
}

// The notification `opcode` with the zero-padded `padded` payload; `reply` is
// what every read answers.
Expected model(const State& before, uint16_t opcode, const std::vector<uint8_t>& padded,
               const std::vector<uint8_t>& reply, Hidden& h) {
    Expected e;
    e.state = before;
    State& s = e.state;
    const int b0 = padded[0];
    switch (opcode) {
    case sim::codes::kClimateChanged:
        climateRead(reply, h, e);
        break;
    case sim::codes::kSeatChanged:
        seatRead(reply, h, e);
        break;
    case sim::codes::kUnitChanged:
        h.ccuOn = b0 != 0;
        climateRead(reply, h, e);
        break;
    case sim::codes::kPdcFrontFrame: { // no-LIN layout: bytes 0, 1, 2, 4, 5
        pdc_f_t& f = s.front;
        take(f.frontSystemStatus, padded[0], isSystem);
        take(f.flStatus, padded[1], isCorner);
        take(f.frStatus, padded[2], isCorner);
        take(f.flmStatus, padded[4], isMiddle);
        take(f.frmStatus, padded[5], isMiddle);
        showSide(f.frontSystemStatus, f.flStatus, f.flmStatus, f.frStatus, f.frmStatus,
                 s.frontSide);
        if (f.pdcCoding != 0) {
            s.frontSide.on = f.frontSystemStatus == 1 ? 1 : 0;
            ++e.pdcChanges;
        }
        break;
    }
    case sim::codes::kPdcRearFrame: {
        pdc_r_t& r = s.rear;
        take(r.rearSystemStatus, padded[0], isSystem);
        take(r.rlStatus, padded[1], isCorner);
        take(r.rlmStatus, padded[2], isMiddle);
        take(r.rrStatus, padded[3], isCorner);
        take(r.rrmStatus, padded[4], isMiddle);
        showSide(r.rearSystemStatus, r.rlStatus, r.rlmStatus, r.rrStatus, r.rrmStatus, s.rearSide);
        s.rearSide.on = r.rearSystemStatus == 1 ? 1 : 0;
        ++e.pdcChanges;
        break;
    }
    case sim::codes::kAvmViewChanged:
        s.avmView = b0;
        e.avmViews.push_back(b0);
        break;
    case sim::codes::kVersionQuery:
        if (b0 == 5 || b0 == 6 || b0 == 9)
            e.lineVers.push_back(b0);
        break;
    default:
        break; // every other opcode, the reads' own included, is dropped
    }
    return e;
}

// --- the plug-in ----------------------------------------------------------------

struct Seen {
    int climateSignals = 0, seatSignals = 0, pdcChanges = 0;
    std::vector<int> lineVers, avmViews;
};
Seen g_seen;

State observe(CACCtrl* c) {
    State s{};
    CACLib* lib = CACLib::instance();
    s.bridgeClimate = lib->getAcInfoChanged();
    s.bridgeSeat = lib->getAcSeatInfoChanged();
    s.front = lib->getPdcFrontInfoChanged();
    s.rear = lib->getPdcRearInfoChanged();
    const int shown[18] = {c->getACStatus(),
                           c->getAutoStatus(),
                           c->getBlowerStatus(),
                           c->getDUALStatus(),
                           c->getAirModeStatus(),
                           c->getFrontDefrostStatus(),
                           c->getRearACStatus(),
                           c->getRearDefrostStatus(),
                           c->getRecirculationStatus(),
                           c->getDriverTempStatus(),
                           c->getPassengerTempStatus(),
                           c->getMaxStatus(),
                           c->getCcuOffStatus(),
                           c->getIonizerStatus(),
                           c->getAutoStatusPassenger(),
                           c->getBlowerStatusPassenger(),
                           c->getAirModeStatusPassenger(),
                           c->getSyncStatus()};
    for (int n = 0; n < 18; ++n)
        field(s.shownClimate, n) = shown[n];
    s.shownSeat = {c->getDriverHeatStatus(), c->getPassengerHeatStatus(), c->getDriverVentStatus(),
                   c->getPassengerVentStatus()};
    s.frontSide = {c->getPDCFrontSystemStatus(), c->getPDCZoneFLStatus(),  c->getPDCZoneFLMStatus(),
                   c->getPDCZoneFRStatus(),      c->getPDCZoneFRMStatus(), c->getPDCZoneAStatus(),
                   c->getPDCZoneBStatus(),       c->getPdcFrontSysStatus()};
    s.rearSide = {c->getPDCRearSystemStatus(), c->getPDCZoneRLStatus(),  c->getPDCZoneRLMStatus(),
                  c->getPDCZoneRRStatus(),     c->getPDCZoneRRMStatus(), c->getPDCZoneCStatus(),
                  c->getPDCZoneDStatus(),      c->getPdcRearSysStatus()};
    s.avmView = c->getAvmViewData();
    return s;
}

template <class T> bool same(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
bool same(const Side& a, const Side& b) {
    return a.state == b.state && a.lc == b.lc && a.lm == b.lm && a.rc == b.rc && a.rm == b.rm &&
           a.lz == b.lz && a.rz == b.rz && a.on == b.on;
}

void check(const Expected& e, const State& got) {
    const State& w = e.state;
    for (int n = 0; n < 18; ++n) {
        ac_setInfo_t bridge = got.bridgeClimate, shown = got.shownClimate;
        ac_setInfo_t wantBridge = w.bridgeClimate, wantShown = w.shownClimate;
        FUZZ_CHECK(field(bridge, n) == field(wantBridge, n));
        FUZZ_CHECK(field(shown, n) == field(wantShown, n));
    }
    FUZZ_CHECK(same(got.bridgeSeat, w.bridgeSeat));
    FUZZ_CHECK(same(got.shownSeat, w.shownSeat));
    FUZZ_CHECK(got.front.frontSystemStatus == w.front.frontSystemStatus);
    FUZZ_CHECK(got.front.flStatus == w.front.flStatus && got.front.frStatus == w.front.frStatus);
    FUZZ_CHECK(got.front.flmStatus == w.front.flmStatus &&
               got.front.frmStatus == w.front.frmStatus);
    FUZZ_CHECK(got.front.pdcCoding == w.front.pdcCoding);
    FUZZ_CHECK(same(got.rear, w.rear));
    FUZZ_CHECK(same(got.frontSide, w.frontSide));
    FUZZ_CHECK(same(got.rearSide, w.rearSide));
    FUZZ_CHECK(got.avmView == w.avmView);
    FUZZ_CHECK(g_seen.climateSignals == e.climateSignals);
    FUZZ_CHECK(g_seen.seatSignals == e.seatSignals);
    FUZZ_CHECK(g_seen.pdcChanges == e.pdcChanges);
    FUZZ_CHECK(g_seen.lineVers == e.lineVers);
    FUZZ_CHECK(g_seen.avmViews == e.avmViews);
}

void answerEveryRead(const std::vector<uint8_t>& reply) {
    for (uint16_t op : kReadOpcodes)
        sim::setReply(op, reply);
}

CACCtrl* start() {
    static CACCtrl* ctrl = [] {
        CACCtrl* c = fuzzsupport::plugin();
        QObject::connect(c, &CACCtrl::acInfoStatusChanged, [] { ++g_seen.climateSignals; });
        QObject::connect(c, &CACCtrl::acSeatInfoStatusChanged, [] { ++g_seen.seatSignals; });
        QObject::connect(c, &CACCtrl::pdcchange, [](int, int) { ++g_seen.pdcChanges; });
        QObject::connect(c, &CACCtrl::lineToolVer, [](int k) { g_seen.lineVers.push_back(k); });
        QObject::connect(c, &CACCtrl::avmViewsChanged, [](int v) { g_seen.avmViews.push_back(v); });
        // Coding byte 6, bits 7 to 5: variant 1; then a status read that takes it.
        std::vector<uint8_t> coding(24, 0);
        coding[6] = 0x20;
        sim::setReply(sim::codes::kCoding, coding);
        CACLib::instance()->getCoreRPCCodingData();
        sim::setReply(sim::codes::kPdcStatus, std::vector<uint8_t>(18, 0));
        CACLib::instance()->getPDCInfo();
        fuzzsupport::settle();
        FUZZ_CHECK(CACLib::instance()->getPdcFrontInfoChanged().pdcCoding == 1);
        return c;
    }();
    return ctrl;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Hidden hidden;
    CACCtrl* ctrl = start();
    const uint16_t opcode = fuzzsupport::u16(data, size, 0);
    const uint8_t source = size > 2 ? data[2] : 0;
    const uint8_t flags = size > 3 ? data[3] : 0;
    const std::vector<uint8_t> payload =
        size > 4 ? fuzzsupport::exactCopy(data + 4, size - 4) : std::vector<uint8_t>{};
    std::vector<uint8_t> padded = payload;
    padded.resize(std::max(payload.size(), sim::kNotifyBufferSize), 0);

    answerEveryRead(payload);
    const State before = observe(ctrl);
    g_seen = Seen{};
    const Expected want = model(before, opcode, padded, payload, hidden);
    sim::notifyCoreRpc(opcode, payload, sim::Delivery::CallingThread, source, flags);
    fuzzsupport::settle();
    check(want, observe(ctrl));
    return 0;
}
