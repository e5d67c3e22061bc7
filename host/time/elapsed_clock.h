#ifndef HOST_TIME_ELAPSED_CLOCK_H
#define HOST_TIME_ELAPSED_CLOCK_H

// A stopwatch on the host's clock: the real monotonic clock, as QElapsedTimer
// keeps it, or the virtual clock once the host runs on one. Whatever in the
// host measures time (scenario times, deadlines, ramps, traces, reports) uses
// it, so that all of it follows the same clock, whichever that is.

#include <QElapsedTimer>

#include "virtual_clock.h"

namespace host {

class ElapsedClock {
public:
    // From now on every stopwatch started reads this clock (nullptr: the real
    // one). Set once, before the first stopwatch starts.
    static void useVirtualClock(const VirtualClock* clock);
    static const VirtualClock* virtualClock();

    void start();
    void invalidate();
    bool isValid() const;
    // Milliseconds since start(); undefined before.
    qint64 elapsed() const;

private:
    QElapsedTimer m_real;
    const VirtualClock* m_virtual = nullptr;
    int64_t m_virtualStart = -1;
};

} // namespace host

#endif
