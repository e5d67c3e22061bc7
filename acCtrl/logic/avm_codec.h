#ifndef AVM_CODEC_H
#define AVM_CODEC_H

// Surround-view payloads: the touch command and the info reply.

#include <cstddef>

namespace aclogic {

constexpr std::size_t kAvmTouchPayloadSize = 5;
constexpr std::size_t kAvmInfoReplySize = 5;

// Touch command: x and y little-endian, only their low 16 bits (a negative value
// as its two's complement), then the low 8 bits of the click type. No scaling.
void buildAvmTouchPayload(int mouseX, int mouseY, int clickType,
                          unsigned char out[kAvmTouchPayloadSize]);

// View, failure and switch all come from byte 2 of the info reply, 0 to 255.
int avmInfoValue(const unsigned char reply[kAvmInfoReplySize]);

} // namespace aclogic

#endif
