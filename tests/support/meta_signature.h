#ifndef META_SIGNATURE_H
#define META_SIGNATURE_H

// A controller's QML interface as text: methods as "name(type name,...)" (with
// the return type in front for invokable methods), so that tests compare it with
// tables and documents line by line.

#include <QMetaMethod>
#include <QStringList>

namespace meta {

QString signature(const QMetaMethod& method, bool withReturn);

// The public methods of one kind that the class itself declares, in declaration
// order; a default argument gives a second, shorter entry after its original.
QStringList ownMethods(const QMetaObject* mo, QMetaMethod::MethodType type, bool withReturn);

} // namespace meta

#endif
