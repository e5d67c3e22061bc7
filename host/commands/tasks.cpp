/*
 * Runs work that finishes later, on a timer or on the virtual clock, and reports the result
 * through a callback. A task polls, steps or waits and then calls settle, which stops the timer,
 * schedules deletion and passes the result on; cancel does the same without reporting.
 */
#include "commands/tasks.h"

namespace host {

void Task::cancel() {
    m_timer.stop();
    m_done = nullptr;
    deleteLater();
}

void Task::settle(bool ok, const QString& message) {
    m_timer.stop();
    deleteLater();
    // Cleared before the call, so that a cancel or another settle from inside the callback cannot
    // run it twice.
    const Done done = std::move(m_done);
    m_done = nullptr;
    if (done)
        done(ok, message);
}

ExpectWaiter::ExpectWaiter(QObject* parent, Check check, qint64 withinMs, Done done, int pollMs,
                           bool holdsAtDeadline)
    : Task(parent, std::move(done)), m_check(std::move(check)), m_withinMs(withinMs),
      m_holdsAtDeadline(holdsAtDeadline) {
    m_clock.start();
    timer().setInterval(pollMs);
    connect(&timer(), &QTimer::timeout, this, [this] { poll(); });
    timer().start();
}

void ExpectWaiter::poll() {
    QString got;
    bool settled = false;
    const bool holds = m_check(&got, &settled);
    // settled lets the check end the wait before the deadline; without holds that is a failure,
    // even when m_holdsAtDeadline is set.
    if (!holds && !settled && m_clock.elapsed() < m_withinMs)
        return;
    settle(holds || (m_holdsAtDeadline && !settled), got);
}

RampRunner::RampRunner(QObject* parent, std::shared_ptr<const Ramp> ramp, Step run, Done done)
    : Task(parent, std::move(done)), m_ramp(std::move(ramp)), m_run(std::move(run)) {
    m_clock.start();
    timer().setSingleShot(true);
    timer().setTimerType(Qt::PreciseTimer);
    connect(&timer(), &QTimer::timeout, this, [this] { next(); });
    next();
}

void RampRunner::next() {
    const Ramp& r = *m_ramp;
    // A late timer catches up by running every step that is due. A failed step does not stop the
    // ramp; the first error is kept for the end.
    while (m_next <= r.count && r.atMs(m_next) <= m_clock.elapsed()) {
        Command step;
        QString error;
        if ((!r.step(m_next++, &step, &error) || !m_run(step, &error)) && m_error.isEmpty())
            m_error = error;
    }
    if (m_next <= r.count) {
        timer().start(static_cast<int>(qMax<qint64>(0, r.atMs(m_next) - m_clock.elapsed())));
        return;
    }
    settle(m_error.isEmpty(), m_error);
}

ClockWaiter::ClockWaiter(QObject* parent, VirtualTime* time, qint64 ms, Done done)
    : Task(parent, std::move(done)), m_time(time) {
    m_request = m_time->advance(ms, [this] {
        m_request = 0;
        settle(true, QString());
    });
}

ClockWaiter::~ClockWaiter() {
    // Withdraws a request still pending, whose callback would otherwise use the destroyed object.
    if (m_request != 0)
        m_time->cancel(m_request);
}

void driveClock(Task* task, VirtualTime* time, qint64 ms) {
    const int request = time->advance(ms, nullptr);
    // The request ends with the task, whether it settled or was cancelled, so time must outlive
    // the task.
    QObject::connect(task, &QObject::destroyed, [time, request] { time->cancel(request); });
}

} // namespace host
