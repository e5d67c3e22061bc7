/*
 * Keeps timers in two maps, one from id to the timer's data and one ordered by deadline and then
 * by a rising sequence number, so timers due together come out in the order armed. Each entry
 * holds its key into the ordered map, so both must change together. A caller fixes a pass number
 * and calls takeDue() until it returns false; each firing arms the timer again under a newer
 * number, which leaves it for the next pass. No clock is read here: the time comes in as an
 * argument.
 */
#include "timer_queue.h"

namespace host {

// Reuses a map node, the one handed in or the one kept from the last remove(), and allocates only
// when there is neither.
void TimerQueue::arm(Entry& e, int64_t deadline, Order::node_type node) {
    e.timer.deadline = deadline;
    e.key = Key(deadline, m_seq++);
    if (node.empty())
        node = std::move(m_spareOrder);
    if (node.empty()) {
        m_order.emplace(e.key, e.timer.id);
        return;
    }
    node.key() = e.key;
    node.mapped() = e.timer.id;
    m_order.insert(std::move(node));
}

void TimerQueue::add(int id, int64_t interval, int type, const void* object, int64_t now) {
    remove(id); // ids are unique; a stale one must not leave an order entry behind
    ById::iterator it;
    if (!m_spareId.empty()) {
        m_spareId.key() = id;
        // A reused node still holds the old timer; without this reset its firedAt could make a new
        // zero timer look already spent.
        m_spareId.mapped() = Entry();
        it = m_byId.insert(std::move(m_spareId)).position;
    } else {
        it = m_byId.emplace(id, Entry()).first;
    }
    Entry& e = it->second;
    e.timer.id = id;
    e.timer.interval = interval < 0 ? 0 : interval;
    e.timer.type = type;
    e.timer.object = object;
    arm(e, now + e.timer.interval, Order::node_type());
}

bool TimerQueue::remove(int id) {
    const auto it = m_byId.find(id);
    if (it == m_byId.end())
        return false;
    m_spareOrder = m_order.extract(it->second.key);
    m_spareId = m_byId.extract(it);
    return true;
}

bool TimerQueue::removeAll(const void* object) {
    bool any = false;
    for (auto it = m_byId.begin(); it != m_byId.end();) {
        if (it->second.timer.object == object) {
            // The ordered entry goes first, as its key is stored in the entry erased next.
            m_order.erase(it->second.key);
            it = m_byId.erase(it);
            any = true;
        } else {
            ++it;
        }
    }
    return any;
}

std::vector<TimerQueue::Timer> TimerQueue::timersOf(const void* object) const {
    // In arming order, so that what a caller lists does not depend on hashing.
    std::vector<Timer> out;
    for (const auto& entry : m_order) {
        const Timer& t = m_byId.at(entry.second).timer;
        if (t.object == object)
            out.push_back(t);
    }
    return out;
}

int64_t TimerQueue::remaining(int id, int64_t now) const {
    const auto it = m_byId.find(id);
    if (it == m_byId.end())
        return -1;
    const int64_t left = it->second.timer.deadline - now;
    return left > 0 ? left : 0;
}

bool TimerQueue::nextDeadline(int64_t now, int64_t* at) const {
    for (const auto& entry : m_order) {
        const Timer& t = m_byId.at(entry.second).timer;
        // A zero timer that has fired at this moment would give now as the deadline for ever, and
        // the clock could not move on.
        if (t.interval == 0 && t.firedAt == now)
            continue;
        *at = t.deadline;
        return true;
    }
    return false;
}

bool TimerQueue::hasSpentZeroTimers(int64_t now) const {
    for (const auto& entry : m_order) {
        // Entries are sorted by deadline, so nothing after this one is due either.
        if (entry.first.first > now)
            break;
        const Timer& t = m_byId.at(entry.second).timer;
        if (t.interval == 0 && t.firedAt == now)
            return true;
    }
    return false;
}

bool TimerQueue::takeDue(int64_t now, uint64_t pass, int* id, const void** object, bool* counts) {
    for (auto it = m_order.begin(); it != m_order.end() && it->first.first <= now; ++it) {
        // Skips instead of stopping: deadline sorts before sequence number, so an older timer may
        // still follow.
        if (it->first.second >= pass)
            continue; // armed during this pass: its turn is the next one
        Entry& e = m_byId.at(it->second);
        Order::node_type node = m_order.extract(it);
        *id = e.timer.id;
        *object = e.timer.object;
        *counts = !(e.timer.interval == 0 && e.timer.firedAt == now);
        // Set only after counts has compared the previous value.
        e.timer.firedAt = now;
        // Late only if the clock was moved past it: then one interval from now.
        int64_t next = e.timer.deadline + e.timer.interval;
        // Deadline 500, interval 500, now 1800: 1000 is already past, so the next is 2300 and the
        // missed firings are not made up. At now 1000 the next is 1000 and stays due.
        if (next < now)
            next = now + e.timer.interval;
        arm(e, next, std::move(node));
        return true;
    }
    return false;
}

} // namespace host
