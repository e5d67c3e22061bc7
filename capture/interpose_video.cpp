// The video service client's functions, in front of the platform's.

#include "capture.h"
#include "next.h"

#include "app_v4l.h"

using namespace capture;

namespace {

// Same role as in the core client's wrapper, but a separate variable: the unnamed namespace keeps
// the two files' callbacks apart.
std::atomic<app_v4l_callback_t> g_callback{nullptr};

// A video notification has no payload, so kind and status are all there is to record before it is
// passed on.
void notified(unsigned short kind, unsigned char status, void* user) {
    if (recording()) {
        Record r;
        r.ns = now();
        r.what = What::NotifyVideo;
        r.code = kind;
        r.v[0] = status;
        put(r);
    }
    if (app_v4l_callback_t cb = g_callback.load(std::memory_order_acquire))
        cb(kind, status, user);
}

// Builds the record shared by the plain calls. What value means depends on what: handle set,
// reverse status or HMI status. The service code reaches the journal's line only for Attach and
// Register.
Record call(What what, uint64_t t, int ret, int value) {
    Record r;
    r.ns = t;
    r.what = what;
    r.code = kVideo;
    r.ret = ret;
    r.v[0] = value;
    return r;
}

} // namespace

extern "C" {

CAPTURE_EXPORT int app_v4l_attach(app_v4l_t** handle) {
    static Next<decltype(&app_v4l_attach)> next("app_v4l_attach", &app_v4l_attach);
    auto f = next.get();
    if (f == nullptr)
        return -1;
    const uint64_t t = now();
    const int ret = f(handle);
    if (recording())
        put(call(What::Attach, t, ret, handle != nullptr && *handle != nullptr));
    return ret;
}

CAPTURE_EXPORT int app_v4l_register_callback(app_v4l_t* handle, app_v4l_callback_t callback) {
    static Next<decltype(&app_v4l_register_callback)> next("app_v4l_register_callback",
                                                           &app_v4l_register_callback);
    auto f = next.get();
    if (f == nullptr)
        return -1;
    // Without recording the plug-in's callback is registered directly, so its notifications never
    // pass through notified, even if recording starts later.
    if (!recording() || callback == nullptr)
        return f(handle, callback);
    // Must precede the platform call, as notified may run before that call returns.
    g_callback.store(callback, std::memory_order_release);
    const uint64_t t = now();
    const int ret = f(handle, notified);
    put(call(What::Register, t, ret, 0));
    return ret;
}

CAPTURE_EXPORT int app_v4l_get_reverse_status(app_v4l_t* handle, unsigned char* status) {
    static Next<decltype(&app_v4l_get_reverse_status)> next("app_v4l_get_reverse_status",
                                                            &app_v4l_get_reverse_status);
    auto f = next.get();
    if (f == nullptr)
        return -1;
    // The clock is read even when nothing is recorded, because the record is made after the call
    // but stamped with its start.
    const uint64_t t = now();
    const int ret = f(handle, status);
    // Reads status only after the platform has filled it; -1 stands for a null pointer, as a real
    // status byte is never negative.
    if (recording())
        put(call(What::ReadReverse, t, ret, status != nullptr ? *status : -1));
    return ret;
}

CAPTURE_EXPORT int app_v4l_set_hmi_status(app_v4l_t* handle, int status) {
    static Next<decltype(&app_v4l_set_hmi_status)> next("app_v4l_set_hmi_status",
                                                        &app_v4l_set_hmi_status);
    auto f = next.get();
    if (f == nullptr)
        return -1;
    const uint64_t t = now();
    const int ret = f(handle, status);
    if (recording())
        put(call(What::HmiStatus, t, ret, status));
    return ret;
}
}
