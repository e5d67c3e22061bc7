#ifndef DELIVERY_QUEUE_H
#define DELIVERY_QUEUE_H

// The states that notifications of one kind carry from a service thread to the
// owning thread, oldest first. Each entry stands for one posted delivery. Below
// the bound every notification gets an entry of its own, so each is delivered
// with its own state; at the bound the owning thread is stalled, and a further
// notification only replaces the newest entry, so the kind catches up with the
// last state without taking more room. Not locked: the owner guards it.

#include <array>
#include <cstddef>

namespace delivery {

// Deliveries one kind may have waiting. The fastest stream, PDC frames, comes
// at some tens per second per side, and a running owning thread takes each in
// microseconds; 256 is more than two seconds of that stream, so only a stalled
// owning thread reaches it, while the room stays small (a few KiB per kind).
constexpr std::size_t kBound = 256;

template <typename T, std::size_t Bound = kBound> class Queue {
    static_assert(Bound > 0, "a kind needs room for one delivery");

public:
    // True when the state took a new entry (the caller posts a delivery for
    // it); false when it replaced the newest one because the queue is full.
    bool push(const T& state) {
        if (m_size == Bound) {
            m_entries[(m_head + m_size - 1) % Bound] = state;
            return false;
        }
        m_entries[(m_head + m_size) % Bound] = state;
        ++m_size;
        return true;
    }

    // Takes the oldest state; false when nothing is waiting.
    bool pop(T& state) {
        if (m_size == 0)
            return false;
        state = m_entries[m_head];
        m_head = (m_head + 1) % Bound;
        --m_size;
        return true;
    }

    std::size_t size() const { return m_size; }
    static constexpr std::size_t bound() { return Bound; }

private:
    std::array<T, Bound> m_entries{};
    std::size_t m_head = 0;
    std::size_t m_size = 0;
};

} // namespace delivery

#endif
