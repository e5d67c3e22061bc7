#ifndef HOST_TIME_VIRTUAL_CLOCK_H
#define HOST_TIME_VIRTUAL_CLOCK_H

// The host's clock under virtual time: milliseconds since the session began.
// Only the owning thread's event dispatcher moves it, and only forwards; any
// thread may read it (the vehicle's threads stamp what they see with it).

#include <atomic>
#include <cstdint>

namespace host {

class VirtualClock {
public:
    int64_t now() const { return m_now.load(std::memory_order_acquire); }
    // A time before now leaves the clock where it is.
    void advanceTo(int64_t ms) {
        if (ms > now())
            m_now.store(ms, std::memory_order_release);
    }

private:
    std::atomic<int64_t> m_now{0};
};

} // namespace host

#endif
