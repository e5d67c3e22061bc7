#ifndef HOST_SESSION_H
#define HOST_SESSION_H

// One run of the demo host: wires the simulated vehicle, the trace and the
// session's roles (player, recorder, stage, probe, reports) together, and is
// the one path every command runs through, whoever gives it.

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>

#include <functional>
#include <memory>

#include "base/options.h"
#include "base/signal_tap.h"
#include "base/startup_signals.h"
#include "commands/commands.h"
#include "commands/event_log.h"
#include "commands/scenario.h"
#include "commands/tasks.h"
#include "outputs/trace.h"
#include "screens/signal_log.h"
#include "session/coverage_log.h"
#include "session/player.h"
#include "session/probe.h"
#include "session/reports.h"
#include "session/scenario_recorder.h"
#include "session/stage.h"
#include "session/vehicle_model.h"
#include "vehicle.h"
#include "virtual_time.h"

class QQuickItem;

namespace host {

class Session;

// Where the scenario's and the panel's answers go: stdout.
class ConsoleSource : public Source {
public:
    explicit ConsoleSource(Session* session) : m_session(session) {}
    void output(const QString& line) override;
    void setTrace(bool on) override;

private:
    Session* m_session;
};

class Session : public QObject, public SessionControl, public sim::vehicle::Listener {
    Q_OBJECT
public:
    Session(const Options& options, const Scenario& scenario);
    ~Session() override;

    bool open(QString* error);
    // Sets the vehicle up as the head unit finds it; before the plug-in loads.
    void boot();
    // False with "FILE:LINE: message" when a line names something the running
    // controller or vehicle does not have. startup: what the controller emitted
    // while it started, recorded as if it came now.
    bool started(QObject* controller, const QVector<CapturedSignal>& startup, QString* error);
    // The screens' QML texts, for the properties they bind to.
    // The screens the scenario's `show` and `expect screen` lines name are
    // ones the display declares; false with FILE:LINE: why, when one is not.
    bool checkScreens(QString* error) const;
    void screensLoaded(const QStringList& qmlTexts) { m_coverage.screens(qmlTexts, m_contextName); }
    bool attachWindow(QObject* root, QString* error);
    // The root item of the screens, again after each reload.
    void setDisplay(QQuickItem* display);
    // Adds a "screens" section to the state dump.
    void setScreensState(std::function<QVariantMap()> state) { m_screensState = std::move(state); }
    void play();
    // Writes the recording's end, the report and the state dump; returns the exit code.
    int finish();

    VehicleModel* model() { return &m_model; }
    SignalLog* signalLog() { return &m_signalLog; }
    sim::vehicle::Vehicle& vehicle() { return m_vehicle; }
    Reports* reports() { return &m_reports; }
    qint64 elapsed() const { return m_player.elapsed(); }

    // The one way commands run, whoever gives them. done is called when the
    // command is settled: at once, or for expect and ramp on the event loop.
    // Returns the task still running (deleting it cancels it), or nullptr.
    Task* submit(const Command& command, Source* source, const Done& done);
    // Runs a command that settles at once (not expect or ramp).
    bool execute(const Command& command, Source* source, QString* error);
    // A scenario line failed: said on stderr, counted, and with --fail-fast the end.
    void lineFailed(const ScenarioEvent& e, const QString& message);

    // Subscribers of formatted trace lines (the traced signal) come and go.
    void traceSubscribers(int delta);
    bool hasFailed() const { return m_reports.failures() > 0; }
    ConsoleSource* console() { return &m_console; }
    const EventLog& events() const { return m_events; }

    // The virtual clock the session runs on; nullptr on the real clock.
    void setVirtualTime(VirtualTime* time) {
        m_time = time;
        // On the virtual clock a frame is rendered as it is taken, at one
        // moment: waiting for the next one would move the clock.
        m_stage.setFrameWait(time == nullptr);
        // The vehicle's records are taken at every turn of the loop rather
        // than by a timer: one ticking every 50 ms would make the idle
        // stretches of the clock cost wall time. Error lines enter the event
        // log when an expectation looks, as before a client's first look.
        if (time != nullptr)
            time->setBeforePass([this] { m_tracer.drain(); });
    }

    // SessionControl
    void end() override;
    void quit() override;
    QByteArray dump() override;

    // Vehicle listener
    void notifying(const sim::vehicle::Notification& n) override;
    void answered(uint16_t opcode, const std::vector<uint8_t>& reply, int result) override;
    void serviceChanged(sim::Service service, bool up) override;
    void changed() override;

    // An expect given over the control socket, for the JUnit report.
    void addControlResult(const TestCaseResult& result) { m_reports.addControlResult(result); }

signals:
    void scenarioEnded();
    // quit, a fatal failure with --fail-fast, or the scenario's end offscreen.
    void quitRequested();
    // One trace line in the chosen format, for subscribers.
    void traced(const QString& line);

private:
    friend class ConsoleSource;
    void drain();
    void collectErrors();
    void updateTracing();
    void traceEvent(const TraceEvent& e);
    QVariantMap dumpState();

    Options m_options;
    sim::vehicle::Vehicle m_vehicle;
    Tracer m_tracer;
    VehicleModel m_model;
    SignalLog m_signalLog;
    EventLog m_events;
    std::unique_ptr<SignalTap> m_tap;
    Reports m_reports;
    CoverageLog m_coverage;
    QString m_contextName = QStringLiteral("acCtrl");
    Player m_player;
    ScenarioRecorder m_recorder;
    WindowStage m_stage;
    ControllerProbe m_probe;
    Context m_context;
    QTimer m_drainTimer;
    QPointer<QObject> m_controller;
    std::function<QVariantMap()> m_screensState;
    ConsoleSource m_console;
    bool m_consoleTrace = false;
    int m_traceSubscribers = 0;
    VirtualTime* m_time = nullptr;
};

} // namespace host

#endif
