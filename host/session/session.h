#ifndef HOST_SESSION_H
#define HOST_SESSION_H

// One run of the demo host: the simulated vehicle, the scenario being played,
// the recording, the trace, the screenshots and the final state dump.

#include <QElapsedTimer>
#include <QFileDevice>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>

#include "commands/commands.h"
#include "commands/event_log.h"
#include "commands/expect.h"
#include "outputs/junit.h"
#include "app/options.h"
#include "commands/scenario.h"
#include "screens/signal_log.h"
#include "commands/tasks.h"
#include "outputs/trace.h"
#include "vehicle.h"

class QQuickItem;
class QQuickWindow;

namespace host {

// Exit codes of a session whose output files failed (sysexits.h values).
constexpr int kExitCannotCreate = 73; // an output file or folder cannot be made at start
constexpr int kExitWriteFailed = 74;  // an output could not be written whole

class Session;

// The vehicle as the panel in QML sees it.
class VehicleModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap state READ state NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap avmLayout READ avmLayout CONSTANT)
public:
    explicit VehicleModel(Session* session);

    QVariantMap state() const;
    QVariantMap avmLayout() const;
    // Runs one command line; returns "" or the error.
    Q_INVOKABLE QString command(const QString& line);

    void scheduleChanged();

signals:
    void stateChanged();

private:
    Session* m_session;
    bool m_pending = false;
};

// Where the scenario's own answers go: stdout.
class ConsoleSource : public Source {
public:
    explicit ConsoleSource(Session* session) : m_session(session) {}
    void output(const QString& line) override;
    void setTrace(bool on) override;

private:
    Session* m_session;
};

class Session : public QObject, public Stage, public Probe, public sim::vehicle::Listener {
    Q_OBJECT
public:
    Session(const Options& options, const Scenario& scenario);
    ~Session() override;

    bool open(QString* error);
    // Sets the vehicle up as the head unit finds it; before the plug-in loads.
    void boot();
    // False with "FILE:LINE: message" when an expect names something the
    // running controller or vehicle does not have.
    bool started(QObject* controller, QString* error);
    bool attachWindow(QObject* root, QString* error);
    // The root item of the screens, again after each reload.
    void setDisplay(QQuickItem* display);
    // Adds a "screens" section to the state dump.
    void setScreensState(std::function<QVariantMap()> state) { m_screensState = std::move(state); }
    void play();
    // Writes the recording's end and the state dump; returns the exit code.
    int finish();

    VehicleModel* model() { return &m_model; }
    SignalLog* signalLog() { return &m_signalLog; }
    sim::vehicle::Vehicle& vehicle() { return m_vehicle; }
    qint64 elapsed() const;

    // The one way commands run, whoever gives them. done is called when the
    // command is settled: at once, or for expect and ramp on the event loop.
    // Returns the task still running (deleting it cancels it), or nullptr.
    Task* submit(const Command& command, Source* source, Done done);
    // Runs a command that settles at once (not expect or ramp).
    bool execute(const Command& command, Source* source, QString* error);

    // Subscribers of formatted trace lines (the traced signal) come and go.
    void traceSubscribers(int delta);
    bool hasFailed() const { return m_errors > 0; }
    ConsoleSource* console() { return &m_console; }

    // Stage
    bool show(const QString& screen, QString* error) override;
    bool pointer(Pointer kind, const QString& target, const QPointF* pos, QString* error) override;
    bool screenshot(const QString& name, bool displayOnly, QString* error) override;
    void end() override;
    void quit() override;
    QByteArray dump() override;

    // Probe
    bool controllerValue(const QString& name, QVariant* value) override;
    bool controllerSignal(const QString& name) override;
    QVariantMap vehicleState() override;
    bool lastFrame(unsigned opcode, std::vector<uint8_t>* bytes) override;
    QString screen() override;
    const EventLog& events() override;

    // Vehicle listener
    void notifying(const sim::vehicle::Notification& n) override;
    void answered(uint16_t opcode, const std::vector<uint8_t>& reply, int result) override;
    void changed() override;

    // An expect given over the control socket, for the JUnit report.
    void addControlResult(const TestCaseResult& result);

signals:
    void scenarioEnded();
    // quit, a fatal failure with --fail-fast, or the scenario's end offscreen.
    void quitRequested();
    // One trace line in the chosen format, for subscribers.
    void traced(const QString& line);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void runDue();
    void runEvent(const ScenarioEvent& e);
    void record(const QString& line);
    bool writeRecording(const QByteArray& bytes);
    void writeFailed(const QString& what, const QString& path, const QString& why);
    void report(const ScenarioEvent& e, const QString& message);
    void collectErrors();
    void updateTracing();
    void traceEvent(const TraceEvent& e);
    QVector<TestSuiteResult> junitSuites() const;
    void sendMouse(int type, const QPointF& scenePos);
    QImage grab();
    QVariantMap dumpState();

    Options m_options;
    Scenario m_scenario;
    int m_next = 0;
    bool m_ended = false;
    sim::vehicle::Vehicle m_vehicle;
    Tracer m_tracer;
    VehicleModel m_model;
    SignalLog m_signalLog;
    Context m_context;
    QElapsedTimer m_clock;
    QTimer m_playTimer;
    QTimer m_drainTimer;
    std::unique_ptr<QFileDevice> m_recordFile; // put in place when the session ends
    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_display;
    QPointer<QObject> m_controller;
    QObject* m_filtered = nullptr; // the window whose input is recorded
    bool m_tracking = false;       // a recorded press on the display is down
    int m_errors = 0;
    std::function<QVariantMap()> m_screensState;
    ConsoleSource m_console;
    EventLog m_events;
    std::map<unsigned, std::vector<uint8_t>> m_lastFrames;
    bool m_consoleTrace = false;
    int m_traceSubscribers = 0;
    bool m_waiting = false; // the scenario waits for an expect
    bool m_inRunDue = false;
    QPointer<Task> m_scenarioTask;
    QVector<QPointer<Task>> m_ramps;
    // JUnit: results by suite; scenario lines are keyed by line number.
    std::map<int, TestCaseResult> m_scenarioResults;
    QVector<TestCaseResult> m_controlResults;
    friend class ConsoleSource;
    bool m_writeFailed = false; // an output file was not written
};

} // namespace host

#endif
