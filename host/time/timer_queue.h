#ifndef HOST_TIME_TIMER_QUEUE_H
#define HOST_TIME_TIMER_QUEUE_H

// The timers of one thread on a virtual clock. A timer armed at t with interval
// i is due at t + i, t + 2i, ...: exactly, whatever its coarseness, since no
// real clock jitters here. Timers due at the same moment fire in the order they
// were (re-)armed, as Qt's own list orders them. Kept free of Qt so that tests
// and the dispatcher share one plain piece of logic.

#include <cstddef>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

namespace host {

class TimerQueue {
public:
    struct Timer {
        int id = 0;
        int64_t interval = 0;
        int type = 0; // Qt::TimerType, kept for the timer's owner
        const void* object = nullptr;
        int64_t deadline = 0;
        int64_t firedAt = -1; // the last moment it fired, -1 never
    };

    // Arms timer id (a new id) at time now.
    void add(int id, int64_t interval, int type, const void* object, int64_t now);
    bool remove(int id);
    // Removes every timer of object; false when it had none.
    bool removeAll(const void* object);
    std::vector<Timer> timersOf(const void* object) const;
    // Milliseconds until timer id is due (0 when due), -1 for an unknown id.
    int64_t remaining(int id, int64_t now) const;
    bool empty() const { return m_byId.empty(); }
    size_t size() const { return m_byId.size(); }

    // The earliest moment the clock may jump to: the next deadline, passing
    // over zero-interval timers that have already fired at now (they would
    // otherwise hold the clock for ever). False when no timer is armed.
    bool nextDeadline(int64_t now, int64_t* at) const;
    // True when a zero-interval timer is due again at now after firing at now.
    bool hasSpentZeroTimers(int64_t now) const;

    // One pass fires each timer due at its start once: pass() marks the start,
    // takeDue() hands out the next timer armed before it that is due at now and
    // re-arms it one interval on. *counts is false for a zero-interval timer
    // firing again at the same moment: that alone is not work that holds time.
    uint64_t pass() const { return m_seq; }
    bool takeDue(int64_t now, uint64_t pass, int* id, const void** object, bool* counts);

private:
    using Key = std::pair<int64_t, uint64_t>; // deadline, arming order
    struct Entry {
        Timer timer;
        Key key;
    };
    using Order = std::map<Key, int>;
    using ById = std::unordered_map<int, Entry>;
    // Puts e in the order at deadline, in the node given or a spare one.
    void arm(Entry& e, int64_t deadline, Order::node_type node);

    Order m_order;
    ById m_byId;
    uint64_t m_seq = 0;
    // A timer restarted is stopped and armed again: the nodes of the last one
    // stopped are kept for it, so that a restart allocates nothing.
    Order::node_type m_spareOrder;
    ById::node_type m_spareId;
};

} // namespace host

#endif
