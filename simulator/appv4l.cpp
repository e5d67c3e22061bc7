// Stand-in of the video service client library.

#include "app_v4l.h"
#include "sim_internal.h"

using sim::Service;
namespace d = sim::detail;
using sim::calls::Call;

namespace {
// Only the address is used, as an opaque non-null handle; the functions here compare a handle with
// null and never read through it.
int g_client;
}

extern "C" {

SIM_EXPORT int app_v4l_attach(app_v4l_t** handle) {
    const bool ok = d::attachSucceeds(Service::Video);
    *handle = ok ? reinterpret_cast<app_v4l_t*>(&g_client) : nullptr;
    d::record(Service::Video, Call::VideoAttach, 0, nullptr, 0, ok ? 0 : -1);
    return ok ? 0 : -1;
}

SIM_EXPORT int app_v4l_register_callback(app_v4l_t* handle, app_v4l_callback_t callback) {
    d::record(Service::Video, Call::VideoRegisterCallback, 0, nullptr, 0, 0);
    if (!sim::serviceUp(Service::Video) || handle == nullptr)
        return -1;
    d::setVideoCallback(callback);
    return 0;
}

SIM_EXPORT int app_v4l_get_reverse_status(app_v4l_t* handle, unsigned char* status) {
    d::record(Service::Video, Call::VideoReverseStatus, 0, nullptr, 0, 0);
    if (!sim::serviceUp(Service::Video) || handle == nullptr || status == nullptr)
        return -1;
    uint8_t queued = 0;
    int result = 0;
    if (d::takeReverseStatus(&queued, &result)) {
        if (result == 0)
            *status = queued;
        return result;
    }
    *status = d::reverseStatus();
    return 0;
}

SIM_EXPORT int app_v4l_set_hmi_status(app_v4l_t* handle, int status) {
    d::record(Service::Video, Call::VideoHmiStatus, 0, nullptr, 0, status);
    if (!sim::serviceUp(Service::Video) || handle == nullptr)
        return -1;
    if (sim::Responder* r = d::responder())
        r->hmiStatus(status);
    return 0;
}
}
