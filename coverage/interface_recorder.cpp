/*
 * Maps what a run reports to topics and items and counts them in one Coverage. The constructor
 * reads the page names and zone properties from the meta-object, and later calls only read these,
 * so they need no lock; the counts change under m_mutex, in note(). Names are checked against the
 * meta-object just for methods; signals, properties and opcodes are noted as given.
 * referencedProperties() stands apart from the recorder and finds property names in QML text.
 */
#include "interface_recorder.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QRegularExpression>
#include <QSet>

#include "universe.h"

namespace coverage {

namespace {
// The zone code properties: one letter a corner, as opposed to the sensor values.
const QRegularExpression kZoneProperty(QStringLiteral("^iPDCZone[A-Z]Status$"));
} // namespace

// Several zones may share one notify signal, so each signal keeps a list. One letter must stand
// between Zone and Status: iPDCZoneAStatus is taken, iPDCZoneRRMStatus is not. m_mo is a
// reference, so the meta-object must outlive the recorder.
Recorder::Recorder(const QMetaObject& controller) : m_mo(controller) {
    m_pages = pageNames(controller);
    for (int i = controller.propertyOffset(); i < controller.propertyCount(); ++i) {
        const QMetaProperty p = controller.property(i);
        if (p.hasNotifySignal() && kZoneProperty.match(QLatin1String(p.name())).hasMatch())
            m_zoneProperties[QString::fromLatin1(p.notifySignal().name())] << p.name();
    }
}

void Recorder::signal(const QString& name, const QVariantList& args, const QObject* controller) {
    QStringList text;
    for (const QVariant& a : args)
        text << a.toString();
    note(kSignalsEmitted, name, text.join(','));
    for (const QString& page : m_pages) {
        if (name == QStringLiteral("show") + page)
            note(kPageStates, pageState(page, true));
        else if (name == QStringLiteral("hide") + page)
            note(kPageStates, pageState(page, false));
    }
    // The signal's arguments don't matter here: the code is read back from the controller at this
    // moment, and a value that is no number counts as 0.
    if (controller != nullptr)
        for (const QByteArray& property : m_zoneProperties.value(name))
            note(kZoneCodes, QString::number(controller->property(property.constData()).toInt()));
}

void Recorder::note(const QString& topic, const QString& item, const QString& detail) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_coverage.note(topic, item, detail);
}

Coverage Recorder::coverage() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_coverage;
}

void Recorder::propertyRead(const QString& name) {
    note(kPropertiesRead, name);
}

void Recorder::propertyWritten(const QString& name) {
    note(kPropertiesWritten, name);
}

void Recorder::methodCalled(const QString& name) {
    for (int i = m_mo.methodOffset(); i < m_mo.methodCount(); ++i) {
        const QMetaMethod m = m_mo.method(i);
        if (QLatin1String(m.name()) != name)
            continue;
        if (m.methodType() == QMetaMethod::Slot)
            note(kSlotsCalled, name);
        else if (m.methodType() == QMetaMethod::Method)
            note(kInvokablesCalled, name);
        else
            continue;
        // Overloads and default arguments give one name several entries; stopping at the first
        // counts a call once.
        return;
    }
}

void Recorder::opcode(int opcode, bool sent) {
    note(sent ? kOpcodesSent : kOpcodesReceived, QString::number(opcode));
}

void Recorder::connection(const QString& unit, int state) {
    note(kConnectionStates, connectionState(unit, state));
}

QStringList referencedProperties(const QString& qml, const QString& context,
                                 const QMetaObject& controller) {
    return referencedProperties(QStringList{qml}, context, controller);
}

QStringList referencedProperties(const QStringList& qmlTexts, const QString& context,
                                 const QMetaObject& controller) {
    // One pattern for every file: compiling it is most of the work.
    const QRegularExpression re(
        QStringLiteral("\\b%1\\s*\\.\\s*(\\w+)\\b").arg(QRegularExpression::escape(context)));
    QStringList names;
    for (int i = controller.propertyOffset(); i < controller.propertyCount(); ++i)
        names << QString::fromLatin1(controller.property(i).name());
    QStringList out;
    for (const QString& qml : qmlTexts) {
        // A set, so a name used twice in a file counts once; the result follows the controller's
        // property order, not the text's.
        QSet<QString> named;
        for (auto it = re.globalMatch(qml); it.hasNext();)
            named.insert(it.next().captured(1));
        for (const QString& name : qAsConst(names))
            if (named.contains(name))
                out << name;
    }
    return out;
}

} // namespace coverage
