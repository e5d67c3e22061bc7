/*
 * Turns words of text into calls and property writes on a QObject, working through its meta-object
 * alone. A call written as name(arg, ...) is cut up by splitCallText; resolveCall then finds the
 * method and has convertWord make each argument, and invokeCall runs the result. resolveWrite does
 * the same lookup and conversion for a property but leaves the writing to its caller. Failure is
 * reported as false, with a reason in *error where there is such a parameter. A per-thread counter
 * kept by HostCall marks the time spent inside invokeCall.
 */
#include "commands/meta_call.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace host {

namespace {

QString typeName(int type) {
    // An unknown type id has a null name here, which fromLatin1 turns into an empty string.
    return QString::fromLatin1(QMetaType::typeName(type));
}

} // namespace

// *out is written only on success and *error only on failure.
bool convertWord(const QString& word, int type, QVariant* out, QString* error) {
    switch (type) {
    case QMetaType::Int: {
        // Decimal, or hexadecimal with 0x, as vehicle commands take them.
        static const QRegularExpression kInt(QStringLiteral("^-?(0[xX][0-9A-Fa-f]+|[0-9]+)$"));
        if (!kInt.match(word).hasMatch()) {
            *error = QStringLiteral("'%1' is not a whole number").arg(word);
            return false;
        }
        const bool negative = word.startsWith('-');
        const QString digits = negative ? word.mid(1) : word;
        bool ok = false;
        const qlonglong magnitude = digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                                        ? digits.mid(2).toLongLong(&ok, 16)
                                        : digits.toLongLong(&ok, 10);
        // The range is checked after the sign is put back, because int reaches one further below
        // zero: "-0x80000000" gives magnitude 2147483648 and value -2147483648, which fits, while
        // "0x80000000" is refused.
        const qlonglong value = negative ? -magnitude : magnitude;
        if (!ok || value < std::numeric_limits<int>::min() ||
            value > std::numeric_limits<int>::max()) {
            *error = QStringLiteral("'%1' is out of the range of int (%2 to %3)")
                         .arg(word)
                         .arg(std::numeric_limits<int>::min())
                         .arg(std::numeric_limits<int>::max());
            return false;
        }
        *out = QVariant(static_cast<int>(value));
        return true;
    }
    case QMetaType::Bool:
        if (word == QLatin1String("true") || word == QLatin1String("false")) {
            *out = QVariant(word == QLatin1String("true"));
            return true;
        }
        *error = QStringLiteral("'%1' is not true|false").arg(word);
        return false;
    case QMetaType::Double: {
        bool ok = false;
        const double value = word.toDouble(&ok);
        if (!ok || !std::isfinite(value)) {
            *error = QStringLiteral("'%1' is not a finite number").arg(word);
            return false;
        }
        *out = QVariant(value);
        return true;
    }
    case QMetaType::QString:
        *out = QVariant(word);
        return true;
    default:
        *error = QStringLiteral("arguments of type %1 cannot be written in a scenario")
                     .arg(typeName(type));
        return false;
    }
}

// Starting at methodOffset() leaves out inherited methods such as deleteLater. The first method of
// that name with the right argument count decides: when one of its words does not convert, the
// call fails and later overloads are not tried.
bool resolveCall(const QMetaObject& mo, const QString& name, const QStringList& words,
                 MetaCall* out, QString* error) {
    QList<int> counts;
    for (int i = mo.methodOffset(); i < mo.methodCount(); ++i) {
        const QMetaMethod m = mo.method(i);
        if ((m.methodType() != QMetaMethod::Slot && m.methodType() != QMetaMethod::Method) ||
            QLatin1String(m.name()) != name)
            continue;
        if (m.parameterCount() != words.size()) {
            // Remembered for the error text. A slot with default arguments is listed once for each
            // count it can take, so f(int a, int b = 0) called with three words reports "2 or 1".
            counts << m.parameterCount();
            continue;
        }
        MetaCall call;
        call.method = m;
        for (int p = 0; p < m.parameterCount(); ++p) {
            QVariant value;
            QString why;
            if (!convertWord(words[p], m.parameterType(p), &value, &why)) {
                *error = QStringLiteral("%1: argument %2 (%3 %4): %5")
                             .arg(name)
                             .arg(p + 1)
                             .arg(typeName(m.parameterType(p)),
                                  QString::fromLatin1(m.parameterNames().value(p)), why);
                return false;
            }
            call.args << value;
        }
        *out = call;
        return true;
    }
    // No count collected means that no slot or invokable had this name at all; otherwise only the
    // number of words was wrong.
    if (counts.isEmpty()) {
        *error = QStringLiteral("'%1' is not a slot or invokable of the controller").arg(name);
        return false;
    }
    QStringList takes;
    for (int c : counts)
        takes << QString::number(c);
    *error = QStringLiteral("%1 takes %2 argument(s), not %3")
                 .arg(name, takes.join(QStringLiteral(" or ")))
                 .arg(words.size());
    return false;
}

