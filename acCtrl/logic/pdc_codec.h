#ifndef PDC_CODEC_H
#define PDC_CODEC_H

// Park distance control: decoding of the PDC frames, of the PDC status reply and
// of the vehicle coding, the zone codes and the display rules of one side.
// Every decoder is told how many bytes it may read and never reads past them.

#include <array>
#include <cstddef>
#include <cstdint>

#include "ACTypes.h"

namespace pdc {

// Coding variant of the front layout without LIN; every other variant has LIN.
constexpr uint8_t kCodingNoLin = 1;

// Bytes the core RPC client guarantees behind a front and a rear notification:
// the front branch reads up to byte 9 and traces 12, the rear branch traces 20.
constexpr size_t kFrontFrameSize = 12;
constexpr size_t kRearFrameSize = 20;

constexpr size_t kStatusReplySize = 18; // reply of the PDC status read
constexpr size_t kCodingReplySize = 24; // reply of the vehicle coding read
constexpr size_t kCodingFieldCount = 38;
constexpr size_t kCodingPdcEntry = 15; // coding entry that holds the PDC variant

// Accepted values: system status {0,1,2,3}, corner sensors {0,1,2,7}, middle
// sensors {0,1,2,3,4,7}. 7 marks a faulty sensor.
bool isSystemStatus(unsigned value);
bool isCornerStatus(unsigned value);
bool isMiddleStatus(unsigned value);

// Byte positions of the front fields in a front notification.
struct FrontLayout {
    size_t system, fl, fr, flm, frm;
};
FrontLayout frontLayout(uint8_t pdcCoding);

// The decoders store a byte only when it is in its field's accepted set (as its
// unsigned value); any other byte, and any byte at or past size, leaves the
// field as it was. Fields are taken in record order.
void decodeFrontFrame(pdc_f_t& record, const unsigned char* data, size_t size, uint8_t pdcCoding);
void decodeRearFrame(pdc_r_t& record, const unsigned char* data, size_t size);
// The status reply carries the front fields (bytes 0, 1, 2, 16, 17) only in the
// no-LIN variant; the rear fields (bytes 3 to 7) always. pdcCoding is not touched.
void decodeStatusReply(pdc_f_t& front, pdc_r_t& rear, const unsigned char* data, size_t size,
                       uint8_t pdcCoding);

// The reply length the service reports, bounded by the reply buffer.
size_t clampStatusLength(unsigned length);

// Splits coding bytes 0 to 6 into entries 0 to 17 (each field shifted down to
// bit 0); entries whose byte lies at or past size, and entries 18 on, are left alone.
void decodeCoding(const unsigned char* raw, size_t size,
                  unsigned char (&fields)[kCodingFieldCount]);
uint8_t pdcCodingOf(const unsigned char (&fields)[kCodingFieldCount]);

// Zone code of a corner from its corner and middle sensor; a pair outside the
// table keeps the previous code.
int zoneCode(int corner, int middle, int previous);

// One side of the car in display order: left corner, left middle, right corner,
// right middle. Front: FL, FLM, FR, FRM; rear: RL, RLM, RR, RRM.
struct SideFrame {
    int32_t system;
    int32_t leftCorner, leftMiddle, rightCorner, rightMiddle;
};
SideFrame frontSide(const pdc_f_t& record);
SideFrame rearSide(const pdc_r_t& record);

// What a side shows: derived state (0 off, 1 active, 2 or 3 fault), the four
// published sensor values and the two zone codes (A/B at the front, C/D at the rear).
struct SideView {
    int state;
    int leftCorner, leftMiddle, rightCorner, rightMiddle;
    int leftZone, rightZone;
};

// Applies a new frame: a sensor above 4 is a fault (state 3, sensors -1);
// otherwise system 2 and 3 are faults (sensors -1), 0 is off (sensors 0), 1 is
// active (zones and sensors from the frame), anything else counts as state 3
// and changes nothing else. Zone codes change only in the active case.
void applySideFrame(const SideFrame& frame, SideView& view);

// Signals that announce the state of both sides, in emission order.
enum class ZoneSignal : uint8_t { Error, Disable, ZoneA, ZoneB, ZoneC, ZoneD, Front, Rear };
struct SignalPlan {
    std::array<ZoneSignal, 6> signal{};
    size_t count = 0;
};
SignalPlan stateSignals(int front, int rear);

} // namespace pdc

#endif
