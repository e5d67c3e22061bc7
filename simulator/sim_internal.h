#ifndef SIM_INTERNAL_H
#define SIM_INTERNAL_H

// Shared state of the stand-in service libraries; not for tests.

#include "app_v4l.h"
#include "core_rpc.h"
#include "sim_calls.h"
#include "sim_control.h"

namespace sim {
namespace detail {

SIM_EXPORT bool attachSucceeds(Service service);
SIM_EXPORT void record(Service service, const char* function, unsigned opcode, const uint8_t* bytes,
                       size_t size, int value);
// A platform call, under its name in the table of sim_calls.h.
inline void record(Service service, calls::Call call, unsigned opcode, const uint8_t* bytes,
                   size_t size, int value) {
    record(service, calls::name(call), opcode, bytes, size, value);
}

struct ReadAnswer {
    bool answered = false;
    std::vector<uint8_t> bytes;
    int result = -1;
    int length = -1;
};
SIM_EXPORT ReadAnswer answerRead(uint16_t opcode);
SIM_EXPORT int commandResult();
SIM_EXPORT Responder* responder();

SIM_EXPORT void setCoreRpcCallback(core_rpc_callback_t callback, void* user);
SIM_EXPORT void setVideoCallback(app_v4l_callback_t callback);
SIM_EXPORT void setCommonCallback(int id, app_common_callback_t callback, void* user);

// The next one-shot answer of a video or common-settings read; false when none
// is queued.
SIM_EXPORT bool takeReverseStatus(uint8_t* status, int* result);
SIM_EXPORT bool takeConnStates(app_com_bsw_pdc_conn_sts_t* states, int* result);
SIM_EXPORT bool takeBswSysInfo(int32_t* value, int* result);

SIM_EXPORT uint8_t reverseStatus();
SIM_EXPORT app_com_bsw_pdc_conn_sts_t connStates();
SIM_EXPORT int32_t bswSysInfo();

// True when a ziv_debug_log line of module and level would go anywhere; checked
// before anything is formatted.
SIM_EXPORT bool debugWanted(int module, int level);
SIM_EXPORT void emitLine(const LogLine& line);

} // namespace detail
} // namespace sim

#endif
