/*
 * Turns parking sensor bytes into records, and records into what each side displays and announces.
 * The coding reply yields the variant that selects where front fields sit; the frame and status
 * decoders then merge accepted bytes into the caller's records. frontSide() and rearSide() bring a
 * record into display order, applySideFrame() updates a side's view from it, and stateSignals()
 * lists the signals for the two resulting states. Records and views belong to the caller and carry
 * the previous values that rejected input falls back on.
 */
#include "pdc_codec.h"

namespace pdc {

bool isSystemStatus(unsigned value) {
    return value <= 3;
}

bool isCornerStatus(unsigned value) {
    return value <= 2 || value == 7;
}

bool isMiddleStatus(unsigned value) {
    return value <= 4 || value == 7;
}

namespace {

using Check = bool (*)(unsigned);

// The bounds test comes before the read, so a short frame updates only the fields it reaches and
// the rest keep their values.
void take(int32_t& field, const unsigned char* data, size_t size, size_t index, Check accepted) {
    if (data == nullptr || index >= size)
        return;
    const unsigned value = data[index];
    if (accepted(value))
        field = static_cast<int32_t>(value);
}

// `first` is the offset of the rear block: 0 in a rear notification, 3 in the status reply.
void takeRear(pdc_r_t& rear, const unsigned char* data, size_t size, size_t first) {
    take(rear.rearSystemStatus, data, size, first, isSystemStatus);
    take(rear.rlStatus, data, size, first + 1, isCornerStatus);
    take(rear.rlmStatus, data, size, first + 2, isMiddleStatus);
    take(rear.rrStatus, data, size, first + 3, isCornerStatus);
    take(rear.rrmStatus, data, size, first + 4, isMiddleStatus);
}

// Bits hi..lo of a byte, shifted down to bit 0.
unsigned char bits(unsigned char byte, unsigned hi, unsigned lo) {
    // Bits 4..2 of 0xB4: the width is 3, 0xB4 >> 2 is 0x2D, and masking with 7 gives 5.
    const unsigned width = hi - lo + 1;
    return static_cast<unsigned char>((byte >> lo) & ((1u << width) - 1u));
}

} // namespace

FrontLayout frontLayout(uint8_t pdcCoding) {
    if (pdcCoding == kCodingNoLin)
        return FrontLayout{0, 1, 2, 4, 5}; // byte 3 is not part of the frame's front fields
    return FrontLayout{5, 6, 7, 8, 9};
}

void decodeFrontFrame(pdc_f_t& record, const unsigned char* data, size_t size, uint8_t pdcCoding) {
    const FrontLayout at = frontLayout(pdcCoding);
    take(record.frontSystemStatus, data, size, at.system, isSystemStatus);
    take(record.flStatus, data, size, at.fl, isCornerStatus);
    take(record.frStatus, data, size, at.fr, isCornerStatus);
    take(record.flmStatus, data, size, at.flm, isMiddleStatus);
    take(record.frmStatus, data, size, at.frm, isMiddleStatus);
}

void decodeRearFrame(pdc_r_t& record, const unsigned char* data, size_t size) {
    takeRear(record, data, size, 0);
}

void decodeStatusReply(pdc_f_t& front, pdc_r_t& rear, const unsigned char* data, size_t size,
                       uint8_t pdcCoding) {
    // In the other variants the reply leaves the front record untouched, so there only
    // decodeFrontFrame() updates it.
    if (pdcCoding == kCodingNoLin) {
        take(front.frontSystemStatus, data, size, 0, isSystemStatus);
        take(front.flStatus, data, size, 1, isCornerStatus);
        take(front.frStatus, data, size, 2, isCornerStatus);
        take(front.flmStatus, data, size, 16, isMiddleStatus);
        take(front.frmStatus, data, size, 17, isMiddleStatus);
    }
    takeRear(rear, data, size, 3);
}

size_t clampStatusLength(unsigned length) {
    return length > kStatusReplySize ? kStatusReplySize : length;
}

void decodeCoding(const unsigned char* raw, size_t size,
                  unsigned char (&fields)[kCodingFieldCount]) {
    struct Field {
        size_t entry, byte;
        unsigned hi, lo;
    };
    // Columns are entry, byte, high bit, low bit. Entry 15, the PDC variant, is the top three bits
    // of byte 6: 0x20 there gives 1, the variant without LIN. A reply shorter than 7 bytes keeps
    // the old variant.
    static const Field table[] = {
        {0, 0, 7, 0},  {1, 1, 7, 0},  {2, 2, 7, 4},  {3, 2, 3, 0},  {4, 3, 7, 5},  {5, 3, 4, 2},
        {6, 3, 1, 0},  {7, 4, 7, 6},  {8, 4, 5, 4},  {9, 4, 3, 2},  {10, 4, 1, 0}, {11, 5, 7, 6},
        {12, 5, 5, 4}, {13, 5, 3, 2}, {14, 5, 1, 0}, {15, 6, 7, 5}, {16, 6, 4, 3}, {17, 6, 2, 0},
    };
    if (raw == nullptr)
        return;
    for (const Field& f : table)
        if (f.byte < size)
            fields[f.entry] = bits(raw[f.byte], f.hi, f.lo);
}

uint8_t pdcCodingOf(const unsigned char (&fields)[kCodingFieldCount]) {
    return fields[kCodingPdcEntry];
}

int zoneCode(int corner, int middle, int previous) {
    // Rows are the corner value, columns the middle value: corner 1 with middle 2 gives 4.
    static const int table[3][5] = {
        {1, 12, 13, 14, 15},
        {2, 3, 4, 5, 6},
        {7, 8, 9, 10, 11},
    };
    // Corner values 3 and 4 pass the fault test in applySideFrame() and are caught here, before
    // they could index past the table.
    if (corner < 0 || corner > 2 || middle < 0 || middle > 4)
        return previous;
    return table[corner][middle];
}

// The initialisers are positional and all of one type, so a swapped pair would still compile. The
// front record holds both corners before the middles, hence the reordering.
SideFrame frontSide(const pdc_f_t& r) {
    return SideFrame{r.frontSystemStatus, r.flStatus, r.flmStatus, r.frStatus, r.frmStatus};
}

SideFrame rearSide(const pdc_r_t& r) {
    return SideFrame{r.rearSystemStatus, r.rlStatus, r.rlmStatus, r.rrStatus, r.rrmStatus};
}

namespace {
void setSensors(SideView& view, int value) {
    view.leftCorner = view.leftMiddle = view.rightCorner = view.rightMiddle = value;
}
} // namespace

void applySideFrame(const SideFrame& f, SideView& view) {
    // Tested before the system status, so a sensor at 7 shows a fault even when the system reports
    // 0.
    if (f.leftCorner > 4 || f.rightCorner > 4 || f.leftMiddle > 4 || f.rightMiddle > 4) {
        setSensors(view, -1);
        view.state = 3;
        return;
    }
    switch (f.system) {
    case 2:
    case 3:
        setSensors(view, -1);
        view.state = f.system;
        break;
    case 0:
        setSensors(view, 0);
        view.state = 0;
        break;
    case 1:
        view.state = 1;
        // The old code is passed in so that a pair outside the table leaves the zone unchanged.
        view.leftZone = zoneCode(f.leftCorner, f.leftMiddle, view.leftZone);
        view.rightZone = zoneCode(f.rightCorner, f.rightMiddle, view.rightZone);
        view.leftCorner = f.leftCorner;
        view.leftMiddle = f.leftMiddle;
        view.rightCorner = f.rightCorner;
        view.rightMiddle = f.rightMiddle;
        break;
    default:
        view.state = 3;
        break;
    }
}

SignalPlan stateSignals(int front, int rear) {
    SignalPlan plan;
    // Nothing checks the capacity here. The longest plans, both sides active or one active and one
    // off, fill exactly the six slots, so a further signal needs a larger array.
    auto add = [&plan](ZoneSignal s) { plan.signal[plan.count++] = s; };
    const auto fault = [](int s) { return s == 2 || s == 3; };
    // A fault on either side suppresses the zone signals of both: front 2 with rear 1 gives Error,
    // Front, Rear.
    if (fault(front) || fault(rear)) {
        add(ZoneSignal::Error);
        add(ZoneSignal::Front);
        add(ZoneSignal::Rear);
        return plan;
    }
    if (front == 1) {
        add(ZoneSignal::ZoneA);
        add(ZoneSignal::ZoneB);
        add(ZoneSignal::Front);
    }
    if (rear == 1) {
        add(ZoneSignal::ZoneC);
        add(ZoneSignal::ZoneD);
        add(ZoneSignal::Rear);
    }
    // With front 1 and rear 0 this follows the active block, so Front appears twice: ZoneA, ZoneB,
    // Front, Disable, Front, Rear.
    if (front == 0 || rear == 0) {
        add(ZoneSignal::Disable);
        add(ZoneSignal::Front);
        add(ZoneSignal::Rear);
    }
    return plan;
}

} // namespace pdc
