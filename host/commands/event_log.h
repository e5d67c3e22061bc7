#ifndef HOST_EVENT_LOG_H
#define HOST_EVENT_LOG_H

// What the plug-in did that expectations look back on: every signal of the
// controller and every error line, numbered in one sequence so that "since
// the previous expect" is one number.

#include <QObject>
#include <QStringList>
#include <QVector>

#include <mutex>

namespace host {

struct LoggedSignal {
    quint64 seq = 0;
    QString name;     // "pdcchange"
    QStringList args; // as text: "1", "true"
};

struct LoggedError {
    quint64 seq = 0;
    QString text; // the formatted line, without its tags and line end
};

class EventLog : public QObject {
public:
    // At least this many of each kind are kept, and at most twice as many.
    static constexpr int kKeep = 20000;

    EventLog() = default;

    // Records every signal of controller from now on (direct connections).
    void watch(QObject* controller);
    bool hasSignal(const QString& name) const;
    // Any thread.
    void addError(const QString& text);

    quint64 now() const;
    QVector<LoggedSignal> signalsSince(quint64 seq) const;
    QVector<LoggedError> errorsSince(quint64 seq) const;

    int qt_metacall(QMetaObject::Call call, int id, void** args) override;

private:
    QObject* m_controller = nullptr;
    QVector<int> m_signalIndex; // our slot number -> controller method index
    QStringList m_names;
    mutable std::mutex m_mutex;
    quint64 m_seq = 0;
    QVector<LoggedSignal> m_signals;
    QVector<LoggedError> m_errors;
};

} // namespace host

#endif
