/*
 * Keeps separate logs of signals, errors and frames that draw their numbers from one counter under
 * one mutex. A reader takes now() as a mark and later passes it to a Since() call, which copies
 * out the entries numbered above it. Signals arrive through a tap that listen() or watch()
 * connects; errors and frames are added by direct calls.
 */
#include "commands/event_log.h"

#include <QVariant>

namespace host {

namespace {
// Drops the oldest in one go once twice kKeep have gathered: a shift of the
// whole log on every signal would cost a long session more than the signal.
template <class T> void trim(QVector<T>& log) {
    // At 40000 entries the first 20000 go, so the next 19999 appends remove nothing.
    if (log.size() >= 2 * EventLog::kKeep)
        log.remove(0, log.size() - EventLog::kKeep);
}
} // namespace

EventLog::~EventLog() = default;

void EventLog::listen(SignalTap* tap) {
    // Set before the tap can call back, because signalArrived() looks the kind up through it.
    m_tap = tap;
    for (const SignalTap::Kind& k : tap->kinds())
        m_names << k.name;
    tap->addListener(this);
}

void EventLog::watch(QObject* controller) {
    m_ownTap = std::make_unique<SignalTap>(controller);
    listen(m_ownTap.get());
}

bool EventLog::hasSignal(const QString& name) const {
    return m_names.contains(name);
}

void EventLog::signalArrived(int kind, void** args) {
    const SignalTap::Kind& k = m_tap->kinds()[static_cast<size_t>(kind)];
    LoggedSignal s;
    s.name = k.name;
    // Qt's argument array starts with the slot for the return value, so parameter p is at args[p +
    // 1].
    for (int p = 0; p < k.types.size(); ++p)
        s.args << QVariant(k.types[p], args[p + 1]).toString();
    std::lock_guard<std::mutex> lock(m_mutex);
    // Numbering and appending under one lock keeps each log ascending by seq, which since() relies
    // on.
    s.seq = ++m_seq;
    m_signals.append(s);
    trim(m_signals);
}

void EventLog::addError(const QString& text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_errors.append({++m_seq, text});
    trim(m_errors);
}

void EventLog::addFrame(unsigned opcode) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_frames.append({++m_seq, opcode});
    trim(m_frames);
}

quint64 EventLog::now() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_seq;
}

namespace {
template <class T> QVector<T> since(const QVector<T>& all, quint64 seq) {
    // With entries 3, 5 and 9, a seq of 5 yields only 9: the mark itself is excluded.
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

QVector<LoggedFrame> EventLog::framesSince(quint64 seq) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return since(m_frames, seq);
}

} // namespace host
