#ifndef HOST_TASKS_H
#define HOST_TASKS_H

// Commands that take time: an expectation waiting for its condition and a
// ramp stepping a vehicle value. Both run on the event loop and delete
// themselves when settled; cancel() ends one without calling its completion.

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

#include "commands/commands.h"
#include "elapsed_clock.h"
#include "virtual_time.h"

namespace host {

using Done = std::function<void(bool ok, const QString& message)>;

class Task : public QObject {
public:
    explicit Task(QObject* parent, Done done) : QObject(parent), m_done(std::move(done)) {}
    void cancel();

protected:
    // Calls the completion once; the task is gone after the event loop's turn.
    void settle(bool ok, const QString& message);
    QTimer& timer() { return m_timer; }

private:
    QTimer m_timer;
    Done m_done;
};

class ExpectWaiter : public Task {
public:
    // check: true when the condition holds; otherwise *got and *settled.
    using Check = std::function<bool(QString* got, bool* settled)>;
    // How often the condition is looked at while waiting.
    static constexpr int kPollMs = 10;

    // holdsAtDeadline: the condition holds when withinMs pass without it
    // settling (an absence over a window).
    ExpectWaiter(QObject* parent, Check check, qint64 withinMs, Done done, int pollMs = kPollMs,
                 bool holdsAtDeadline = false);

private:
    void poll();

    Check m_check;
    qint64 m_withinMs;
    bool m_holdsAtDeadline;
    ElapsedClock m_clock;
};

class RampRunner : public Task {
public:
    using Step = std::function<bool(const Command& step, QString* error)>;

    RampRunner(QObject* parent, std::shared_ptr<const Ramp> ramp, Step run, Done done);

private:
    void next();

    std::shared_ptr<const Ramp> m_ramp;
    Step m_run;
    qint64 m_next = 0; // the next step
    QString m_error;
    ElapsedClock m_clock;
};

// advance and settle: waits until the virtual clock has reached its target
// and nothing is left to do there.
class ClockWaiter : public Task {
public:
    ClockWaiter(QObject* parent, VirtualTime* time, qint64 ms, Done done);
    ~ClockWaiter() override;

private:
    VirtualTime* m_time;
    int m_request = 0; // 0 once answered
};

// Moves the virtual clock as far as a task needs, and no further once it has
// settled: what an expectation or a ramp given over the control socket waits
// for when only the clients move the clock.
void driveClock(Task* task, VirtualTime* time, qint64 ms);

} // namespace host

#endif
