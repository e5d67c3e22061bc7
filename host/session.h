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
#include <memory>

#include "commands.h"
#include "scenario.h"
#include "trace.h"
#include "vehicle.h"

class QQuickItem;
class QQuickWindow;

namespace host {

// Exit codes of a session whose output files failed (sysexits.h values).
constexpr int kExitCannotCreate = 73; // an output file or folder cannot be made at start
constexpr int kExitWriteFailed = 74;  // an output could not be written whole

struct Options {
    QString plugin;
    QString scenario;
    QString record;
    QString screenshotDir;
    QString dumpState;
    QStringList failAttach;
    QString qmlDir;    // screens from this folder instead of the built-in ones
    QString exportQml; // copy the built-in screens into this folder and exit
    bool trace = false;
    bool offscreen = false;
    bool exitAtEnd = false;
    bool log = false;
};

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

class Session : public QObject, public Stage, public sim::vehicle::Listener {
    Q_OBJECT
public:
    Session(const Options& options, const Scenario& scenario);
    ~Session() override;

    bool open(QString* error);
    // Sets the vehicle up as the head unit finds it; before the plug-in loads.
    void boot();
    void started(QObject* controller);
    bool attachWindow(QObject* root, QString* error);
    // The root item of the screens, again after each reload.
    void setDisplay(QQuickItem* display);
    // Adds a "screens" section to the state dump.
    void setScreensState(std::function<QVariantMap()> state) { m_screensState = std::move(state); }
    void play();
    // Writes the recording's end and the state dump; returns the exit code.
    int finish();

    VehicleModel* model() { return &m_model; }
    sim::vehicle::Vehicle& vehicle() { return m_vehicle; }
    qint64 elapsed() const;

    // The one way commands run, whoever gives them.
    bool execute(const Command& command, QString* error);

    // Stage
    bool show(const QString& screen, QString* error) override;
    bool pointer(Pointer kind, const QString& target, const QPointF* pos, QString* error) override;
    bool screenshot(const QString& name, bool displayOnly, QString* error) override;
    void end() override;

    // Vehicle listener
    void notifying(const sim::vehicle::Notification& n) override;
    void answered(uint16_t opcode, const std::vector<uint8_t>& reply, int result) override;
    void changed() override;

signals:
    void scenarioEnded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void runDue();
    void record(const QString& line);
    bool writeRecording(const QByteArray& bytes);
    void writeFailed(const QString& what, const QString& path, const QString& why);
    void report(const ScenarioEvent& e, const QString& message);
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
    bool m_writeFailed = false; // an output file was not written
};

} // namespace host

#endif
