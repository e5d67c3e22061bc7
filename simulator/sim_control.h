#ifndef SIM_CONTROL_H
#define SIM_CONTROL_H

// Control API of the simulated vehicle behind the stand-in service libraries.
// For tests and for the demo host: it scripts what the services answer, records
// every call the plug-in makes, injects notifications and captures the log lines.

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app_common.h"
#include "sim_codes.h"

#if defined(__GNUC__)
#define SIM_EXPORT __attribute__((visibility("default")))
#else
#define SIM_EXPORT
#endif

namespace sim {

enum class Service { CoreRpc, Video, Common, Host };
enum class Delivery { CallingThread, WorkerThread };

// One call that crossed the platform boundary, in the order the plug-in made them.
struct Record {
    Service service = Service::CoreRpc;
    std::string function;       // e.g. "core_rpc_get_info"
    unsigned opcode = 0;        // core RPC opcode or common-settings callback id
    std::vector<uint8_t> bytes; // command payload, request area, or record bytes
    int value = 0;              // int argument (channel, state, status)
    std::thread::id thread;
};

struct LogLine {
    bool error = false;   // app_errorlog_output rather than ziv_debug_log
    int module = 0;       // ziv_debug_log only
    int level = 0;        // ziv_debug_log only
    std::string tag;      // app_errorlog_output only, e.g. "HMI"
    std::string severity; // app_errorlog_output only, e.g. "LOG_ERR"
    std::string text;     // the formatted line
};

// Answers reads and takes commands that no scripted reply covers; the demo host
// plugs its simulated vehicle in here. Called without any simulator lock held.
class SIM_EXPORT Responder {
public:
    Responder() = default;
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;
    virtual ~Responder();
    // Returns false to leave the read unanswered (result -1).
    virtual bool read(uint16_t opcode, std::vector<uint8_t>& reply, int& result);
    virtual void command(uint16_t opcode, const std::vector<uint8_t>& payload);
    virtual void pdcState(int state);
    virtual void aboxStatus(const app_com_abox_setting_status_t& record);
    virtual void hmiStatus(int status);
};

// Payload bytes the core RPC notification buffer always holds, zero-padded, so a
// short frame can never be read past its end by any branch of the receiver.
constexpr size_t kNotifyBufferSize = 64;
// The longest notification payload the core RPC service delivers.
constexpr size_t kMaxNotifyPayload = kNotifyBufferSize;

// Empty when a notification payload of size bytes can be delivered, otherwise
// why not, naming the limit.
SIM_EXPORT std::string notifyPayloadError(size_t size);

// Buffer size of the plug-in's reply area for a read opcode, or the payload size
// of a command opcode; 0 for an opcode the platform does not know.
SIM_EXPORT size_t replySize(uint16_t opcode);
SIM_EXPORT size_t commandSize(uint16_t opcode);

// Restores every default: all services attach, no scripted replies, reverse off,
// connection states 0, no responder; clears records and the log. Callbacks the
// plug-in registered stay registered.
SIM_EXPORT void reset();

// --- attach -----------------------------------------------------------------
SIM_EXPORT void setAttach(Service service, bool succeeds);

// A service that detaches stops answering: every call of its client fails
// (result -1, still recorded) and its notifications are dropped. When it comes
// back it serves the handles and callbacks the plug-in already holds.
SIM_EXPORT void setServiceUp(Service service, bool up);
SIM_EXPORT bool serviceUp(Service service);

// --- scripted core RPC reads -------------------------------------------------
// Every read of opcode answers with bytes (cut to the plug-in's buffer), result
// and the reply length written to the length byte (-1: bytes.size()).
SIM_EXPORT void setReply(uint16_t opcode, const std::vector<uint8_t>& bytes, int result = 0,
                         int length = -1);
// One-shot replies, used in order before the standing reply of setReply.
SIM_EXPORT void pushReply(uint16_t opcode, const std::vector<uint8_t>& bytes, int result = 0,
                          int length = -1);
SIM_EXPORT void clearReply(uint16_t opcode);
// One-shot answers of the video and common-settings reads, used in order before
// the service's own state: the reverse status, the connection record and the
// BSW system information, each with the result its call returns (the value is
// written only with result 0). A capture's replay queues the car's answers so.
SIM_EXPORT void pushReverseStatus(uint8_t status, int result = 0);
SIM_EXPORT void pushConnStates(const app_com_bsw_pdc_conn_sts_t& states, int result = 0);
SIM_EXPORT void pushBswSysInfo(int32_t value, int result = 0);
SIM_EXPORT void setCommandResult(int result);

// --- video and common settings -----------------------------------------------
SIM_EXPORT void setReverseStatus(uint8_t status);
SIM_EXPORT void setConnStates(const app_com_bsw_pdc_conn_sts_t& states);
SIM_EXPORT void setBswSysInfo(int32_t value);
SIM_EXPORT void setAboxDefaults(const app_com_abox_setting_status_t& record);
SIM_EXPORT app_com_abox_setting_status_t aboxDefaults();

SIM_EXPORT void setResponder(Responder* responder);

// --- records ------------------------------------------------------------------
SIM_EXPORT std::vector<Record> records();
SIM_EXPORT std::vector<Record> records(const std::string& function);
SIM_EXPORT void clearRecords();
// "function" or "function:opcode" per record, handy for order checks.
SIM_EXPORT std::vector<std::string> callTrail();

// --- notifications --------------------------------------------------------------
SIM_EXPORT bool hasCoreRpcCallback();
SIM_EXPORT bool hasVideoCallback();
SIM_EXPORT bool hasCommonCallback(int id);
// Delivered to the callback the plug-in registered; dropped when there is none.
SIM_EXPORT void notifyCoreRpc(uint16_t opcode, const std::vector<uint8_t>& payload,
                              Delivery delivery = Delivery::CallingThread, uint8_t source = 0,
                              uint8_t flags = 0);
SIM_EXPORT void notifyVideo(uint16_t kind, uint8_t status,
                            Delivery delivery = Delivery::CallingThread);
SIM_EXPORT void notifyCommon(int id, int state, Delivery delivery = Delivery::CallingThread);
// Runs job on simulator worker thread `worker` (created on first use).
SIM_EXPORT void post(int worker, std::function<void()> job);
// Blocks until every worker has run every job posted so far.
SIM_EXPORT void waitIdle();
// True when no worker has a job queued or running: everything posted so far has
// been delivered. A host that runs its own clock moves it only while this holds.
SIM_EXPORT bool idle();
SIM_EXPORT std::thread::id workerThreadId(int worker);
// Ends the worker threads (they restart on the next post).
SIM_EXPORT void stopWorkers();

// --- logging --------------------------------------------------------------------
SIM_EXPORT std::vector<LogLine> logLines();
SIM_EXPORT std::vector<std::string> errorLines();
// Trace texts of one module, optionally of one level (0: any level).
SIM_EXPORT std::vector<std::string> debugLines(int module, int level = 0);
SIM_EXPORT void clearLog();
// Capture of ziv_debug_log lines (on by default); error lines are always captured.
SIM_EXPORT void setDebugCapture(bool on);
// Prints lines on stderr; module -1 means every module, levelMask selects levels.
SIM_EXPORT void setEcho(bool on, int module = -1, int levelMask = -1);
// Called for every line, on the logging thread, after capture.
SIM_EXPORT void setLogListener(std::function<void(const LogLine&)> listener);

} // namespace sim

#endif
