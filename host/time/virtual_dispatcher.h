#ifndef HOST_TIME_VIRTUAL_DISPATCHER_H
#define HOST_TIME_VIRTUAL_DISPATCHER_H

// The event dispatcher of a thread that runs on a virtual clock. It keeps the
// thread's Qt timers itself and fires each at its virtual deadline; posted
// events, socket notifiers and wake-ups go to Qt's own dispatcher for Unix,
// and, in a GUI application, the window system's events are delivered after
// each pass as Qt's platform dispatchers deliver them.
//
// The clock moves only when the thread has nothing left to do at the current
// moment: no event, no due timer, and nothing in flight on the threads that
// the barrier waits for. Free-running (autoAdvance) it then jumps to the next
// deadline; otherwise it moves only as far as advance() asks.
//
// Install it before the application object exists:
//   QCoreApplication::setEventDispatcher(new VirtualEventDispatcher(&clock));

#include <QAbstractEventDispatcher>

#include <deque>
#include <functional>

#include "timer_queue.h"
#include "virtual_clock.h"

namespace host {

class VirtualEventDispatcher : public QAbstractEventDispatcher {
    Q_OBJECT
public:
    explicit VirtualEventDispatcher(VirtualClock* clock, QObject* parent = nullptr);
    ~VirtualEventDispatcher() override;

    // Runs before every pass; returns once the threads whose work the thread
    // is waiting on are idle (what they post then lands in this pass).
    void setBarrier(std::function<void()> barrier) { m_barrier = std::move(barrier); }
    void setAutoAdvance(bool on) { m_autoAdvance = on; }
    // Runs before every pass after the barrier: the animation driver starts
    // its frames again there when an animation has started (nullptr for none).
    void setBeforePass(std::function<void()> work) { m_beforePass = std::move(work); }
    // Moves the clock ms on, firing every timer due on the way in order; done
    // runs once the clock is there and nothing is left to do. advance(0, ...)
    // only settles what is due now. Returns the request's id for cancel().
    int advance(int64_t ms, std::function<void()> done);
    // Drops a request not answered yet: the clock stops short of its target
    // unless another request takes it there.
    void cancel(int request);
    VirtualClock* clock() const { return m_clock; }

    bool processEvents(QEventLoop::ProcessEventsFlags flags) override;
    bool hasPendingEvents() override;
    void registerSocketNotifier(QSocketNotifier* notifier) override;
    void unregisterSocketNotifier(QSocketNotifier* notifier) override;
    void registerTimer(int timerId, int interval, Qt::TimerType timerType,
                       QObject* object) override;
    bool unregisterTimer(int timerId) override;
    bool unregisterTimers(QObject* object) override;
    QList<TimerInfo> registeredTimers(QObject* object) const override;
    int remainingTime(int timerId) override;
    void wakeUp() override;
    void interrupt() override;
    void flush() override;
    void startingUp() override;
    void closingDown() override;

private:
    struct Request {
        int64_t target;
        int id;
        std::function<void()> done;
    };
    bool fireDue();
    bool pass(QEventLoop::ProcessEventsFlags flags);
    bool completeRequest();

    VirtualClock* m_clock;
    QAbstractEventDispatcher* m_inner; // Qt's own, a child: it moves with this one
    TimerQueue m_timers;
    std::function<void()> m_barrier;
    std::function<void()> m_beforePass;
    bool m_autoAdvance = false;
    bool m_interrupted = false;     // a loop was told to end during this pass
    std::deque<Request> m_requests; // in target order
    int m_lastRequest = 0;
};

} // namespace host

#endif
