// The common vehicle-settings client's functions, in front of the platform's.
// Its callbacks carry no id, so each registered id gets a wrapper of its own
// from a fixed set; an id beyond them is registered unwrapped (its
// notifications are not recorded) and counted.

#include "capture.h"
#include "next.h"

#include "app_common.h"

#include <array>
#include <cstring>
#include <utility>

using namespace capture;

namespace {

using StateCallback = void (*)(int, void*);

// Sets both the slots and the wrapper functions instantiated, so up to sixteen distinct ids can be
// told apart. Slots are not given back.
constexpr int kWrappers = 16;

// One slot per id: -1 marks it free, and once an id is stored it stays, so the wrapper with this
// index can be tied to that id for good.
struct Wrapped {
    std::atomic<int> id{-1};
    std::atomic<StateCallback> callback{nullptr};
};

Wrapped g_wrapped[kWrappers];

// The platform's callback gives no id, so the slot index N is compiled into each instantiation and
// leads back to it. The record is made before the client's callback runs, so its time excludes
// that work. Forwarding does not depend on recording: registered wrappers must keep passing
// notifications on after the capture has stopped.
template <int N> void notified(int state, void* user) {
    Wrapped& w = g_wrapped[N];
    if (recording()) {
        Record r;
        r.ns = now();
        r.what = What::NotifyCommon;
        r.code = static_cast<uint16_t>(w.id.load(std::memory_order_relaxed));
        r.v[0] = state;
        put(r);
    }
    // Acquire pairs with the release store in wrapperFor(), since the notification may arrive on
    // another thread than the registration.
    if (StateCallback cb = w.callback.load(std::memory_order_acquire))
        cb(state, user);
}

// Expands the index pack into a table of function pointers: 0 to 15 gives notified<0> up to
// notified<15>, so table entry i serves slot i.
template <int... N>
constexpr std::array<StateCallback, sizeof...(N)> wrappers(std::integer_sequence<int, N...>) {
    return {notified<N>...};
}

// The wrapper for id, taken on its first registration; nullptr when all are taken.
StateCallback wrapperFor(int id, StateCallback callback) {
    static const auto table = wrappers(std::make_integer_sequence<int, kWrappers>());
    for (int i = 0; i < kWrappers; ++i) {
        // Reset for each slot, because a failed exchange overwrites it with the id found there.
        int expected = -1;
        // Slots fill from the front, so a known id is met before the first free slot. Registering
        // ids 7, 9 and 7 again uses slots 0, 1 and 0.
        if (g_wrapped[i].id.load() == id || g_wrapped[i].id.compare_exchange_strong(expected, id)) {
            // Stored before the wrapper is handed out, so the platform cannot call it while the
            // slot is empty. Registering an id again replaces its callback.
            g_wrapped[i].callback.store(callback, std::memory_order_release);
            return table[static_cast<size_t>(i)];
        }
    }
    return nullptr;
}

// Starts a record for a forwarded call; t is read before forwarding, so the record carries the
// start of the call.
Record call(What what, uint64_t t, int ret) {
    Record r;
    r.ns = t;
    r.what = what;
    r.code = kCommon;
    r.ret = ret;
    return r;
}

// Copies the struct as raw words in declaration order; the assertion stops the build if its size
// changes.
void words(Record& r, const app_com_abox_setting_status_t& a) {
    static_assert(sizeof a == sizeof(int32_t) * 10, "ten 32-bit words");
    std::memcpy(r.v, &a, sizeof a);
}

} // namespace

