// The version report on arbitrary strings and kinds: the packing function on
// raw bytes of any length (it must read only the positions a kind names, and
// none past the end), and the report through the controller, from a QString
// that may hold anything (empty, short, no digits, multi-byte or broken UTF-8,
// very long), down to the 32 bytes the service receives.
//
// Input: kind (int32, little-endian), then the string's bytes.

#include "fuzz_support.h"

#include "ACCtrl.h"
#include "logic/version_pack.h"
#include "sim_control.h"

#include <QString>

namespace {

unsigned digitAt(const std::vector<uint8_t>& s, int pos) {
    if (pos < 0 || static_cast<size_t>(pos) >= s.size())
        return 0;
    const uint8_t c = s[pos];
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

uint8_t packed(const std::vector<uint8_t>& s, int high, int low) {
    return static_cast<uint8_t>((digitAt(s, high) << 4) + digitAt(s, low));
}

// The report table, row by row.
std::vector<uint8_t> model(const std::vector<uint8_t>& s, int kind) {
    std::vector<uint8_t> out(aclogic::kVersionReportSize, 0);
    if (kind == 5) {
        out[1] = packed(s, 3, 4);
        out[2] = packed(s, 5, 6);
        out[3] = packed(s, 7, 8);
        out[4] = static_cast<uint8_t>(digitAt(s, 10));
    } else if (kind == 6) {
        out[1] = packed(s, 7, 8);
        out[2] = packed(s, 10, 11);
        out[3] = packed(s, 13, 14);
        out[4] = packed(s, 16, 17);
    } else if (kind == 9) {
        out[1] = packed(s, 0, 2);
        out[2] = packed(s, 3, 4);
        out[3] = packed(s, 6, 7);
        out[4] = packed(s, 8, 9);
        out[5] = packed(s, 10, 11);
    }
    return out;
}

std::vector<uint8_t> lastReport() {
    const std::vector<sim::Record> sent = sim::records("core_rpc_send_command");
    FUZZ_CHECK(!sent.empty());
    FUZZ_CHECK(sent.back().opcode == sim::codes::kVersionReport);
    return sent.back().bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CACCtrl* ctrl = fuzzsupport::plugin();
    const int kind = fuzzsupport::i32(data, size, 0);
    const std::vector<uint8_t> text =
        size > 4 ? fuzzsupport::exactCopy(data + 4, size - 4) : std::vector<uint8_t>{};

    std::vector<uint8_t> out(aclogic::kVersionReportSize, 0xEE);
    aclogic::packVersionReport(text.data(), text.size(), kind, out.data());
    FUZZ_CHECK(out == model(text, kind));

    // What the bridge sends is the packing of the string's UTF-8 form.
    static std::vector<uint8_t> previous; // the last report, once one was seen
    const QString ver = QString::fromUtf8(reinterpret_cast<const char*>(text.data()),
                                          static_cast<int>(text.size()));
    sim::clearRecords();
    ctrl->setCoreRpcState(ver, kind);
    const std::vector<uint8_t> sent = lastReport();
    FUZZ_CHECK(sent.size() == aclogic::kVersionReportSize);
    if (ver == QLatin1String("-")) {
        FUZZ_CHECK(sent[0] == 1);
        if (!previous.empty())
            FUZZ_CHECK(std::equal(sent.begin() + 1, sent.end(), previous.begin() + 1));
    } else {
        const QByteArray utf8 = ver.toUtf8();
        FUZZ_CHECK(sent == model(std::vector<uint8_t>(utf8.begin(), utf8.end()), kind));
    }
    previous = sent;
    fuzzsupport::settle();
    return 0;
}
