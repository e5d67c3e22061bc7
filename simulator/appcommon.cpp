// Stand-in of the common vehicle-settings client library.

#include "app_common.h"
#include "sim_internal.h"

using sim::Service;
namespace d = sim::detail;
using sim::calls::Call;

namespace {
// Only the address matters: it serves as the opaque, non-null handle, so each successful attach
// hands out the same one.
int g_client;
}

extern "C" {

SIM_EXPORT int app_common_attach(app_common_t** handle) {
    const bool ok = d::attachSucceeds(Service::Common);
    *handle = ok ? reinterpret_cast<app_common_t*>(&g_client) : nullptr;
    d::record(Service::Common, Call::CommonAttach, 0, nullptr, 0, ok ? 0 : -1);
    return ok ? 0 : -1;
}

SIM_EXPORT int app_common_register_callback(app_common_t* handle, int id,
                                            app_common_callback_t callback, void* user) {
    d::record(Service::Common, Call::CommonRegisterCallback, static_cast<unsigned>(id), nullptr, 0,
              0);
    if (!sim::serviceUp(Service::Common) || handle == nullptr)
        return -1;
    d::setCommonCallback(id, callback, user);
    return 0;
}

SIM_EXPORT int app_common_get_bsw_pdc_conn_sts(app_common_t* handle,
                                               app_com_bsw_pdc_conn_sts_t* record) {
    d::record(Service::Common, Call::CommonConnectionStates, 0, nullptr, 0, 0);
    if (!sim::serviceUp(Service::Common) || handle == nullptr || record == nullptr)
        return -1;
    app_com_bsw_pdc_conn_sts_t queued{};
    int result = 0;
    if (d::takeConnStates(&queued, &result)) {
        if (result == 0)
            *record = queued;
        return result;
    }
    *record = d::connStates();
    return 0;
}

SIM_EXPORT int app_common_get_bsw_sys_info(app_common_t* handle, int32_t* value) {
    d::record(Service::Common, Call::CommonBswSysInfo, 0, nullptr, 0, 0);
    if (!sim::serviceUp(Service::Common) || handle == nullptr || value == nullptr)
        return -1;
    int32_t queued = 0;
    int result = 0;
    if (d::takeBswSysInfo(&queued, &result)) {
        if (result == 0)
            *value = queued;
        return result;
    }
    *value = d::bswSysInfo();
    return 0;
}

SIM_EXPORT int app_common_set_pdc_state(app_common_t* handle, int state) {
    d::record(Service::Common, Call::CommonPdcState, 0, nullptr, 0, state);
    if (!sim::serviceUp(Service::Common) || handle == nullptr)
        return -1;
    if (sim::Responder* r = d::responder())
        r->pdcState(state);
    return 0;
}

// Needs no handle or running service and leaves no record, so it works before attach.
SIM_EXPORT int app_common_init_set_abox_status_struct(app_com_abox_setting_status_t* record) {
    if (record == nullptr)
        return -1;
    *record = sim::aboxDefaults();
    return 0;
}

SIM_EXPORT int app_common_set_abox_setting_status(app_common_t* handle,
                                                  app_com_abox_setting_status_t record) {
    d::record(Service::Common, Call::CommonAboxStatus, 0, reinterpret_cast<const uint8_t*>(&record),
              sizeof record, record.start_mute_mhu_state);
    if (!sim::serviceUp(Service::Common) || handle == nullptr)
        return -1;
    if (sim::Responder* r = d::responder())
        r->aboxStatus(record);
    return 0;
}
}
