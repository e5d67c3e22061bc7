/*
 * Turns capture records into the text lines of the capture file, written into a buffer the caller
 * owns. The record's type decides which of its fields are printed and in what order, and the
 * pieces are appended one after another to a line builder on the stack. The builder remembers the
 * first piece that did not fit, and the final step then reports length 0, so a cut line is never
 * passed off as a whole one. No state outlives a call.
 */
#include "journal.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>

namespace capture {

namespace {

// Any value other than core and video comes out as "common".
const char* serviceName(uint16_t s) {
    switch (s) {
    case kCore:
        return "core";
    case kVideo:
        return "video";
    default:
        return "common";
    }
}

// Appends with snprintf semantics; `ok` turns false once the line does not fit.
class Line {
public:
    Line(char* out, size_t cap) : m_out(out), m_cap(cap) {}

    // NOLINTNEXTLINE(cert-dcl50-cpp): printf-style, checked by the format attribute
    __attribute__((format(printf, 2, 3))) void add(const char* format, ...) {
        // Once a piece has failed, later ones are skipped: a shorter one might still fit and would
        // leave a line with a gap in the middle.
        if (!m_ok)
            return;
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(m_out + m_len, m_cap - m_len, format, args);
        va_end(args);
        // vsnprintf returns the length the text needs without its terminating null. With 10 bytes
        // left, n = 9 fits and n = 10 has lost its last character, hence >= and not >. This also
        // keeps m_len below m_cap, so the subtraction cannot wrap.
        if (n < 0 || static_cast<size_t>(n) >= m_cap - m_len)
            m_ok = false;
        else
            m_len += static_cast<size_t>(n);
    }

    void bytes(const uint8_t* b, uint8_t size) {
        // Tested first: kUnknownSize is 255 and would otherwise pass as a count, printing 32 bytes
        // of an area that was never filled.
        if (size == kUnknownSize) {
            add(" ?");
        } else if (size == 0) {
            add(" -");
        } else {
            for (uint8_t i = 0; i < size && i < kMaxBytes; ++i)
                add(" %02x", b[i]);
        }
    }

    void words(const int32_t* v, int n) {
        for (int i = 0; i < n; ++i)
            add(" %" PRId32, v[i]);
    }

    // The newline has to fit as well; if it or any earlier piece did not, the result is 0 and the
    // buffer's content is not to be used.
    size_t finish() {
        add("\n");
        return m_ok ? m_len : 0;
    }

private:
    char* m_out;
    size_t m_cap;
    size_t m_len = 0;
    bool m_ok = true;
};

// Whole microseconds, rounded down: start 1000 and ns 4500 give 3. A stamp at or before the start
// gives 0, where the unsigned subtraction could wrap to a huge time.
uint64_t micros(uint64_t ns, uint64_t startNs) {
    return ns > startNs ? (ns - startNs) / 1000 : 0;
}

} // namespace

size_t formatRecord(const Record& r, uint64_t startNs, char* out, size_t cap) {
    Line l(out, cap);
    l.add("%" PRIu64, micros(r.ns, startNs));
    switch (r.what) {
    case What::Attach:
        l.add(" attach %s %" PRId32 " %d", serviceName(r.code), r.ret, r.v[0] != 0 ? 1 : 0);
        break;
    case What::Register:
        // Only the common service registers per id, so only its line has the extra number, placed
        // before the result.
        if (r.code == kCommon)
            l.add(" register common %" PRId32 " %" PRId32, r.v[0], r.ret);
        else
            l.add(" register %s %" PRId32, serviceName(r.code), r.ret);
        break;
    case What::NotifyCore:
        l.add(" notify core %u %" PRId32 " %" PRId32, unsigned{r.code}, r.v[0], r.v[1]);
        l.bytes(r.a, r.sizeA);
        break;
    case What::NotifyVideo:
        l.add(" notify video %u %" PRId32, unsigned{r.code}, r.v[0]);
        break;
    case What::NotifyCommon:
        l.add(" notify common %u %" PRId32, unsigned{r.code}, r.v[0]);
        break;
    case What::ReadCore:
        // The printed order differs from the record's: channel from v[0], then the result, then
        // the length byte from v[1].
        l.add(" read core %u %" PRId32 " %" PRId32 " %" PRId32 " req", unsigned{r.code}, r.v[0],
              r.ret, r.v[1]);
        l.bytes(r.a, r.sizeA);
        l.add(" reply");
        l.bytes(r.b, r.sizeB);
        break;
    case What::ReadReverse:
        l.add(" read reverse %" PRId32 " %" PRId32, r.ret, r.v[0]);
        break;
    case What::ReadConn:
        l.add(" read conn %" PRId32, r.ret);
        l.words(r.v, 5);
        break;
    case What::ReadBswSys:
        l.add(" read bsw-sys %" PRId32 " %" PRId32, r.ret, r.v[0]);
        break;
    case What::Command:
        l.add(" command %u %" PRId32 " %" PRId32, unsigned{r.code}, r.v[0], r.ret);
        l.bytes(r.a, r.sizeA);
        break;
    case What::HmiStatus:
        l.add(" hmi-status %" PRId32 " %" PRId32, r.v[0], r.ret);
        break;
    case What::PdcState:
        l.add(" pdc-state %" PRId32 " %" PRId32, r.v[0], r.ret);
        break;
    case What::AboxInit:
        l.add(" abox-init %" PRId32, r.ret);
        // Ten words are the whole of v, so the count must not grow without the array.
        l.words(r.v, 10);
        break;
    case What::AboxSet:
        l.add(" abox %" PRId32, r.ret);
        l.words(r.v, 10);
        break;
    }
    return l.finish();
}

size_t formatDropped(uint64_t atNs, uint64_t startNs, uint64_t n, char* out, size_t cap) {
    Line l(out, cap);
    l.add("%" PRIu64 " dropped %" PRIu64, micros(atNs, startNs), n);
    return l.finish();
}

} // namespace capture
