/*
 * Converts between climate or seat records and raw byte frames, driven by two constant tables. One
 * table is indexed by field number and gives the record member and its accepted range; the other
 * is indexed by command byte and gives the item and its fill value. A command goes from item to
 * byte through commandByteForItem and then reads its value through field, while a status reply
 * walks the field table byte by byte. No state is kept between calls: results go into the caller's
 * buffers and records, so any locking is the caller's job.
 */
#include "climate_codec.h"

namespace climate {

namespace {

// The member pointer lets loops reach a field by number without relying on the record's memory
// layout.
struct FieldInfo {
    int32_t ac_setInfo_t::*member;
    const char* name;
    int32_t min; // accepted status values
    int32_t max;
};

// In record order, which is also the byte order of the status reply.
const FieldInfo kFields[kStatusFields] = {
    {&ac_setInfo_t::acStatus, "acStatus", 0, 1},
    {&ac_setInfo_t::autoStatus, "autoStatus", 0, 1},
    {&ac_setInfo_t::blowerLevelStatus, "blowerLevelStatus", 0, 7},
    {&ac_setInfo_t::dualStatus, "dualStatus", 0, 1},
    {&ac_setInfo_t::airModeStatus, "airModeStatus", 0, 7},
    {&ac_setInfo_t::frontDefrostStatus, "frontDefrostStatus", 0, 1},
    {&ac_setInfo_t::rearacStatus, "rearacStatus", 0, 1},
    {&ac_setInfo_t::rearDefrostStatus, "rearDefrostStatus", 0, 1},
    {&ac_setInfo_t::recirculationStatus, "recirculationStatus", 0, 1},
    {&ac_setInfo_t::driverTempStatus, "driverTempStatus", 32, 64},
    {&ac_setInfo_t::passengerTempStatus, "passengerTempStatus", 32, 64},
    {&ac_setInfo_t::maxStatus, "maxStatus", 0, 1},
    {&ac_setInfo_t::ccuOffStatus, "ccuOffStatus", 0, 1},
    {&ac_setInfo_t::ionizerStatus, "ionizerStatus", 0, 1},
    {&ac_setInfo_t::autoStatusPassenger, "autoStatusPassenger", 0, 1},
    {&ac_setInfo_t::blowerLevelStatusPassenger, "blowerLevelStatusPassenger", 0, 7},
    {&ac_setInfo_t::airModeStatusPassenger, "airModeStatusPassenger", 0, 3},
    {&ac_setInfo_t::syncStatus, "syncStatus", 0, 1},
};

constexpr int kCcuOffField = 12;
constexpr int kSyncItem = 17;

struct CommandByte {
    int item; // -1: no item writes this byte
    uint8_t fill;
    const char* label;
};

// In byte order. Byte 3 carries SYNC; byte 17 is always 1.
const CommandByte kCommandBytes[kCommandItemBytes] = {
    {0, 1, "HMI_SET_AC = "},
    {1, 1, "HMI_SET_AUTO = "},
    {2, 15, "HMI_SET_BLOWERLEVEL = "},
    {kSyncItem, 1, "HMI_SET_SYNC = "},
    {4, 15, "HMI_SET_AIRMODE = "},
    {5, 1, "HMI_SET_FRONTDEFROST = "},
    {6, 1, "HMI_SET_REARAC = "},
    {7, 1, "HMI_SET_REARDEFROST = "},
    {8, 1, "HMI_SET_RECIRULATION = "},
    {9, 255, "HMI_SET_DRIVERTEMP = "},
    {10, 255, "HMI_SET_PASSENGERTEMP = "},
    {11, 1, "HMI_SET_MAX = "},
    {12, 1, "HMI_SET_CCUOFF = "},
    {13, 1, "HMI_SET_IONIZER = "},
    {14, 1, "HMI_SET_AUTO_PASSENGER = "},
    {15, 15, "HMI_SET_BLOWERLEVEL_PASSENGER = "},
    {16, 15, "HMI_SET_AIRMODE_PASSENGER = "},
    {-1, 1, nullptr},
};

// Going through unsigned makes negative input wrap predictably: -1 gives 255, and 300 gives 44.
uint8_t low8(int32_t value) {
    return static_cast<uint8_t>(static_cast<uint32_t>(value) & 0xFFu);
}

bool inRange(int32_t value, int32_t min, int32_t max) {
    return value >= min && value <= max;
}

} // namespace

// The number is not checked, so callers must keep it within 0 to 17. The reference points into the
// caller's record.
int32_t& field(ac_setInfo_t& info, int no) {
    return info.*kFields[no].member;
}
int32_t field(const ac_setInfo_t& info, int no) {
    return info.*kFields[no].member;
}

const char* fieldName(int no) {
    return no >= 0 && no < static_cast<int>(kStatusFields) ? kFields[no].name : nullptr;
}

int commandByteForItem(int item) {
    for (int b = 0; b < static_cast<int>(kCommandItemBytes); ++b) {
        // The first test keeps item -1 from matching the last row's marker, which would send
        // buildCommandFrame to field -1.
        if (kCommandBytes[b].item >= 0 && kCommandBytes[b].item == item)
            return b;
    }
    return -1;
}

uint8_t commandFillValue(int byte) {
    return byte >= 0 && byte < static_cast<int>(kCommandItemBytes) ? kCommandBytes[byte].fill : 0;
}

const char* commandTraceLabel(int byte) {
    return byte >= 0 && byte < static_cast<int>(kCommandItemBytes) ? kCommandBytes[byte].label
                                                                   : nullptr;
}

void buildCommandFrame(const ac_setInfo_t& info, int item, uint8_t frame[kCommandFrameSize]) {
    for (std::size_t b = 0; b < kCommandItemBytes; ++b)
        frame[b] = kCommandBytes[b].fill;
    const int byte = commandByteForItem(item);
    // A found byte also proves that item is a valid field number. With item 9 and a driver
    // temperature of 44, byte 9 becomes 44 while byte 10 stays 255. An unknown item leaves fill
    // values only.
    if (byte >= 0)
        frame[byte] = low8(field(info, item));
#ifdef AC_TEST_WRONG_CLIMATE_FRAME
    // A deliberately wrong build, for the test that a capture's replay catches
    // a plug-in whose frame differs from the car's: the last item byte is off.
    frame[kCommandItemBytes - 1] ^= 0x02;
#endif
}

void buildSeatFrame(const acseat_setInfo_t& seat, uint8_t frame[kSeatFrameSize]) {
    frame[0] = low8(seat.driverHeatStatus);
    frame[1] = low8(seat.passengerHeatStatus);
    frame[2] = low8(seat.driverVentStatus);
    frame[3] = low8(seat.passengerVentStatus);
}

// Same limits as rows 9 and 10 of kFields; change them together.
bool temperatureInRange(int32_t value) {
    return inRange(value, 32, 64);
}

uint32_t decodeStatus(const uint8_t reply[kStatusReplySize], bool ccuOn, ac_setInfo_t& info) {
    uint32_t taken = 0;
    for (int b = 0; b < static_cast<int>(kStatusFields); ++b) {
        int32_t value = reply[b];
        // Mapped before the range check, which would reject 3.
        if (b == kCcuOffField && value == 3)
            value = 1;
        if (!inRange(value, kFields[b].min, kFields[b].max))
            continue;
        field(info, b) = value;
        taken |= 1u << b;
    }
    // Runs after the loop so that it overrides the reply. The mask does not show this: bit 12
    // tells only whether byte 12 was accepted.
    if (!ccuOn)
        info.ccuOffStatus = 1;
    return taken;
}

void decodeSeatStatus(const uint8_t reply[kSeatReplySize], acseat_setInfo_t& seat) {
    // A byte cannot be negative, so the upper bound is enough. Reply 9, 2, 0, 5, 1 gives driver
    // heat 1, passenger heat 2 and driver vent 0, and leaves passenger vent unchanged.
    const auto take = [](uint8_t byte, int32_t& level) {
        if (byte <= 3)
            level = byte;
    };
    take(reply[4], seat.driverHeatStatus);
    take(reply[1], seat.passengerHeatStatus);
    take(reply[2], seat.driverVentStatus);
    take(reply[3], seat.passengerVentStatus);
}

} // namespace climate
