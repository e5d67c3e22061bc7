#ifndef COVERAGE_INTERFACE_RECORDER_H
#define COVERAGE_INTERFACE_RECORDER_H

// Turns what a run sees of the controller into coverage: the signals it emits
// (and the zone codes and page states they announce), the properties and
// methods a scenario or the screens touch, the opcodes that cross the platform
// boundary and the connection states the plug-in was told.

#include <QMap>
#include <QMetaObject>
#include <QObject>
#include <QVariantList>

#include <mutex>

#include "coverage.h"

namespace coverage {

// Any thread may tell it what it saw.
class Recorder {
public:
    explicit Recorder(const QMetaObject& controller);

    // controller, when given, is read for the zone codes a zone signal announces.
    void signal(const QString& name, const QVariantList& args, const QObject* controller);
    void propertyRead(const QString& name);
    void propertyWritten(const QString& name);
    // A slot or invokable, whichever the meta-object says it is.
    void methodCalled(const QString& name);
    void opcode(int opcode, bool sent);
    void connection(const QString& unit, int state);

    Coverage coverage() const;

private:
    void note(const QString& topic, const QString& item, const QString& detail = QString());

    const QMetaObject& m_mo;
    mutable std::mutex m_mutex;
    QStringList m_pages;
    QMap<QString, QList<QByteArray>> m_zoneProperties; // notify signal -> zone properties
    Coverage m_coverage;
};

// Controller properties that QML text names on the context property `context`
// ("acCtrl.iACStatus"): what a screen reads once its bindings are made.
QStringList referencedProperties(const QString& qml, const QString& context,
                                 const QMetaObject& controller);
// The same for several files at once, a name once for each file that names it.
QStringList referencedProperties(const QStringList& qmlTexts, const QString& context,
                                 const QMetaObject& controller);

} // namespace coverage

#endif
