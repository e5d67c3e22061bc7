#ifndef META_DUMP_H
#define META_DUMP_H

// A class's meta-object as lines of text, one per item that hosts and QML
// reach by name at run time: the base classes, class infos, enumerators,
// properties (type and flags), signals, slots, invokable methods and
// constructors (return and parameter types, parameter names, access,
// attributes, revision). The committed baseline of a release is such a text.

#include <QMetaObject>
#include <QStringList>

namespace interface {

QStringList dumpMetaObject(const QMetaObject* mo);

// What of the baseline the current dump no longer holds, as messages
// ("removed: ..." or "changed: ... -> ..."); empty when every baseline line
// is there unchanged. Items only in the current dump are additions, which
// keep the interface; their lines go to *added when given.
QStringList compareDumps(const QStringList& baseline, const QStringList& current,
                         QStringList* added = nullptr);

} // namespace interface

#endif