namespace {
// A counter rather than a flag, so that nested calls work: an inner HostCall takes it from 1 to 2
// and back to 1, and the outer one still counts as active.
thread_local int hostCalls = 0;
} // namespace

HostCall::HostCall() {
    ++hostCalls;
}

HostCall::~HostCall() {
    --hostCalls;
}

bool HostCall::active() {
    return hostCalls > 0;
}

bool invokeCall(QObject* controller, const MetaCall& call, QVariant* result, QString* error) {
    const HostCall host;
    // Ten is the most that QMetaMethod::invoke() takes; entries left empty mark the end of the
    // arguments.
    QGenericArgument args[10];
    QVariantList values = call.args; // invoke() takes pointers into these
    for (int i = 0; i < values.size() && i < 10; ++i)
        args[i] = QGenericArgument(values[i].typeName(), values[i].data());
    QVariant returned;
    QGenericReturnArgument ret;
    if (call.method.returnType() != QMetaType::Void) {
        // A default value of the return type gives invoke() storage to write into. For void,
        // returned stays invalid.
        returned = QVariant(call.method.returnType(), nullptr);
        ret = QGenericReturnArgument(call.method.typeName(), returned.data());
    }
    if (!call.method.invoke(controller, Qt::DirectConnection, ret, args[0], args[1], args[2],
                            args[3], args[4], args[5], args[6], args[7], args[8], args[9])) {
        *error = QStringLiteral("%1 could not be called")
                     .arg(QString::fromLatin1(call.method.methodSignature()));
        return false;
    }
    *result = returned;
    return true;
}

bool resolveWrite(const QMetaObject& mo, const QString& name, const QString& word,
                  QMetaProperty* property, QVariant* value, QString* error) {
    const int index = mo.indexOfProperty(name.toLatin1().constData());
    // One test covers two cases: an unknown name gives -1, and an inherited property such as
    // objectName lies below the offset.
    if (index < mo.propertyOffset()) {
        *error = QStringLiteral("'%1' is not a property of the controller").arg(name);
        return false;
    }
    const QMetaProperty p = mo.property(index);
    if (!p.isWritable()) {
        *error = QStringLiteral("'%1' is read-only").arg(name);
        return false;
    }
    QString why;
    if (!convertWord(word, p.userType(), value, &why)) {
        *error = QStringLiteral("%1 (%2): %3").arg(name, typeName(p.userType()), why);
        return false;
    }
    *property = p;
    return true;
}

bool splitCallText(const QString& text, QString* name, QStringList* args) {
    static const QRegularExpression kCall(QStringLiteral("^(\\w+)\\((.*)\\)$"));
    const QRegularExpressionMatch m = kCall.match(text);
    if (!m.hasMatch())
        return false;
    *name = m.captured(1);
    args->clear();
    const QString inside = m.captured(2).trimmed();
    // Splitting an empty string would give one empty word, so "f()" must skip it. Commas always
    // separate, as there is no quoting: "f(1,,2)" gives "1", "" and "2".
    if (!inside.isEmpty())
        for (const QString& a : inside.split(','))
            *args << a.trimmed();
    return true;
}

} // namespace host
