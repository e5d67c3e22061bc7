/*
 * Builds the list of items for each topic from a meta-object and the tables passed in. Method
 * lists come from ownMethods(), and page and connection names are cut out of the invokables'
 * names. The recorder uses pageNames(), pageState() and connectionState() as well, so that a run's
 * items are spelled exactly as they are here; a change of spelling in only one place would make
 * touched items look untouched.
 */
#include "universe.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QRegularExpression>

namespace coverage {

namespace {

// Names of one kind of the controller's own methods; a default-argument twin
// counts with its original.
QStringList ownMethods(const QMetaObject& mo, QMetaMethod::MethodType type) {
    QStringList out;
    for (int i = mo.methodOffset(); i < mo.methodCount(); ++i) {
        const QMetaMethod m = mo.method(i);
        // The moc lists a method with default arguments again for each argument that can be left
        // out, marked as cloned. True overloads carry no such mark, so the contains() check below
        // folds those.
        if (m.methodType() != type || (m.attributes() & QMetaMethod::Cloned))
            continue;
        const QString name = QString::fromLatin1(m.name());
        if (!out.contains(name))
            out << name;
    }
    return out;
}

QStringList invokablesMatching(const QMetaObject& mo, const QString& pattern) {
    const QRegularExpression re(pattern);
    QStringList out;
    for (const QString& name : ownMethods(mo, QMetaMethod::Method)) {
        const QRegularExpressionMatch m = re.match(name);
        // The pattern must have one capture group, whose text becomes the result:
        // getDriverSeatPageStatus gives DriverSeat.
        if (m.hasMatch())
            out << m.captured(1);
    }
    return out;
}

} // namespace

QStringList pageNames(const QMetaObject& controller) {
    return invokablesMatching(controller, QStringLiteral("^get(\\w+)PageStatus$"));
}

QStringList connectionUnits(const QMetaObject& controller) {
    return invokablesMatching(controller, QStringLiteral("^get(\\w+)ConnState$"));
}

QString pageState(const QString& page, bool shown) {
    return page + (shown ? QStringLiteral(" shown") : QStringLiteral(" hidden"));
}

QString connectionState(const QString& unit, int state) {
    return QStringLiteral("%1=%2").arg(unit).arg(state);
}

Universe interfaceUniverse(const QMetaObject& mo, const QVector<OpcodeEntry>& opcodes,
                           const ValueTables& values) {
    Universe u;
    // Starting at the offset leaves out inherited properties such as QObject's objectName. A
    // writable property is listed under both topics, to be touched separately.
    for (int i = mo.propertyOffset(); i < mo.propertyCount(); ++i) {
        const QMetaProperty p = mo.property(i);
        u.items[kPropertiesRead] << QString::fromLatin1(p.name());
        if (p.isWritable())
            u.items[kPropertiesWritten] << QString::fromLatin1(p.name());
    }
    u.items[kSignalsEmitted] = ownMethods(mo, QMetaMethod::Signal);
    u.items[kSlotsCalled] = ownMethods(mo, QMetaMethod::Slot);
    u.items[kInvokablesCalled] = ownMethods(mo, QMetaMethod::Method);
    // Topics filled item by item, here and below, get no entry in the map when their source is
    // empty, unlike the method topics above.
    for (const OpcodeEntry& e : opcodes)
        u.items[e.sent ? kOpcodesSent : kOpcodesReceived] << QString::number(e.opcode);
    for (int code : values.zoneCodes)
        u.items[kZoneCodes] << QString::number(code);
    for (const QString& page : pageNames(mo))
        u.items[kPageStates] << pageState(page, true) << pageState(page, false);
    // Every unit is paired with every state, so two units and three states make six items.
    for (const QString& unit : connectionUnits(mo))
        for (int state : values.connectionStates)
            u.items[kConnectionStates] << connectionState(unit, state);
    return u;
}

} // namespace coverage