extern "C" {

// The pattern of each function here: without a next function it returns -1 and records nothing;
// otherwise it forwards first, records afterwards and returns the result unchanged.
CAPTURE_EXPORT int app_common_attach(app_common_t** handle) {
    static Next<decltype(&app_common_attach)> next("app_common_attach", &app_common_attach);
    auto f = next.get();
    if (f == nullptr)
        return -1;
    const uint64_t t = now();
    const int ret = f(handle);
    if (recording()) {
        Record r = call(What::Attach, t, ret);
        // Read after the call, which may fill the handle; only whether there is one is recorded,
        // not its address.
        r.v[0] = handle != nullptr && *handle != nullptr;
        put(r);
    }
    return ret;
}

CAPTURE_EXPORT int app_common_register_callback(app_common_t* handle, int id,
                                                app_common_callback_t callback, void* user) {
    static Next<decltype(&app_common_register_callback)> next("app_common_register_callback",
                                                              &app_common_register_callback);
    auto f = next.get();
    if (f == nullptr)
        return -1;
    // A null callback must reach the platform as null, not as a wrapper. What is registered while
    // recording is off stays unwrapped.
    if (!recording() || callback == nullptr)
        return f(handle, id, callback, user);
    StateCallback w = wrapperFor(id, reinterpret_cast<StateCallback>(callback));
    const uint64_t t = now();
    const int ret =
        f(handle, id, w != nullptr ? reinterpret_cast<app_common_callback_t>(w) : callback, user);
    Record r = call(What::Register, t, ret);
    r.v[0] = id;
    // 0 tells the reader that notifications for this id will be absent.
    r.v[1] = w != nullptr;
    put(r);
    return ret;
}

CAPTURE_EXPORT int app_common_get_bsw_pdc_conn_sts(app_common_t* handle,
                                                   app_com_bsw_pdc_conn_sts_t* record) {
    static Next<decltype(&app_common_get_bsw_pdc_conn_sts)> next("app_common_get_bsw_pdc_conn_sts",
                                                                 &app_common_get_bsw_pdc_conn_sts);
    auto f = next.get();
    if (f == nullptr)
        return -1;
    const uint64_t t = now();
    const int ret = f(handle, record);
    if (recording()) {
        Record r = call(What::ReadConn, t, ret);
        if (record != nullptr) {
            r.v[0] = record->bsw_1_conn;
            r.v[1] = record->front_conn;
            r.v[2] = record->rear_conn;
            r.v[3] = record->h_front_conn;
            r.v[4] = record->h_rear_conn;
        }
        put(r);
    }
    return ret;
}

CAPTURE_EXPORT int app_common_get_bsw_sys_info(app_common_t* handle, int32_t* value) {
    static Next<decltype(&app_common_get_bsw_sys_info)> next("app_common_get_bsw_sys_info",
                                                             &app_common_get_bsw_sys_info);
    auto f = next.get();
    if (f == nullptr)
        return -1;
    const uint64_t t = now();
    const int ret = f(handle, value);
    if (recording()) {
        Record r = call(What::ReadBswSys, t, ret);
        // A null pointer is recorded as 0, just like a value of 0.
        r.v[0] = value != nullptr ? *value : 0;
        put(r);
    }
    return ret;
}

CAPTURE_EXPORT int app_common_set_pdc_state(app_common_t* handle, int state) {
    static Next<decltype(&app_common_set_pdc_state)> next("app_common_set_pdc_state",
                                                          &app_common_set_pdc_state);
    auto f = next.get();
    if (f == nullptr)
        return -1;
    const uint64_t t = now();
    const int ret = f(handle, state);
    if (recording()) {
        Record r = call(What::PdcState, t, ret);
        r.v[0] = state;
        put(r);
    }
    return ret;
}

CAPTURE_EXPORT int app_common_init_set_abox_status_struct(app_com_abox_setting_status_t* record) {
    static Next<decltype(&app_common_init_set_abox_status_struct)> next(
        "app_common_init_set_abox_status_struct", &app_common_init_set_abox_status_struct);
    auto f = next.get();
    if (f == nullptr)
        return -1;
    const uint64_t t = now();
    const int ret = f(record);
    if (recording()) {
        Record r = call(What::AboxInit, t, ret);
        // Copied after the call, so the words show the struct as the platform left it.
        if (record != nullptr)
            words(r, *record);
        put(r);
    }
    return ret;
}

CAPTURE_EXPORT int app_common_set_abox_setting_status(app_common_t* handle,
                                                      app_com_abox_setting_status_t record) {
    static Next<decltype(&app_common_set_abox_setting_status)> next(
        "app_common_set_abox_setting_status", &app_common_set_abox_setting_status);
    auto f = next.get();
    if (f == nullptr)
        return -1;
    const uint64_t t = now();
    const int ret = f(handle, record);
    if (recording()) {
        Record r = call(What::AboxSet, t, ret);
        // The struct is passed by value, so these are still the caller's words after the call.
        words(r, record);
        put(r);
    }
    return ret;
}
}
