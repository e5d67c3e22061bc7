#ifndef SIM_CALLS_H
#define SIM_CALLS_H

// The platform calls the stand-ins record (sim::Record::function), by the name
// each is recorded under: one table for the stand-ins that record them and the
// host's trace that describes them, so that a name spelt wrong on either side
// is a compile error rather than a record that falls through to "call NAME".
// The names are the platform's functions, spelt as its headers spell them.

#include <algorithm>
#include <iterator>
#include <string>

namespace sim {
namespace calls {

enum class Call {
    CoreRpcAttach,
    CoreRpcRegisterCallback,
    CoreRpcRead,
    CoreRpcCommand,
    VideoAttach,
    VideoRegisterCallback,
    VideoReverseStatus,
    VideoHmiStatus,
    CommonAttach,
    CommonRegisterCallback,
    CommonConnectionStates,
    CommonBswSysInfo,
    CommonPdcState,
    CommonAboxStatus,
    HostConnect,
    Other, // a name of no row (a test's own record, say)
};

struct Row {
    Call call;
    const char* name;
};

constexpr Row kTable[] = {
    {Call::CoreRpcAttach, "core_rpc_attach"},
    {Call::CoreRpcRegisterCallback, "core_rpc_reg_callback_signal"},
    {Call::CoreRpcRead, "core_rpc_get_info"},
    {Call::CoreRpcCommand, "core_rpc_send_command"},
    {Call::VideoAttach, "app_v4l_attach"},
    {Call::VideoRegisterCallback, "app_v4l_register_callback"},
    {Call::VideoReverseStatus, "app_v4l_get_reverse_status"},
    {Call::VideoHmiStatus, "app_v4l_set_hmi_status"},
    {Call::CommonAttach, "app_common_attach"},
    {Call::CommonRegisterCallback, "app_common_register_callback"},
    {Call::CommonConnectionStates, "app_common_get_bsw_pdc_conn_sts"},
    {Call::CommonBswSysInfo, "app_common_get_bsw_sys_info"},
    {Call::CommonPdcState, "app_common_set_pdc_state"},
    {Call::CommonAboxStatus, "app_common_set_abox_setting_status"},
    {Call::HostConnect, "connectionACCtrl"},
};

// The name a call is recorded under ("" for Other).
inline const char* name(Call call) {
    const Row* end = std::end(kTable);
    const Row* r =
        std::find_if(std::begin(kTable), end, [call](const Row& x) { return x.call == call; });
    return r == end ? "" : r->name;
}

// The call a record's function names; Other when no row has that name.
inline Call callOf(const std::string& function) {
    const Row* end = std::end(kTable);
    const Row* r =
        std::find_if(std::begin(kTable), end, [&](const Row& x) { return function == x.name; });
    return r == end ? Call::Other : r->call;
}

} // namespace calls
} // namespace sim

#endif
