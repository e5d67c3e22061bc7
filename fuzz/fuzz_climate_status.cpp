// The climate and seat codecs on arbitrary bytes: the status replies with any
// byte in any field (starting from records that may hold anything), and the
// command frames for any item and any field value. Checked against a plain
// model of the wire tables written out here on their own.
//
// Input: flags (bit 0: climate control unit on), climate reply (25 bytes), seat
// reply (5 bytes), command item (int32), climate record (18 x int32), seat
// record (4 x int32); missing bytes read as 0.

#include "fuzz_support.h"

#include "logic/climate_codec.h"

#include <cstring>

namespace {

struct Range {
    int32_t lo, hi;
};

// Accepted status values, byte by byte (byte n is field n of the record).
const Range kAccepted[18] = {{0, 1}, {0, 1}, {0, 7}, {0, 1},   {0, 7},   {0, 1},
                             {0, 1}, {0, 1}, {0, 1}, {32, 64}, {32, 64}, {0, 1},
                             {0, 1}, {0, 1}, {0, 1}, {0, 7},   {0, 3},   {0, 1}};

// Command frame bytes 0 to 17: the item each carries (-1: none) and its fill value.
const int kItemOfByte[18] = {0, 1, 2, 17, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, -1};
const uint8_t kFill[18] = {1, 1, 15, 1, 15, 1, 1, 1, 1, 255, 255, 1, 1, 1, 1, 15, 15, 1};

int32_t& at(ac_setInfo_t& r, int n) {
    return reinterpret_cast<int32_t*>(&r)[n];
}

void checkStatus(const uint8_t* in, bool ccuOn, ac_setInfo_t before) {
    const std::vector<uint8_t> reply = fuzzsupport::exactCopy(in, climate::kStatusReplySize);
    ac_setInfo_t after = before;
    const uint32_t taken = climate::decodeStatus(reply.data(), ccuOn, after);
    for (int n = 0; n < 18; ++n) {
        int32_t v = reply[n];
        if (n == 12 && v == 3)
            v = 1;
        const bool ok = v >= kAccepted[n].lo && v <= kAccepted[n].hi;
        FUZZ_CHECK(((taken >> n) & 1u) == (ok ? 1u : 0u));
        if (n == 12 && !ccuOn)
            FUZZ_CHECK(at(after, n) == 1);
        else
            FUZZ_CHECK(at(after, n) == (ok ? v : at(before, n)));
    }
    FUZZ_CHECK((taken >> 18) == 0);
}

void checkSeat(const uint8_t* in, const acseat_setInfo_t& before) {
    const std::vector<uint8_t> reply = fuzzsupport::exactCopy(in, climate::kSeatReplySize);
    acseat_setInfo_t after = before;
    climate::decodeSeatStatus(reply.data(), after);
    auto take = [](uint8_t byte, int32_t old) { return byte <= 3 ? int32_t(byte) : old; };
    FUZZ_CHECK(after.driverHeatStatus == take(reply[4], before.driverHeatStatus));
    FUZZ_CHECK(after.passengerHeatStatus == take(reply[1], before.passengerHeatStatus));
    FUZZ_CHECK(after.driverVentStatus == take(reply[2], before.driverVentStatus));
    FUZZ_CHECK(after.passengerVentStatus == take(reply[3], before.passengerVentStatus));
}

void checkCommand(ac_setInfo_t record, int item) {
    // Bytes 18 to 24 belong to nobody: the frame builder must leave them alone.
    std::vector<uint8_t> frame(climate::kCommandFrameSize, 0xA5);
    climate::buildCommandFrame(record, item, frame.data());
    for (int b = 0; b < 18; ++b) {
        const bool carries = kItemOfByte[b] >= 0 && kItemOfByte[b] == item;
        const uint8_t want =
            carries ? static_cast<uint8_t>(static_cast<uint32_t>(at(record, item)) & 0xFF)
                    : kFill[b];
        FUZZ_CHECK(frame[b] == want);
    }
    for (size_t b = 18; b < frame.size(); ++b)
        FUZZ_CHECK(frame[b] == 0xA5);
}

void checkSeatCommand(const acseat_setInfo_t& seat) {
    std::vector<uint8_t> frame(climate::kSeatFrameSize, 0);
    climate::buildSeatFrame(seat, frame.data());
    const int32_t levels[4] = {seat.driverHeatStatus, seat.passengerHeatStatus,
                               seat.driverVentStatus, seat.passengerVentStatus};
    for (int i = 0; i < 4; ++i)
        FUZZ_CHECK(frame[i] == static_cast<uint8_t>(static_cast<uint32_t>(levels[i]) & 0xFF));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Fixed layout, zero-filled past the end of the input.
    std::vector<uint8_t> in(1 + 25 + 5 + 4 + 18 * 4 + 4 * 4, 0);
    std::memcpy(in.data(), data, std::min(size, in.size()));
    size_t pos = 0;
    const bool ccuOn = (in[pos++] & 1) != 0;
    const uint8_t* reply = &in[pos];
    pos += 25;
    const uint8_t* seatReply = &in[pos];
    pos += 5;
    const int item = fuzzsupport::i32(in.data(), in.size(), pos);
    pos += 4;
    ac_setInfo_t record;
    for (int n = 0; n < 18; ++n, pos += 4)
        at(record, n) = fuzzsupport::i32(in.data(), in.size(), pos);
    acseat_setInfo_t seat;
    int32_t* levels = reinterpret_cast<int32_t*>(&seat);
    for (int n = 0; n < 4; ++n, pos += 4)
        levels[n] = fuzzsupport::i32(in.data(), in.size(), pos);

    checkStatus(reply, ccuOn, record);
    checkSeat(seatReply, seat);
    checkCommand(record, item);
    checkSeatCommand(seat);
    return 0;
}
