#ifndef HOST_CALL_WATCH_H
#define HOST_CALL_WATCH_H

// What the screens write and call on the controller, seen from the host
// without touching the plug-in: QML writes a property and calls a method
// through QMetaObject::metacall(), which hands the call to an object's dynamic
// meta-object when it has one (the hook QML's own objects use). The watch is
// that meta-object: a copy of the controller's own that tells every property
// write and method call, then passes it on unchanged.
//
// What does not come this way is not seen: reads (QML reads through the
// class's static accessors), and the host's own QMetaProperty::write and
// QMetaMethod::invoke (the `set` and `call` commands count themselves).
// The controller keeps its class name, properties, methods and signals, but
// qobject_cast<> to its own class no longer finds it while watched, so the
// watch is on only when coverage is recorded.

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>

namespace host {

class CallWatch {
public:
    enum Kind { PropertyWritten, MethodCalled };
    using Seen = std::function<void(Kind kind, const QString& name)>;

    // Watches controller until it is destroyed or the watch is; false (and
    // no watch) when the object has a dynamic meta-object already.
    bool watch(QObject* controller, Seen seen);
    ~CallWatch();

private:
    class MetaObject;
    QPointer<QObject> m_object; // which deletes m_meta when it goes
    MetaObject* m_meta = nullptr;
};

} // namespace host

#endif
