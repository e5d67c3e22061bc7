/*
 * Ties clock, dispatcher and animation driver together: the constructor wires up the first two,
 * start() and finish() bracket the driver's life, and requests pass straight to the dispatcher.
 */
#include "virtual_time.h"

#include <QCoreApplication>

#include "elapsed_clock.h"

namespace host {

VirtualTime::VirtualTime(bool autoAdvance, std::function<void()> barrier)
    : m_autoAdvance(autoAdvance), m_dispatcher(new VirtualEventDispatcher(&m_clock)) {
    m_dispatcher->setAutoAdvance(autoAdvance);
    // m_beforePass is read afresh on each pass, so setBeforePass() takes effect at any time;
    // barrier is called without a check and must hold a callable.
    m_dispatcher->setBarrier([this, barrier = std::move(barrier)] {
        barrier();
        if (m_beforePass)
            m_beforePass();
    });
    QCoreApplication::setEventDispatcher(m_dispatcher);
    ElapsedClock::useVirtualClock(&m_clock);
}

// The release() below is unique_ptr's: without an application a remaining driver is let go
// undestroyed.
VirtualTime::~VirtualTime() {
    // The application has deleted the dispatcher by now; the driver must not
    // outlive the application's animation timer, so it goes in finish().
    if (m_driver != nullptr && QCoreApplication::instance() != nullptr)
        finish();
    (void)m_driver.release();
    ElapsedClock::useVirtualClock(nullptr);
}

void VirtualTime::start() {
    if (m_driver != nullptr)
        return;
    m_driver.reset(new VirtualAnimationDriver(&m_clock));
    m_driver->run();
}

void VirtualTime::finish() {
    if (m_driver == nullptr)
        return;
    // The driver's destructor calls release() again, which then finds m_installed false and
    // returns.
    m_driver->release();
    m_driver.reset();
}

void VirtualTime::setAutoAdvance(bool on) {
    m_autoAdvance = on;
    m_dispatcher->setAutoAdvance(on);
}

int VirtualTime::advance(int64_t ms, std::function<void()> done) {
    return m_dispatcher->advance(ms, std::move(done));
}

void VirtualTime::cancel(int request) {
    m_dispatcher->cancel(request);
}

} // namespace host
