// Stand-in of the core RPC client library.

#include "core_rpc.h"
#include "sim_internal.h"

#include <algorithm>

using sim::Service;
namespace d = sim::detail;
using sim::calls::Call;

namespace {
// Lends its address as the handle; nothing reads the value.
int g_client;
}

extern "C" {

SIM_EXPORT int core_rpc_attach(core_rpc_info_t** info) {
    const bool ok = d::attachSucceeds(Service::CoreRpc);
    *info = ok ? reinterpret_cast<core_rpc_info_t*>(&g_client) : nullptr;
    d::record(Service::CoreRpc, Call::CoreRpcAttach, 0, nullptr, 0, ok ? 0 : -1);
    return ok ? 0 : -1;
}

SIM_EXPORT int core_rpc_reg_callback_signal(core_rpc_info_t* info, core_rpc_callback_t callback,
                                            void* user) {
    d::record(Service::CoreRpc, Call::CoreRpcRegisterCallback, 0, nullptr, 0, 0);
    if (!sim::serviceUp(Service::CoreRpc) || info == nullptr)
        return -1;
    d::setCoreRpcCallback(callback, user);
    return 0;
}

SIM_EXPORT int core_rpc_get_info(core_rpc_info_t* info, unsigned char channel,
                                 unsigned short opcode, const unsigned char* request,
                                 unsigned char* length, unsigned char* reply) {
    const size_t size = sim::replySize(opcode);
    // The request area is as large as the reply area, except for the climate and
    // seat reads, which pass a 32-byte parameter block.
    const size_t requestSize =
        (opcode == sim::codes::kClimateStatus || opcode == sim::codes::kSeatStatus) ? 32 : size;
    d::record(Service::CoreRpc, Call::CoreRpcRead, opcode, request,
              request != nullptr ? requestSize : 0, channel);
    if (!sim::serviceUp(Service::CoreRpc) || info == nullptr)
        return -1;
    d::ReadAnswer a = d::answerRead(opcode);
    if (!a.answered)
        return -1;
    const size_t n = std::min(a.bytes.size(), size);
    if (reply != nullptr)
        std::copy_n(a.bytes.begin(), n, reply);
    if (length != nullptr)
        *length = static_cast<unsigned char>(a.length >= 0 ? a.length : static_cast<int>(n));
    return a.result;
}

SIM_EXPORT int core_rpc_send_command(core_rpc_info_t* info, unsigned char channel,
                                     unsigned short opcode, const unsigned char* payload) {
    const size_t size = sim::commandSize(opcode);
    d::record(Service::CoreRpc, Call::CoreRpcCommand, opcode, payload,
              payload != nullptr ? size : 0, channel);
    if (!sim::serviceUp(Service::CoreRpc) || info == nullptr)
        return -1;
    if (sim::Responder* r = d::responder())
        r->command(opcode, std::vector<uint8_t>(payload, payload + size));
    return d::commandResult();
}
}
