#ifndef HOST_TIME_VIRTUAL_TIME_H
#define HOST_TIME_VIRTUAL_TIME_H

// Virtual time for a whole program: the clock, the dispatcher of the calling
// (main) thread, the animation driver, and every ElapsedClock reading the
// virtual clock. Made before the application object, which then takes the
// dispatcher; start() once the application exists, finish() before it goes.

#include <functional>
#include <memory>

#include "virtual_animation_driver.h"
#include "virtual_clock.h"
#include "virtual_dispatcher.h"

namespace host {

class VirtualTime {
public:
    // barrier: returns once the threads whose work holds the clock are idle.
    // autoAdvance: the clock jumps on whenever nothing is left to do; without
    // it the clock moves only by advance().
    VirtualTime(bool autoAdvance, std::function<void()> barrier);
    ~VirtualTime();
    VirtualTime(const VirtualTime&) = delete;
    VirtualTime& operator=(const VirtualTime&) = delete;

    void start();
    void finish();
    int64_t now() const { return m_clock.now(); }
    bool autoAdvance() const { return m_autoAdvance; }
    // From now on the clock jumps by itself (true), or moves only by advance().
    void setAutoAdvance(bool on);
    // Work that runs before each turn of the loop, after the barrier: what a
    // periodic timer would do on the real clock, without ticking through
    // virtual time (nullptr for none).
    void setBeforePass(std::function<void()> work) { m_beforePass = std::move(work); }
    // See VirtualEventDispatcher::advance and cancel.
    int advance(int64_t ms, std::function<void()> done);
    void cancel(int request);

private:
    VirtualClock m_clock;
    bool m_autoAdvance;
    std::function<void()> m_beforePass;
    VirtualEventDispatcher* m_dispatcher; // the application's once it exists
    std::unique_ptr<VirtualAnimationDriver> m_driver;
};

} // namespace host

#endif
