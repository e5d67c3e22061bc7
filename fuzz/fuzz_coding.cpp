// The vehicle coding on arbitrary bytes: the decoder on a reply of any length
// (told the length, it must not read past it), and the whole path through the
// plug-in: the coding read of a service attachment picks the PDC variant, and
// the next front notification is read with that variant's layout.
//
// Input: the coding reply (its first 24 bytes are the plug-in's reply, zero
// padded); bytes 24 to 35, when present, are a front PDC frame.

#include "fuzz_support.h"

#include "ACCtrl.h"
#include "logic/pdc_codec.h"
#include "sim_control.h"

namespace {

unsigned bitsOf(unsigned byte, unsigned hi, unsigned lo) {
    return (byte >> lo) & ((1u << (hi - lo + 1)) - 1u);
}

void checkDecoder(const std::vector<uint8_t>& raw) {
    struct Entry {
        unsigned byte, hi, lo;
    };
    static const Entry table[18] = {{0, 7, 0}, {1, 7, 0}, {2, 7, 4}, {2, 3, 0}, {3, 7, 5},
                                    {3, 4, 2}, {3, 1, 0}, {4, 7, 6}, {4, 5, 4}, {4, 3, 2},
                                    {4, 1, 0}, {5, 7, 6}, {5, 5, 4}, {5, 3, 2}, {5, 1, 0},
                                    {6, 7, 5}, {6, 4, 3}, {6, 2, 0}};
    unsigned char fields[pdc::kCodingFieldCount];
    for (unsigned char& f : fields)
        f = 0xEE;
    pdc::decodeCoding(raw.data(), raw.size(), fields);
    for (size_t e = 0; e < pdc::kCodingFieldCount; ++e) {
        if (e < 18 && table[e].byte < raw.size())
            FUZZ_CHECK(fields[e] == bitsOf(raw[table[e].byte], table[e].hi, table[e].lo));
        else
            FUZZ_CHECK(fields[e] == 0xEE);
    }
    FUZZ_CHECK(pdc::pdcCodingOf(fields) == fields[15]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CACCtrl* ctrl = fuzzsupport::plugin();
    checkDecoder(fuzzsupport::exactCopy(data, size));

    std::vector<uint8_t> coding(24, 0);
    std::copy(data, data + std::min<size_t>(size, 24), coding.begin());
    const unsigned variant = bitsOf(coding[6], 7, 5);

    sim::setReply(sim::codes::kCoding, coding);
    sim::setReply(sim::codes::kPdcStatus, std::vector<uint8_t>(18, 0));
    ctrl->registerCallBack();
    fuzzsupport::settle();
    FUZZ_CHECK(CACLib::instance()->getPdcFrontInfoChanged().pdcCoding == variant);

    if (size > 24) {
        const std::vector<uint8_t> frame(data + 24, data + std::min<size_t>(size, 36));
        const pdc_f_t before = CACLib::instance()->getPdcFrontInfoChanged();
        sim::notifyCoreRpc(sim::codes::kPdcFrontFrame, frame);
        fuzzsupport::settle();
        const pdc_f_t after = CACLib::instance()->getPdcFrontInfoChanged();
        // The service pads the frame with zeros, which every field accepts.
        auto byte = [&](size_t i) -> int32_t { return i < frame.size() ? frame[i] : 0; };
        auto take = [&](size_t i, bool (*ok)(unsigned), int32_t old) {
            return ok(static_cast<unsigned>(byte(i))) ? byte(i) : old;
        };
        const bool noLin = variant == 1;
        FUZZ_CHECK(after.frontSystemStatus ==
                   take(noLin ? 0 : 5, pdc::isSystemStatus, before.frontSystemStatus));
        FUZZ_CHECK(after.flStatus == take(noLin ? 1 : 6, pdc::isCornerStatus, before.flStatus));
        FUZZ_CHECK(after.frStatus == take(noLin ? 2 : 7, pdc::isCornerStatus, before.frStatus));
        FUZZ_CHECK(after.flmStatus == take(noLin ? 4 : 8, pdc::isMiddleStatus, before.flmStatus));
        FUZZ_CHECK(after.frmStatus == take(noLin ? 5 : 9, pdc::isMiddleStatus, before.frmStatus));
    }
    return 0;
}
