/*
 * Turns a meta-object into lines of text and compares two such texts. dumpMetaObject walks the
 * class and hands its enumerators, properties, methods and constructors to line builders, which
 * put the kind word first and the details in a fixed order. compareDumps works on the text alone:
 * an equal line means an unchanged item, and itemKey pairs up the lines that differ. The builders
 * and itemKey depend on one format, and a change to it also makes stored baselines differ.
 */
#include "meta_dump.h"

#include <QMetaClassInfo>
#include <QMetaEnum>
#include <QMetaMethod>
#include <QMetaProperty>

namespace interface {

namespace {

// Builds "KIND RETURN NAME(PARAMETERS) ACCESS" and appends the attributes that are set, for
// example "method void setPdcState(int iPdcState) public".
QString methodLine(const QMetaMethod& m) {
    // Both tables are indexed by Qt's enumerators (QMetaMethod::MethodType and
    // QMetaMethod::Access), so the words must stay in that order.
    static const char* const kinds[] = {"method", "signal", "slot", "constructor"};
    static const char* const access[] = {"private", "protected", "public"};
    QStringList params;
    const QList<QByteArray> types = m.parameterTypes();
    const QList<QByteArray> names = m.parameterNames();
    // An unnamed parameter has an empty name; trimmed() then drops the space left after its type.
    for (int i = 0; i < types.size(); ++i)
        params << QString::fromLatin1(types[i] + ' ' + names.value(i)).trimmed();
    // A constructor has an empty return type name, which is written as "void".
    QString line =
        QString::fromLatin1("%1 %2 %3(%4) %5")
            .arg(QLatin1String(kinds[m.methodType()]),
                 QLatin1String(m.typeName()[0] ? m.typeName() : "void"), QLatin1String(m.name()),
                 params.join(QLatin1String(", ")), QLatin1String(access[m.access()]));
    const int attributes = m.attributes();
    // moc adds a cloned entry for a default argument, so one declaration can give several lines.
    if (attributes & QMetaMethod::Cloned)
        line += QLatin1String(" cloned");
    if (attributes & QMetaMethod::Scriptable)
        line += QLatin1String(" scriptable");
    if (attributes & QMetaMethod::Compatibility)
        line += QLatin1String(" compatibility");
    if (m.revision())
        line += QString::fromLatin1(" revision=%1").arg(m.revision());
    if (m.tag()[0])
        line += QString::fromLatin1(" tag=%1").arg(QLatin1String(m.tag()));
    return line;
}

// A plain read-only int gives "property int iCVBSStatus read designable scriptable stored
// notify=cvbsStatusChanged()". A property that loses its setter loses the word "write", and so its
// line changes.
QString propertyLine(const QMetaProperty& p) {
    QString line = QString::fromLatin1("property %1 %2")
                       .arg(QLatin1String(p.typeName()), QLatin1String(p.name()));
    const struct {
        bool set;
        const char* word;
    } flags[] = {{p.isReadable(), "read"},
                 {p.isWritable(), "write"},
                 {p.isResettable(), "reset"},
                 {p.isDesignable(), "designable"},
                 {p.isScriptable(), "scriptable"},
                 {p.isStored(), "stored"},
                 {p.isUser(), "user"},
                 {p.isConstant(), "constant"},
                 {p.isFinal(), "final"},
                 {p.isEnumType(), "enum"},
                 {p.isFlagType(), "flags"}};
    for (const auto& f : flags)
        if (f.set)
            line += QLatin1Char(' ') + QLatin1String(f.word);
    if (p.hasNotifySignal())
        line += QLatin1String(" notify=") + QString::fromLatin1(p.notifySignal().methodSignature());
    if (p.revision())
        line += QString::fromLatin1(" revision=%1").arg(p.revision());
    return line;
}

// The values are in the line, as in "enum NAME {A=0, B=1}", so renumbering a key is a change even
// when its name stays.
QString enumLine(const QMetaEnum& e) {
    QStringList keys;
    for (int i = 0; i < e.keyCount(); ++i)
        keys << QString::fromLatin1("%1=%2").arg(QLatin1String(e.key(i))).arg(e.value(i));
    return QString::fromLatin1("%1 %2%3 {%4}")
        .arg(QLatin1String(e.isFlag() ? "flags" : "enum"), QLatin1String(e.name()),
             QLatin1String(e.isScoped() ? " scoped" : ""), keys.join(QLatin1String(", ")));
}

// The part of a line that names its item, for telling a change from a removal:
// "property NAME", "classinfo NAME", "enum NAME", a method's name, or the
// line's first word.
QString itemKey(const QString& line) {
    const QStringList words = line.split(QLatin1Char(' '));
    const QString& kind = words.first();
    if (kind == QLatin1String("property"))
        return kind + QLatin1Char(' ') + words.value(2);
    if (kind == QLatin1String("classinfo"))
        return kind + QLatin1Char(' ') + words.value(1).section(QLatin1Char('='), 0, 0);
    // Both kinds get the same key, so an enumerator that becomes a flag type is reported as
    // changed, not removed.
    if (kind == QLatin1String("enum") || kind == QLatin1String("flags"))
        return QLatin1String("enum ") + words.value(1);
    // The kinds above have to be tested first, because a property's notify signature holds a
    // parenthesis too. "signal void pdcOn() public" becomes "method pdcOn": a signal turned into a
    // slot keeps its key, and overloads share one.
    const int paren = line.indexOf(QLatin1Char('('));
    if (paren < 0)
        return kind;
    return QLatin1String("method ") + line.left(paren).section(QLatin1Char(' '), -1);
}

} // namespace

QStringList dumpMetaObject(const QMetaObject* mo) {
    QStringList out;
    out << QString::fromLatin1("class %1").arg(QLatin1String(mo->className()));
    QStringList bases;
    // Nearest base first. Bases are listed by name only; their own members are left out by the
    // offsets used below.
    for (const QMetaObject* s = mo->superClass(); s; s = s->superClass())
        bases << QString::fromLatin1(s->className());
    out << QLatin1String("bases ") + bases.join(QLatin1Char(' '));
    for (int i = mo->classInfoOffset(); i < mo->classInfoCount(); ++i)
        out << QString::fromLatin1("classinfo %1=%2")
                   .arg(QLatin1String(mo->classInfo(i).name()),
                        QLatin1String(mo->classInfo(i).value()));
    for (int i = mo->enumeratorOffset(); i < mo->enumeratorCount(); ++i)
        out << enumLine(mo->enumerator(i));
    for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i)
        out << propertyLine(mo->property(i));
    for (int i = mo->methodOffset(); i < mo->methodCount(); ++i)
        out << methodLine(mo->method(i));
    // Constructors are not inherited and have no offset, so they count from 0. Only those marked
    // Q_INVOKABLE are in the meta-object.
    for (int i = 0; i < mo->constructorCount(); ++i)
        out << methodLine(mo->constructor(i));
    return out;
}

QStringList compareDumps(const QStringList& baseline, const QStringList& current,
                         QStringList* added) {
    QStringList problems;
    for (const QString& line : baseline) {
        // Equality of the whole line decides, wherever it stands in the dump, so reordering
        // declarations is no problem.
        if (line.isEmpty() || current.contains(line))
            continue;
        const QString key = itemKey(line);
        // Collects each current line with the same key, so for an overloaded method the message
        // lists the overloads that remain, separated by " | ".
        QStringList now;
        for (const QString& c : current)
            if (itemKey(c) == key)
                now << c;
        if (now.isEmpty())
            problems << QLatin1String("removed: ") + line;
        else
            problems << QLatin1String("changed: ") + line + QLatin1String(" -> ") +
                            now.join(QLatin1String(" | "));
    }
    // A line whose key the baseline knows is a changed item, already reported above, and is not
    // repeated as an addition.
    if (added) {
        QStringList baselineKeys;
        for (const QString& line : baseline)
            baselineKeys << itemKey(line);
        for (const QString& line : current)
            if (!baseline.contains(line) && !baselineKeys.contains(itemKey(line)))
                *added << line;
    }
    return problems;
}

} // namespace interface
