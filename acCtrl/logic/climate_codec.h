#ifndef CLIMATE_CODEC_H
#define CLIMATE_CODEC_H

// Climate and seat frames of the core RPC service: building the command frames
// and taking the status replies into records, with the range of every field.

#include <cstddef>
#include <cstdint>

#include "ACTypes.h"

namespace climate {

constexpr std::size_t kCommandFrameSize = 25; // opcode 1882
constexpr std::size_t kCommandItemBytes = 18; // bytes 0 to 17 carry items or fill values
constexpr std::size_t kSeatFrameSize = 4;     // opcode 1839
constexpr std::size_t kStatusReplySize = 25;  // opcode 1883
constexpr std::size_t kStatusFields = 18;     // bytes 0 to 17 are read
constexpr std::size_t kSeatReplySize = 5;     // opcode 1840

// Field number `no` (0 to 17) of the climate record; the number is the item of
// a command and the byte of a status reply.
int32_t& field(ac_setInfo_t& info, int no);
int32_t field(const ac_setInfo_t& info, int no);
const char* fieldName(int no);

// Byte of the command frame that carries `item`, or -1 when no byte does
// (item 3 and numbers outside 0 to 17). Item 17, SYNC, travels in byte 3.
int commandByteForItem(int item);
// Value of command byte 0 to 17 when its item is not the one sent.
uint8_t commandFillValue(int byte);
// Trace label of command bytes 0 to 16, e.g. "HMI_SET_AC = "; null otherwise.
const char* commandTraceLabel(int byte);

// Rebuilds the whole frame: fill values, then the low 8 bits of the item's
// field in its byte. Bytes 18 to 24 are left as they are.
void buildCommandFrame(const ac_setInfo_t& info, int item, uint8_t frame[kCommandFrameSize]);
// The four levels in record order, low 8 bits each.
void buildSeatFrame(const acseat_setInfo_t& seat, uint8_t frame[kSeatFrameSize]);

bool temperatureInRange(int32_t value); // 32 to 64

// Takes every byte 0 to 17 that lies in its field's range into `info`; others
// leave their field as it was. Byte 12 = 3 is stored as 1, and with the climate
// control unit off `ccuOffStatus` is 1 whatever byte 12 said. Returns a mask of
// the bytes taken (bit n for byte n).
uint32_t decodeStatus(const uint8_t reply[kStatusReplySize], bool ccuOn, ac_setInfo_t& info);
// Bytes 4, 1, 2, 3 into driver heat, passenger heat, driver vent, passenger
// vent, each only when 0 to 3; byte 0 is not read.
void decodeSeatStatus(const uint8_t reply[kSeatReplySize], acseat_setInfo_t& seat);

} // namespace climate

#endif
