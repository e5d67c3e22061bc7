#ifndef HOST_COVERAGE_LOG_H
#define HOST_COVERAGE_LOG_H

// --coverage FILE: what this run touched of the controller's interface. It
// listens to the controller's signal tap, is told what crossed the platform
// boundary and what the screens name, watches what the screens write and call
// on the controller, lends its recorder to the probe and the commands, and
// writes the file whole when the session ends.

#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <vector>

#include "base/signal_tap.h"
#include "interface_recorder.h"
#include "session/call_watch.h"
#include "sim_control.h"
#include "vehicle.h"

namespace host {

class CoverageLog : public SignalTap::Listener {
public:
    explicit CoverageLog(const QString& path) : m_path(path) {}
    bool enabled() const { return !m_path.isEmpty(); }
    // Refuses a file that cannot be written, before anything runs.
    bool open(QString* error);
    // From now on, on the controller behind tap.
    void start(SignalTap* tap);
    // Null while nothing is recorded.
    coverage::Recorder* recorder() { return m_recorder.get(); }

    void signalArrived(int kind, void** args) override;
    void record(const sim::Record& r);
    void notifying(const sim::vehicle::Notification& n);
    // The QML texts of the screens: the controller properties they bind to.
    void screens(const QStringList& qmlTexts, const QString& contextName);
    bool finish(QString* why);

private:
    void opcode(int opcode, bool sent);

    QString m_path;
    std::mutex m_mutex;
    std::vector<std::pair<int, bool>> m_early; // opcodes before the controller was there
    SignalTap* m_tap = nullptr;
    std::unique_ptr<coverage::Recorder> m_recorder;
    CallWatch m_calls; // last: it goes first, before the recorder it tells
};

} // namespace host

#endif
