#ifndef HOST_TRACE_H
#define HOST_TRACE_H

// --trace: every command, read and notification that crosses the platform
// boundary, one line each with what the opcode means. Calls of the plug-in come
// from the simulator's records, notifications from the simulated vehicle.

#include <QString>

#include <cstdio>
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
QString describeNotification(const sim::vehicle::Notification& n);

// One trace line for a recorded call; `reply` and `result` belong to a core RPC
// read when known.
QString describeRecord(const sim::Record& r, const sim::vehicle::State& vehicle,
                       const std::vector<uint8_t>* reply = nullptr, int result = 0);

class Tracer {
public:
    Tracer(const sim::vehicle::Vehicle* vehicle, std::function<qint64()> clock);

    void setEnabled(bool on) { m_enabled = on; }
    bool enabled() const { return m_enabled; }
    void setOutput(FILE* out) { m_out = out; }

    // Takes the simulator's records, printing them when tracing. Keeps the
    // record list short also when nobody traces.
    void drain();
    void answered(uint16_t opcode, const std::vector<uint8_t>& reply, int result);
    void notifying(const sim::vehicle::Notification& n);

private:
    void print(const QString& line);

    const sim::vehicle::Vehicle* m_vehicle;
    std::function<qint64()> m_clock;
    bool m_enabled = false;
    FILE* m_out = stdout;
};

} // namespace host

#endif
