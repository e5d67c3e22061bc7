#ifndef HOST_EVENT_LOG_H
#define HOST_EVENT_LOG_H

// What the plug-in did that expectations look back on: every signal of the
// controller, every error line and every command frame, numbered in one sequence so that "since
// the previous expect" is one number.

#include <QStringList>
#include <QVector>

#include <memory>
#include <mutex>

#include "base/signal_tap.h"

namespace host {

struct LoggedSignal {
    quint64 seq = 0;
    QString name;     // "pdcchange"
    QStringList args; // as text: "1", "true"
};

struct LoggedFrame {
    quint64 seq = 0;
    unsigned opcode = 0; // of a command the plug-in sent
};

struct LoggedError {
    quint64 seq = 0;
    QString text; // the formatted line, without its tags and line end
};

class EventLog : public SignalTap::Listener {
public:
    // At least this many of each kind are kept, and at most twice as many.
    static constexpr int kKeep = 20000;

    EventLog() = default;
    ~EventLog() override;

    // Records every signal the tap hands over from now on.
    void listen(SignalTap* tap);
    // The same through a tap of its own on controller.
    void watch(QObject* controller);
    bool hasSignal(const QString& name) const;
    // Any thread.
    void addError(const QString& text);
    void addFrame(unsigned opcode);

    quint64 now() const;
    QVector<LoggedSignal> signalsSince(quint64 seq) const;
    QVector<LoggedError> errorsSince(quint64 seq) const;
    QVector<LoggedFrame> framesSince(quint64 seq) const;

    void signalArrived(int kind, void** args) override;

private:
    std::unique_ptr<SignalTap> m_ownTap;
    const SignalTap* m_tap = nullptr;
    QStringList m_names;
    mutable std::mutex m_mutex;
    quint64 m_seq = 0;
    QVector<LoggedSignal> m_signals;
    QVector<LoggedError> m_errors;
    QVector<LoggedFrame> m_frames;
};

} // namespace host

#endif
