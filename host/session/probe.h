#ifndef HOST_PROBE_H
#define HOST_PROBE_H

// What expectations read from the running host: the controller through its
// meta-object, the vehicle, the last frame of each opcode the plug-in sent,
// the screen shown and the event log of signals and error lines.

#include <QPointer>

#include <functional>
#include <map>
#include <vector>

#include "commands/event_log.h"
#include "commands/expect.h"
#include "interface_recorder.h"

namespace host {

class WindowStage;

class ControllerProbe : public Probe {
public:
    ControllerProbe(const EventLog* events, WindowStage* stage,
                    std::function<QVariantMap()> vehicleState);

    void setController(QObject* controller) { m_controller = controller; }
    // What expectations read and call counts as covered from now on.
    void setCoverage(coverage::Recorder* coverage) { m_coverage = coverage; }
    // A command the plug-in sent, as the trace saw it.
    void sent(unsigned opcode, const std::vector<uint8_t>& bytes) { m_lastFrames[opcode] = bytes; }

    bool controllerValue(const QString& name, QVariant* value) override;
    bool controllerCall(const QString& name, const QStringList& args, QVariant* value,
                        QString* error) override;
    bool controllerSignal(const QString& name) override;
    QVariantMap vehicleState() override;
    bool lastFrame(unsigned opcode, std::vector<uint8_t>* bytes) override;
    QString screen() override;
    QStringList screens() override;
    bool itemValue(const QString& item, const QString& property, QVariant* value,
                   QString* error) override;
    bool pictureMatches(const PictureCheck& check, QString* got, bool* settled) override;
    const EventLog& events() override;

private:
    const EventLog* m_events;
    WindowStage* m_stage;
    std::function<QVariantMap()> m_vehicleState;
    QPointer<QObject> m_controller;
    coverage::Recorder* m_coverage = nullptr;
    std::map<unsigned, std::vector<uint8_t>> m_lastFrames;
};

} // namespace host

#endif
