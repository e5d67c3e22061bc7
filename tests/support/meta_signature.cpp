/*
 * Turns methods of a Qt meta-object into text; ownMethods() picks them and signature() writes each
 * one.
 */
#include "meta_signature.h"

namespace meta {

QString signature(const QMetaMethod& m, bool withReturn) {
    QStringList params;
    const QList<QByteArray> types = m.parameterTypes();
    const QList<QByteArray> names = m.parameterNames();
    // An unnamed parameter has an empty name here, which leaves a trailing space, as in "f(int )".
    for (int i = 0; i < types.size(); ++i)
        params << QString::fromLatin1(types[i] + ' ' + names[i]);
    QString s = QString::fromLatin1(m.name()) + '(' + params.join(',') + ')';
    if (withReturn)
        s = QString::fromLatin1(m.typeName()) + ' ' + s;
    return s;
}

QStringList ownMethods(const QMetaObject* mo, QMetaMethod::MethodType type, bool withReturn) {
    QStringList out;
    // Starting at methodOffset() leaves out what base classes declare.
    for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (m.methodType() == type && m.access() == QMetaMethod::Public)
            out << signature(m, withReturn);
    }
    return out;
}

} // namespace meta
