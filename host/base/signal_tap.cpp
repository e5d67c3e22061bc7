#include "base/signal_tap.h"

#include <QMetaMethod>

namespace host {

SignalTap::Listener::~Listener() = default;

SignalTap::SignalTap(QObject* source) : m_source(source) {
    const QMetaObject* mo = source->metaObject();
    const int base = QObject::staticMetaObject.methodCount();
    for (int i = base; i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        // A signal with default arguments has clones; one connection covers them.
        if (m.methodType() != QMetaMethod::Signal || (m.attributes() & QMetaMethod::Cloned))
            continue;
        Kind k;
        k.name = QString::fromLatin1(m.name());
        for (int p = 0; p < m.parameterCount(); ++p)
            k.types << m.parameterType(p);
        k.own = i >= mo->methodOffset();
        // As QSignalSpy does: a connection to a method index beyond QObject's
        // own arrives in qt_metacall with that index.
        if (QMetaObject::connect(source, i, this, base + static_cast<int>(m_kinds.size()),
                                 Qt::DirectConnection))
            m_kinds.push_back(k);
    }
}

void SignalTap::replay(const QVector<CapturedSignal>& earlier) {
    for (const CapturedSignal& s : earlier) {
        for (size_t k = 0; k < m_kinds.size(); ++k) {
            const Kind& kind = m_kinds[k];
            if (kind.name != s.name || kind.types.size() != s.args.size())
                continue;
            // The slot-style argument array: args[1] the first argument.
            QVariantList values = s.args;
            QVector<void*> args(values.size() + 1, nullptr);
            for (int i = 0; i < values.size(); ++i)
                args[i + 1] = values[i].data();
            for (Listener* l : m_listeners)
                l->signalArrived(static_cast<int>(k), args.data());
            break;
        }
    }
}

int SignalTap::qt_metacall(QMetaObject::Call call, int id, void** args) {
    id = QObject::qt_metacall(call, id, args);
    if (id < 0)
        return id;
    if (call == QMetaObject::InvokeMetaMethod && id < static_cast<int>(m_kinds.size()))
        for (Listener* l : m_listeners)
            l->signalArrived(id, args);
    return -1;
}

} // namespace host
