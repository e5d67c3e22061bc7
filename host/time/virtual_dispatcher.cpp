#include "virtual_dispatcher.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QtCore/private/qeventdispatcher_unix_p.h>
#include <qpa/qwindowsysteminterface.h>

#include <algorithm>
#include <limits>

namespace host {

VirtualEventDispatcher::VirtualEventDispatcher(VirtualClock* clock, QObject* parent)
    : QAbstractEventDispatcher(parent), m_clock(clock), m_inner(new QEventDispatcherUNIX(this)) {
    connect(m_inner, &QAbstractEventDispatcher::aboutToBlock, this,
            &QAbstractEventDispatcher::aboutToBlock, Qt::DirectConnection);
    connect(m_inner, &QAbstractEventDispatcher::awake, this, &QAbstractEventDispatcher::awake,
            Qt::DirectConnection);
}

VirtualEventDispatcher::~VirtualEventDispatcher() = default;

int VirtualEventDispatcher::advance(int64_t ms, std::function<void()> done) {
    Request r{m_clock->now() + std::max<int64_t>(ms, 0), ++m_lastRequest, std::move(done)};
    // Answered in the order their targets are reached.
    const auto at = std::upper_bound(
        m_requests.begin(), m_requests.end(), r.target,
        [](int64_t target, const Request& other) { return target < other.target; });
    m_requests.insert(at, std::move(r));
    wakeUp();
    return m_lastRequest;
}

void VirtualEventDispatcher::cancel(int request) {
    m_requests.erase(std::remove_if(m_requests.begin(), m_requests.end(),
                                    [request](const Request& r) { return r.id == request; }),
                     m_requests.end());
}

bool VirtualEventDispatcher::fireDue() {
    bool did = false;
    const int64_t now = m_clock->now();
    const uint64_t pass = m_timers.pass();
    int id = 0;
    const void* object = nullptr;
    bool counts = false;
    // Looked up afresh each time: a handler may stop or start any timer.
    while (m_timers.takeDue(now, pass, &id, &object, &counts)) {
        did = did || counts;
        QTimerEvent event(id);
        // The queue keeps the timer's object as Qt hands it over: const.
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-const-cast)
        QCoreApplication::sendEvent(static_cast<QObject*>(const_cast<void*>(object)), &event);
    }
    return did;
}

bool VirtualEventDispatcher::pass(QEventLoop::ProcessEventsFlags flags) {
    // Qt's dispatcher counts a wake-up as an event, so any event posted since
    // its last look makes this true; false means the thread had nothing to do.
    bool did = m_inner->processEvents(flags & ~QEventLoop::WaitForMoreEvents);
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
        did = QWindowSystemInterface::sendWindowSystemEvents(flags) || did;
    return did;
}

bool VirtualEventDispatcher::completeRequest() {
    if (m_requests.empty() || m_requests.front().target > m_clock->now())
        return false;
    const std::function<void()> done = std::move(m_requests.front().done);
    m_requests.pop_front();
    if (done)
        done();
    return true;
}

bool VirtualEventDispatcher::processEvents(QEventLoop::ProcessEventsFlags flags) {
    if (m_barrier)
        m_barrier();
    if (m_beforePass)
        m_beforePass();
    m_interrupted = false;
    const bool timers = !(flags & QEventLoop::X11ExcludeTimers);
    bool did = timers && fireDue();
    did = pass(flags) || did;
    // A loop told to end in this pass (a posted quit) ends now, not after the
    // clock has moved on to the next deadline.
    if (did || m_interrupted || !(flags & QEventLoop::WaitForMoreEvents))
        return did || m_interrupted;
    // Nothing left at this moment: answer who waited for it, or let time pass.
    if (completeRequest())
        return true;
    const int64_t now = m_clock->now();
    int64_t next = 0;
    const bool hasNext = timers && m_timers.nextDeadline(now, &next);
    if (hasNext && next <= now) {
        fireDue(); // armed during the last pass and due at once
        return true;
    }
    // The next stop: the next deadline when free-running, and never beyond
    // the nearest moment someone asked to be told about.
    int64_t to = std::numeric_limits<int64_t>::max();
    if (hasNext && (m_autoAdvance || !m_requests.empty()))
        to = next;
    if (!m_requests.empty())
        to = std::min(to, m_requests.front().target);
    if (to != std::numeric_limits<int64_t>::max()) {
        m_clock->advanceTo(to);
        fireDue();
        return true;
    }
    if (timers && m_timers.hasSpentZeroTimers(now))
        return false; // they fire again on the next pass, as Qt's would
    // Only the outside world can bring work now: sockets or a wake-up.
    return m_inner->processEvents(flags);
}

bool VirtualEventDispatcher::hasPendingEvents() {
    return m_inner->hasPendingEvents() || QWindowSystemInterface::windowSystemEventsQueued() > 0;
}

void VirtualEventDispatcher::registerSocketNotifier(QSocketNotifier* notifier) {
    m_inner->registerSocketNotifier(notifier);
}

void VirtualEventDispatcher::unregisterSocketNotifier(QSocketNotifier* notifier) {
    m_inner->unregisterSocketNotifier(notifier);
}

void VirtualEventDispatcher::registerTimer(int timerId, int interval, Qt::TimerType timerType,
                                           QObject* object) {
    m_timers.add(timerId, interval, timerType, object, m_clock->now());
}

bool VirtualEventDispatcher::unregisterTimer(int timerId) {
    return m_timers.remove(timerId);
}

bool VirtualEventDispatcher::unregisterTimers(QObject* object) {
    return m_timers.removeAll(object);
}

QList<QAbstractEventDispatcher::TimerInfo>
VirtualEventDispatcher::registeredTimers(QObject* object) const {
    QList<TimerInfo> out;
    for (const TimerQueue::Timer& t : m_timers.timersOf(object))
        out.append(TimerInfo(t.id, static_cast<int>(t.interval), Qt::TimerType(t.type)));
    return out;
}

int VirtualEventDispatcher::remainingTime(int timerId) {
    return static_cast<int>(std::min<int64_t>(m_timers.remaining(timerId, m_clock->now()),
                                              std::numeric_limits<int>::max()));
}

void VirtualEventDispatcher::wakeUp() {
    m_inner->wakeUp();
}

void VirtualEventDispatcher::interrupt() {
    m_interrupted = true;
    m_inner->interrupt();
}

void VirtualEventDispatcher::flush() {
    m_inner->flush();
}

void VirtualEventDispatcher::startingUp() {
    m_inner->startingUp();
}

void VirtualEventDispatcher::closingDown() {
    m_inner->closingDown();
}

} // namespace host
