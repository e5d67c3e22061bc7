/*
 * Subscribes to a sender's own signals at run time and stores each emission as an entry, with no
 * moc-generated slots. The constructor gives every accepted signal an invented slot number; Qt
 * passes it to qt_metacall, which finds the signal again and copies its name, typed arguments and
 * thread. The query methods then format or count those entries.
 */
#include "signal_recorder.h"

#include <QMetaMethod>

SignalRecorder::SignalRecorder(QObject* sender) : m_sender(sender) {
    const QMetaObject* mo = sender->metaObject();
    for (int i = 0; i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (m.methodType() != QMetaMethod::Signal)
            continue;
        if (m.attributes() & QMetaMethod::Cloned) // default-argument twin of another signal
            continue;
        if (i < QObject::staticMetaObject.methodCount()) // destroyed(), objectNameChanged()
            continue;
        const int slot = QObject::staticMetaObject.methodCount() + m_signalIndex.size();
        m_signalIndex.append(i);
        // Direct delivery runs qt_metacall on the emitting thread, so the stored thread is the
        // emitter's.
        QMetaObject::connect(sender, i, this, slot, Qt::DirectConnection);
    }
}

int SignalRecorder::qt_metacall(QMetaObject::Call call, int id, void** args) {
    // The base call subtracts QObject's own method count, so the first connected signal arrives as
    // id 0.
    id = QObject::qt_metacall(call, id, args);
    if (id < 0 || call != QMetaObject::InvokeMetaMethod)
        return id;
    if (id < m_signalIndex.size()) {
        const QMetaMethod m = m_sender->metaObject()->method(m_signalIndex[id]);
        Entry e;
        e.name = QString::fromLatin1(m.name());
        // args[0] is reserved for a return value, so parameter p is at args[p + 1].
        for (int p = 0; p < m.parameterCount(); ++p)
            e.args << QVariant(m.parameterType(p), args[p + 1]);
        e.thread = QThread::currentThread();
        m_entries.append(e);
        if (onSignal)
            onSignal(e);
    }
    return -1;
}

QStringList SignalRecorder::calls() const {
    QStringList out;
    for (const Entry& e : m_entries) {
        if (e.args.isEmpty()) {
            out << e.name;
            continue;
        }
        QStringList a;
        for (const QVariant& v : e.args)
            a << v.toString();
        out << e.name + "(" + a.join(",") + ")";
    }
    return out;
}

QStringList SignalRecorder::names() const {
    QStringList out;
    for (const Entry& e : m_entries)
        out << e.name;
    return out;
}

int SignalRecorder::count(const QString& name) const {
    int n = 0;
    for (const Entry& e : m_entries)
        n += e.name == name ? 1 : 0;
    return n;
}
