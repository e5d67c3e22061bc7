#include "session/call_watch.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QtCore/private/qobject_p.h>

#include "commands/meta_call.h"

namespace host {

class CallWatch::MetaObject : public QAbstractDynamicMetaObject {
public:
    MetaObject(const QMetaObject& original, Seen seen) : m_seen(std::move(seen)) {
        // The same class: its names, indices and static calls, seen through this.
        d = original.d;
    }
    void stop() { m_seen = nullptr; }

    int metaCall(QObject* object, QMetaObject::Call call, int id, void** argv) override {
        if (m_seen && !HostCall::active())
            tell(call, id);
        return object->qt_metacall(call, id, argv);
    }

private:
    // The controller's own properties and methods; QObject's and signals are
    // no part of its interface.
    void tell(QMetaObject::Call call, int id) {
        if (call == QMetaObject::WriteProperty && id >= propertyOffset())
            m_seen(PropertyWritten, QString::fromLatin1(property(id).name()));
        else if (call == QMetaObject::InvokeMetaMethod && id >= methodOffset() &&
                 method(id).methodType() != QMetaMethod::Signal)
            m_seen(MethodCalled, QString::fromLatin1(method(id).name()));
    }

    Seen m_seen;
};

bool CallWatch::watch(QObject* controller, Seen seen) {
    QObjectPrivate* d = QObjectPrivate::get(controller);
    if (d->metaObject != nullptr)
        return false;
    m_meta = new MetaObject(*controller->metaObject(), std::move(seen));
    m_object = controller;
    // The object owns it from now on and deletes it when it goes.
    d->metaObject = m_meta;
    return true;
}

CallWatch::~CallWatch() {
    // The controller may outlive the watch (a singleton of the plug-in): it
    // keeps the meta-object, which tells nobody any more.
    if (m_object != nullptr)
        m_meta->stop();
}

} // namespace host
