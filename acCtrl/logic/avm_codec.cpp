/*
 * Packs a touch position and click type into a small byte buffer and picks one byte out of an info
 * reply, keeping no state.
 */
#include "avm_codec.h"

namespace aclogic {

void buildAvmTouchPayload(int mouseX, int mouseY, int clickType,
                          unsigned char out[kAvmTouchPayloadSize]) {
    // Through unsigned: shifting a negative int is not portable.
    const unsigned x = static_cast<unsigned>(mouseX);
    const unsigned y = static_cast<unsigned>(mouseY);
    // x = 300 (0x012C) goes out as 0x2C, 0x01, and x = -1 as 0xFF, 0xFF.
    out[0] = static_cast<unsigned char>(x & 0xFFu);
    out[1] = static_cast<unsigned char>((x >> 8) & 0xFFu);
    out[2] = static_cast<unsigned char>(y & 0xFFu);
    out[3] = static_cast<unsigned char>((y >> 8) & 0xFFu);
    out[4] = static_cast<unsigned char>(static_cast<unsigned>(clickType) & 0xFFu);
}

int avmInfoValue(const unsigned char reply[kAvmInfoReplySize]) {
    return reply[2];
}

} // namespace aclogic
