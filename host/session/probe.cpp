/*
 * Turns the names and arguments in an expectation into reads of live objects. Controller reads
 * look the name up in Qt's meta-object at run time, fail when the controller is null, and are
 * noted with the coverage recorder once one is set. Other questions go to the stage, the event log
 * or the vehicle callback, except the last frames, which sent() stores here by opcode.
 */
#include "session/probe.h"

#include <QMetaMethod>
#include <QMetaProperty>

#include "commands/meta_call.h"
#include "session/stage.h"

namespace host {

ControllerProbe::ControllerProbe(const EventLog* events, WindowStage* stage,
                                 std::function<QVariantMap()> vehicleState)
    : m_events(events), m_stage(stage), m_vehicleState(std::move(vehicleState)) {}

// A property wins over a method of the same name, and inherited properties are found too. Only
// names starting with "get" go on to the method search.
bool ControllerProbe::controllerValue(const QString& name, QVariant* value) {
    if (m_controller == nullptr)
        return false;
    const QMetaObject* mo = m_controller->metaObject();
    const QByteArray latin = name.toLatin1();
    const int p = mo->indexOfProperty(latin.constData());
    if (p >= 0) {
        *value = mo->property(p).read(m_controller);
        if (m_coverage != nullptr)
            m_coverage->propertyRead(name);
        return true;
    }
    if (!name.startsWith(QLatin1String("get")))
        return false;
    // Starting at methodOffset() leaves out methods inherited from base classes.
    for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (m.methodType() != QMetaMethod::Method || m.parameterCount() != 0 ||
            m.returnType() == QMetaType::Void || m.name() != latin)
            continue;
        // Builds a default value of the method's return type, giving invoke() typed storage to
        // write into. The direct connection runs the call in this thread, so the result is there
        // when invoke() returns.
        QVariant result(m.returnType(), nullptr);
        if (!m.invoke(m_controller, Qt::DirectConnection,
                      QGenericReturnArgument(m.typeName(), result.data())))
            return false;
        *value = result;
        if (m_coverage != nullptr)
            m_coverage->methodCalled(name);
        return true;
    }
    return false;
}

bool ControllerProbe::controllerCall(const QString& name, const QStringList& args, QVariant* value,
                                     QString* error) {
    if (m_controller == nullptr) {
        *error = QStringLiteral("no controller");
        return false;
    }
    MetaCall call;
    if (!resolveCall(*m_controller->metaObject(), name, args, &call, error))
        return false;
    if (call.method.returnType() == QMetaType::Void) {
        *error = QStringLiteral("%1 returns nothing").arg(name);
        return false;
    }
    // A null value asks only whether the call resolves and returns something: nothing is invoked
    // and no coverage is noted.
    if (value == nullptr)
        return true;
    if (!invokeCall(m_controller, call, value, error))
        return false;
    if (m_coverage != nullptr)
        m_coverage->methodCalled(name);
    return true;
}

bool ControllerProbe::controllerSignal(const QString& name) {
    return m_events->hasSignal(name);
}

QVariantMap ControllerProbe::vehicleState() {
    return m_vehicleState();
}

// Copies the newest frame, since sent() overwrites the older one. With no frame for the opcode,
// bytes stays untouched.
bool ControllerProbe::lastFrame(unsigned opcode, std::vector<uint8_t>* bytes) {
    const auto it = m_lastFrames.find(opcode);
    if (it == m_lastFrames.end())
        return false;
    *bytes = it->second;
    return true;
}

QString ControllerProbe::screen() {
    return m_stage->screen();
}

QStringList ControllerProbe::screens() {
    return m_stage->screens();
}

bool ControllerProbe::itemValue(const QString& item, const QString& property, QVariant* value,
                                QString* error) {
    return m_stage->itemValue(item, property, value, error);
}

bool ControllerProbe::pictureMatches(const PictureCheck& check, QString* got, bool* settled) {
    return m_stage->pictureMatches(check, got, settled);
}

const EventLog& ControllerProbe::events() {
    return *m_events;
}

} // namespace host
