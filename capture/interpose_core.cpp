// The core RPC client's functions, in front of the platform's: each passes the
// call on unchanged and records it. The notification callback the plug-in
// registers is wrapped, so that every notification is recorded before the
// plug-in sees it.

#include "capture.h"
#include "next.h"

#include "core_rpc.h"

#include <cstring>

using namespace capture;

namespace {

// Holds the callback of the latest registration made while recording; a second one replaces the
// first for every later notification. The release store in core_rpc_reg_callback_signal pairs with
// the acquire load in notified.
std::atomic<core_rpc_callback_t> g_callback{nullptr};

// Copies size bytes, or marks the area unknown when the interface gives none.
void copyArea(const unsigned char* from, const Opcode* o, bool request, uint8_t* to,
              uint8_t* size) {
    // No table entry means the length is not known, so the source is not read at all, not even
    // when it is non-null.
    if (o == nullptr) {
        *size = kUnknownSize;
        return;
    }
    // A read has two sizes: opcode 1883 copies 32 bytes of request but 25 of reply. Commands and
    // notifications keep theirs in size, so their callers pass request as false. Table sizes must
    // stay within kMaxBytes, the length of the record's areas, as memcpy checks nothing.
    const uint8_t n = request ? o->request : o->size;
    if (from == nullptr || n == 0) {
        *size = 0;
        return;
    }
    std::memcpy(to, from, n);
    *size = n;
}

// Registered with the platform in place of the plug-in's callback. The plug-in's user pointer was
// handed over at registration, so it comes back here and goes on untouched.
void notified(unsigned char source, unsigned char flags, unsigned short opcode,
              const unsigned char* payload, void* user) {
    if (recording()) {
        Record r;
        r.ns = now();
        r.what = What::NotifyCore;
        r.code = opcode;
        r.v[0] = source;
        r.v[1] = flags;
        copyArea(payload, findOpcode(opcode, Kind::Notify), false, r.a, &r.sizeA);
        put(r);
    }
    // Outside the recording check on purpose: this function stays registered when recording ends,
    // and the plug-in must still get its notifications.
    if (core_rpc_callback_t cb = g_callback.load(std::memory_order_acquire))
        cb(source, flags, opcode, payload, user);
}

} // namespace

extern "C" {

CAPTURE_EXPORT int core_rpc_attach(core_rpc_info_t** info) {
    // Passing the function's own address keeps the lookup from returning this wrapper, which would
    // then call itself without end.
    static Next<decltype(&core_rpc_attach)> next("core_rpc_attach", &core_rpc_attach);
    auto f = next.get();
    if (f == nullptr)
        return -1;
    // Taken before the call, so the record carries the time the call began, not the time it
    // returned.
    const uint64_t t = now();
    const int ret = f(info);
    if (recording()) {
        Record r;
        r.ns = t;
        r.what = What::Attach;
        r.code = kCore;
        r.ret = ret;
        r.v[0] = info != nullptr && *info != nullptr;
        put(r);
    }
    return ret;
}

CAPTURE_EXPORT int core_rpc_reg_callback_signal(core_rpc_info_t* info, core_rpc_callback_t callback,
                                                void* user) {
    static Next<decltype(&core_rpc_reg_callback_signal)> next("core_rpc_reg_callback_signal",
                                                              &core_rpc_reg_callback_signal);
    auto f = next.get();
    if (f == nullptr)
        return -1;
    // A null callback goes through as it is: registering notified instead would turn "no callback"
    // into one.
    if (!recording() || callback == nullptr)
        return f(info, callback, user);
    // Stored before the platform learns of notified: a notification arriving during registration
    // would otherwise find no callback and be lost to the plug-in.
    g_callback.store(callback, std::memory_order_release);
    const uint64_t t = now();
    const int ret = f(info, notified, user);
    Record r;
    r.ns = t;
    r.what = What::Register;
    r.code = kCore;
    r.ret = ret;
    put(r);
    return ret;
}

CAPTURE_EXPORT int core_rpc_get_info(core_rpc_info_t* info, unsigned char channel,
                                     unsigned short opcode, const unsigned char* request,
                                     unsigned char* length, unsigned char* reply) {
    static Next<decltype(&core_rpc_get_info)> next("core_rpc_get_info", &core_rpc_get_info);
    auto f = next.get();
    if (f == nullptr)
        return -1;
    if (!recording())
        return f(info, channel, opcode, request, length, reply);
    Record r;
    r.ns = now();
    r.what = What::ReadCore;
    r.code = opcode;
    r.v[0] = channel;
    const Opcode* o = findOpcode(opcode, Kind::Read);
    // The request area is often the reply area itself: copied before the call.
    copyArea(request, o, true, r.a, &r.sizeA);
    r.ret = f(info, channel, opcode, request, length, reply);
    // The length byte is 0 to 255, so -1 can only mean that the caller gave no pointer.
    r.v[1] = length != nullptr ? *length : -1;
    // Copied by the table's size, not by the returned length, and whatever the result was.
    copyArea(reply, o, false, r.b, &r.sizeB);
    put(r);
    return r.ret;
}

CAPTURE_EXPORT int core_rpc_send_command(core_rpc_info_t* info, unsigned char channel,
                                         unsigned short opcode, const unsigned char* payload) {
    static Next<decltype(&core_rpc_send_command)> next("core_rpc_send_command",
                                                       &core_rpc_send_command);
    auto f = next.get();
    if (f == nullptr)
        return -1;
    if (!recording())
        return f(info, channel, opcode, payload);
    Record r;
    r.ns = now();
    r.what = What::Command;
    r.code = opcode;
    r.v[0] = channel;
    copyArea(payload, findOpcode(opcode, Kind::Command), false, r.a, &r.sizeA);
    r.ret = f(info, channel, opcode, payload);
    put(r);
    return r.ret;
}
}
