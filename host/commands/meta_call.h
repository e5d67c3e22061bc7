#ifndef HOST_META_CALL_H
#define HOST_META_CALL_H

// The controller reached directly through its meta-object, as QML reaches it:
// slots and invokables called with typed arguments, writable properties
// written, and the text form "name(arg, ...)" of a call with arguments.
// Resolving checks names, argument counts and every argument's type and range
// against the running controller before anything is called.

#include <QMetaMethod>
#include <QMetaProperty>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace host {

struct MetaCall {
    QMetaMethod method;
    QVariantList args; // one per parameter, of the parameter's type
};

// A slot or invokable of the controller's own interface named `name` taking
// words.size() arguments, each word converted to its parameter's type (int,
// bool, double, QString). False with the reason when there is none.
bool resolveCall(const QMetaObject& controller, const QString& name, const QStringList& words,
                 MetaCall* out, QString* error);
// Calls it on the owning thread; *result holds the return value (invalid for void).
bool invokeCall(QObject* controller, const MetaCall& call, QVariant* result, QString* error);

// A writable property and the word converted to its type.
bool resolveWrite(const QMetaObject& controller, const QString& name, const QString& word,
                  QMetaProperty* property, QVariant* value, QString* error);

// "getX(1, two)" into "getX" and {"1", "two"}; "getX()" has no arguments.
// False when text is not of that form (no parenthesis: not a call).
bool splitCallText(const QString& text, QString* name, QStringList* args);

// Held while the host itself writes or calls the controller (`set`, `call`,
// expectations), so that a watch on the controller's meta-calls can tell these
// from the screens' own.
class HostCall {
public:
    HostCall();
    ~HostCall();
    HostCall(const HostCall&) = delete;
    HostCall& operator=(const HostCall&) = delete;
    // Whether the host is calling on this thread now.
    static bool active();
};

// One word as a value of type; false with the reason.
bool convertWord(const QString& word, int type, QVariant* out, QString* error);

} // namespace host

#endif
