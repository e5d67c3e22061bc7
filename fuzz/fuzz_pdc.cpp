// The PDC codec on arbitrary bytes: front and rear notifications and the status
// reply of any length (each decoder is told the length and must not read past
// it), then the display rules of a side on the decoded records and on raw
// values of any size. Checked against a plain model of the frame tables.
//
// Input: PDC coding variant, then the frame bytes; the same bytes serve as a
// front frame, a rear frame and a status reply, and as raw int32 side values.

#include "fuzz_support.h"

#include "logic/pdc_codec.h"

#include <array>

namespace {

bool isSystem(unsigned v) {
    return v <= 3;
}
bool isCorner(unsigned v) {
    return v <= 2 || v == 7;
}
bool isMiddle(unsigned v) {
    return v <= 4 || v == 7;
}

using Check = bool (*)(unsigned);

int32_t expect(const std::vector<uint8_t>& b, size_t at, Check ok, int32_t old) {
    return at < b.size() && ok(b[at]) ? int32_t(b[at]) : old;
}

pdc_f_t garbageFront() {
    return pdc_f_t{-1000, -1001, -1002, -1003, -1004, 5};
}
pdc_r_t garbageRear() {
    return pdc_r_t{-2000, -2001, -2002, -2003, -2004};
}

void checkFront(const std::vector<uint8_t>& frame, uint8_t coding) {
    const pdc_f_t old = garbageFront();
    pdc_f_t r = old;
    pdc::decodeFrontFrame(r, frame.data(), frame.size(), coding);
    const bool noLin = coding == 1;
    FUZZ_CHECK(r.frontSystemStatus ==
               expect(frame, noLin ? 0 : 5, isSystem, old.frontSystemStatus));
    FUZZ_CHECK(r.flStatus == expect(frame, noLin ? 1 : 6, isCorner, old.flStatus));
    FUZZ_CHECK(r.frStatus == expect(frame, noLin ? 2 : 7, isCorner, old.frStatus));
    FUZZ_CHECK(r.flmStatus == expect(frame, noLin ? 4 : 8, isMiddle, old.flmStatus));
    FUZZ_CHECK(r.frmStatus == expect(frame, noLin ? 5 : 9, isMiddle, old.frmStatus));
    FUZZ_CHECK(r.pdcCoding == old.pdcCoding);
}

void checkRear(const std::vector<uint8_t>& frame, size_t first, const pdc_r_t& old,
               const pdc_r_t& r) {
    FUZZ_CHECK(r.rearSystemStatus == expect(frame, first, isSystem, old.rearSystemStatus));
    FUZZ_CHECK(r.rlStatus == expect(frame, first + 1, isCorner, old.rlStatus));
    FUZZ_CHECK(r.rlmStatus == expect(frame, first + 2, isMiddle, old.rlmStatus));
    FUZZ_CHECK(r.rrStatus == expect(frame, first + 3, isCorner, old.rrStatus));
    FUZZ_CHECK(r.rrmStatus == expect(frame, first + 4, isMiddle, old.rrmStatus));
}

void checkStatusReply(const std::vector<uint8_t>& reply, uint8_t coding) {
    const pdc_f_t oldF = garbageFront();
    const pdc_r_t oldR = garbageRear();
    pdc_f_t f = oldF;
    pdc_r_t r = oldR;
    pdc::decodeStatusReply(f, r, reply.data(), reply.size(), coding);
    if (coding == 1) {
        FUZZ_CHECK(f.frontSystemStatus == expect(reply, 0, isSystem, oldF.frontSystemStatus));
        FUZZ_CHECK(f.flStatus == expect(reply, 1, isCorner, oldF.flStatus));
        FUZZ_CHECK(f.frStatus == expect(reply, 2, isCorner, oldF.frStatus));
        FUZZ_CHECK(f.flmStatus == expect(reply, 16, isMiddle, oldF.flmStatus));
        FUZZ_CHECK(f.frmStatus == expect(reply, 17, isMiddle, oldF.frmStatus));
    } else {
        const pdc_f_t same = oldF;
        FUZZ_CHECK(f.frontSystemStatus == same.frontSystemStatus && f.flStatus == same.flStatus &&
                   f.frStatus == same.frStatus && f.flmStatus == same.flmStatus &&
                   f.frmStatus == same.frmStatus);
    }
    FUZZ_CHECK(f.pdcCoding == oldF.pdcCoding);
    checkRear(reply, 3, oldR, r);
    FUZZ_CHECK(pdc::clampStatusLength(static_cast<unsigned>(reply.size())) <= 18);
}

// Derived state 0 to 3 and zone codes 0 to 15 whatever the frame held (a pair
// outside the table keeps the old code); shown sensors -1 to 4 for a frame
// decoded from the wire, whose sensors are never negative.
void checkSide(const pdc::SideFrame& frame, bool fromWire) {
    pdc::SideView view{0, 0, 0, 0, 0, 0, 0};
    pdc::applySideFrame(frame, view);
    FUZZ_CHECK(view.state >= 0 && view.state <= 3);
    if (fromWire)
        for (int s : {view.leftCorner, view.leftMiddle, view.rightCorner, view.rightMiddle})
            FUZZ_CHECK(s >= -1 && s <= 4);
    for (int z : {view.leftZone, view.rightZone})
        FUZZ_CHECK(z >= 0 && z <= 15);

    const pdc::SignalPlan plan = pdc::stateSignals(view.state, frame.system);
    FUZZ_CHECK(plan.count <= plan.signal.size());
}

void checkZoneCode(int corner, int middle) {
    static const int table[3][5] = {{1, 12, 13, 14, 15}, {2, 3, 4, 5, 6}, {7, 8, 9, 10, 11}};
    const bool known = corner >= 0 && corner <= 2 && middle >= 0 && middle <= 4;
    FUZZ_CHECK(pdc::zoneCode(corner, middle, -77) == (known ? table[corner][middle] : -77));
}

// The emission order for any pair of states, written out from the rules.
void checkPlan(int front, int rear) {
    using S = pdc::ZoneSignal;
    std::vector<S> want;
    auto fault = [](int s) { return s == 2 || s == 3; };
    if (fault(front) || fault(rear)) {
        want = {S::Error, S::Front, S::Rear};
    } else {
        if (front == 1)
            want.insert(want.end(), {S::ZoneA, S::ZoneB, S::Front});
        if (rear == 1)
            want.insert(want.end(), {S::ZoneC, S::ZoneD, S::Rear});
        if (front == 0 || rear == 0)
            want.insert(want.end(), {S::Disable, S::Front, S::Rear});
    }
    const pdc::SignalPlan plan = pdc::stateSignals(front, rear);
    FUZZ_CHECK(plan.count == want.size());
    for (size_t i = 0; i < want.size(); ++i)
        FUZZ_CHECK(plan.signal[i] == want[i]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const uint8_t coding = data[0];
    const std::vector<uint8_t> frame = fuzzsupport::exactCopy(data + 1, size - 1);

    checkFront(frame, coding);
    {
        const pdc_r_t old = garbageRear();
        pdc_r_t r = old;
        pdc::decodeRearFrame(r, frame.data(), frame.size());
        checkRear(frame, 0, old, r);
    }
    checkStatusReply(frame, coding);

    // Sides from decoded records (values of the accepted sets) ...
    pdc_f_t f{};
    pdc_r_t r{};
    pdc::decodeFrontFrame(f, frame.data(), frame.size(), coding);
    pdc::decodeRearFrame(r, frame.data(), frame.size());
    checkSide(pdc::frontSide(f), true);
    checkSide(pdc::rearSide(r), true);

    // ... and from raw values of any size.
    std::array<int32_t, 5> raw{};
    for (size_t i = 0; i < raw.size(); ++i)
        raw[i] = fuzzsupport::i32(frame.data(), frame.size(), 4 * i);
    checkSide(pdc::SideFrame{raw[0], raw[1], raw[2], raw[3], raw[4]}, false);
    checkZoneCode(raw[1], raw[2]);
    checkPlan(raw[3], raw[4]);
    checkPlan(raw[3] & 3, raw[4] & 3);
    return 0;
}
