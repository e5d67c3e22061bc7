#ifndef HOST_TRACE_H
#define HOST_TRACE_H

// --trace: every command, read and notification that crosses the platform
// boundary, one line each with what the opcode means. Calls of the plug-in come
// from the simulator's records, notifications from the simulated vehicle.

#include <QString>

#include <functional>
#include <vector>

#include "sim_control.h"
#include "vehicle.h"

namespace host {

// What a core RPC opcode stands for ("" when the platform does not know it).
QString opcodeMeaning(unsigned opcode);
// What a common-settings callback id reports.
QString settingsIdMeaning(unsigned id);

QString hexBytes(const std::vector<uint8_t>& bytes);
// Readable form of a command payload, e.g. "AC=2" for a climate command.
QString describeCommand(unsigned opcode, const std::vector<uint8_t>& payload);

// One crossing of the platform boundary, as text and as fields for tools.
struct TraceEvent {
    qint64 ms = 0;
    sim::Service service = sim::Service::CoreRpc;
    bool outbound = true; // from the plug-in ('>'), or to it ('<')
    QString kind;         // command, read, notify, attach, register, set, connect, call, service
    int opcode = -1;      // opcode, video kind or settings callback id; -1 for none
    QString meaning;      // what it means, without the opcode
    bool hasBytes = false;
    std::vector<uint8_t> bytes; // payload, or the reply of a read
    QString text;               // the text trace's line after the service name
};

TraceEvent describeNotification(const sim::vehicle::Notification& n);

// One trace event for a recorded call; `reply` and `result` belong to a core RPC
// read when known.
TraceEvent describeRecord(const sim::Record& r, const sim::vehicle::State& vehicle,
                          const std::vector<uint8_t>* reply = nullptr, int result = 0);

// "     0.502 core   > command 1882 ..."
QString traceText(const TraceEvent& e);
// {"time":0.502,"service":"core","direction":"out","kind":"command",...}
QString traceJson(const TraceEvent& e);

class Tracer {
public:
    using Sink = std::function<void(const TraceEvent&)>;
    Tracer(const sim::vehicle::Vehicle* vehicle, std::function<qint64()> clock);

    // Events are only described while enabled; every record reaches the
    // record sink whether enabled or not.
    void setEnabled(bool on) { m_enabled = on; }
    bool enabled() const { return m_enabled; }
    void setSink(Sink sink) { m_sink = std::move(sink); }
    void setRecordSink(std::function<void(const sim::Record&)> sink) {
        m_recordSink = std::move(sink);
    }

    // Takes the simulator's records, printing them when tracing. Keeps the
    // record list short also when nobody traces.
    void drain();
    void answered(uint16_t opcode, const std::vector<uint8_t>& reply, int result);
    void notifying(const sim::vehicle::Notification& n);
    // A service detached from the plug-in or came back.
    void serviceChanged(sim::Service service, bool up);

private:
    void emitEvent(TraceEvent e);
    void take(const std::vector<sim::Record>& records);

    const sim::vehicle::Vehicle* m_vehicle;
    std::function<qint64()> m_clock;
    bool m_enabled = false;
    Sink m_sink;
    std::function<void(const sim::Record&)> m_recordSink;
};

} // namespace host

#endif
