/*
 * Measures time on either the real or the virtual clock, chosen in start() and kept until the next
 * start() or invalidate(), so switching the clock later does not mix two clocks in one
 * measurement.
 */
#include "elapsed_clock.h"

#include <atomic>

namespace host {

namespace {
std::atomic<const VirtualClock*> g_virtual{nullptr};
}

void ElapsedClock::useVirtualClock(const VirtualClock* clock) {
    // Pairs with the acquire in virtualClock(): a thread that sees the pointer also sees the clock
    // object as it was built before this store.
    g_virtual.store(clock, std::memory_order_release);
}

const VirtualClock* ElapsedClock::virtualClock() {
    return g_virtual.load(std::memory_order_acquire);
}

void ElapsedClock::start() {
    m_virtual = virtualClock();
    if (m_virtual != nullptr)
        m_virtualStart = m_virtual->now();
    else
        m_real.start();
}

void ElapsedClock::invalidate() {
    m_virtual = nullptr;
    // With m_virtual null isValid() asks the real timer, so that one has to be invalidated as
    // well.
    m_virtualStart = -1;
    m_real.invalidate();
}

bool ElapsedClock::isValid() const {
    return m_virtual != nullptr ? m_virtualStart >= 0 : m_real.isValid();
}

qint64 ElapsedClock::elapsed() const {
    return m_virtual != nullptr ? m_virtual->now() - m_virtualStart : m_real.elapsed();
}

} // namespace host
