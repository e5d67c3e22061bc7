#include "commands/event_log.h"

#include <QMetaMethod>
#include <QVariant>

namespace host {

namespace {
// Drops the oldest in one go once twice kKeep have gathered: a shift of the
// whole log on every signal would cost a long session more than the signal.
template <class T> void trim(QVector<T>& log) {
    if (log.size() >= 2 * EventLog::kKeep)
        log.remove(0, log.size() - EventLog::kKeep);
}
} // namespace

void EventLog::watch(QObject* controller) {
    m_controller = controller;
    const QMetaObject* mo = controller->metaObject();
    for (int i = QObject::staticMetaObject.methodCount(); i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        // A signal with a default argument also has a cloned twin; one is enough.
        if (m.methodType() != QMetaMethod::Signal || (m.attributes() & QMetaMethod::Cloned))
            continue;
        const int slot = QObject::staticMetaObject.methodCount() + m_signalIndex.size();
        m_signalIndex.append(i);
        m_names << QString::fromLatin1(m.name());
        QMetaObject::connect(controller, i, this, slot, Qt::DirectConnection);
    }
}

bool EventLog::hasSignal(const QString& name) const {
    return m_names.contains(name);
}

int EventLog::qt_metacall(QMetaObject::Call call, int id, void** args) {
    id = QObject::qt_metacall(call, id, args);
    if (id < 0 || call != QMetaObject::InvokeMetaMethod)
        return id;
    if (id < m_signalIndex.size()) {
        const QMetaMethod m = m_controller->metaObject()->method(m_signalIndex[id]);
        LoggedSignal s;
        s.name = m_names[id];
        for (int p = 0; p < m.parameterCount(); ++p)
            s.args << QVariant(m.parameterType(p), args[p + 1]).toString();
        std::lock_guard<std::mutex> lock(m_mutex);
        s.seq = ++m_seq;
        m_signals.append(s);
        trim(m_signals);
    }
    return -1;
}

void EventLog::addError(const QString& text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_errors.append({++m_seq, text});
    trim(m_errors);
}

quint64 EventLog::now() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_seq;
}

namespace {
template <class T> QVector<T> since(const QVector<T>& all, quint64 seq) {
    auto it = std::upper_bound(all.begin(), all.end(), seq,
                               [](quint64 s, const T& e) { return s < e.seq; });
    return QVector<T>(it, all.end());
}
} // namespace

QVector<LoggedSignal> EventLog::signalsSince(quint64 seq) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return since(m_signals, seq);
}

QVector<LoggedError> EventLog::errorsSince(quint64 seq) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return since(m_errors, seq);
}

} // namespace host
