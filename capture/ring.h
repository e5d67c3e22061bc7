#ifndef ACCTRL_CAPTURE_RING_H
#define ACCTRL_CAPTURE_RING_H

// One record of the capture and the ring that carries records from the thread
// that made them to the writer. A ring has one producer (its thread) and one
// consumer (the writer): the producer never waits, a full ring drops the record
// and counts it.

#include <atomic>
#include <cstdint>
#include <cstring>

#include "opcodes.h"

namespace capture {

enum class What : uint8_t {
    Attach,       // code: service; ret; v[0]: handle non-null
    Register,     // code: service; v[0]: common-settings id; ret
    NotifyCore,   // code: opcode; v[0] source, v[1] flags; a: payload
    NotifyVideo,  // code: kind; v[0]: status
    NotifyCommon, // code: id; v[0]: state
    ReadCore,     // code: opcode; v[0] channel, v[1] length byte; ret; a request, b reply
    ReadReverse,  // ret; v[0]: status
    ReadConn,     // ret; v[0..4]: the record
    ReadBswSys,   // ret; v[0]
    Command,      // code: opcode; v[0]: channel; ret; a: payload
    HmiStatus,    // v[0]: status; ret
    PdcState,     // v[0]: state; ret
    AboxInit,     // ret; v[0..9]: the record
    AboxSet,      // ret; v[0..9]: the record
};

enum Service : uint16_t { kCore = 0, kVideo = 1, kCommon = 2 };

// Byte count of an area whose size the interface does not give.
constexpr uint8_t kUnknownSize = 0xFF;

struct Record {
    uint64_t ns = 0; // CLOCK_MONOTONIC
    What what = What::Attach;
    uint8_t sizeA = 0;
    uint8_t sizeB = 0;
    uint16_t code = 0;
    int32_t ret = 0;
    int32_t v[10] = {};
    // Only the first sizeA and sizeB bytes are ever read: not cleared, as a
    // record is made on the service's thread for every notification.
    uint8_t a[kMaxBytes];
    uint8_t b[kMaxBytes];
};

// Single producer, single consumer, capacity a power of two.
class Ring {
public:
    // slots: room for capacity records, owned by the caller.
    void init(Record* slots, uint32_t capacity) {
        m_slots = slots;
        m_mask = capacity - 1;
    }

    // Producer side; false (and counted) when the ring is full.
    bool push(const Record& r) {
        const uint32_t head = m_head.load(std::memory_order_relaxed);
        if (head - m_tail.load(std::memory_order_acquire) > m_mask) {
            m_dropped.fetch_add(1, std::memory_order_relaxed);
            return false;
        }
        m_slots[head & m_mask] = r;
        m_head.store(head + 1, std::memory_order_release);
        return true;
    }

    // Consumer side: hands each waiting record to take, oldest first.
    template <typename F> uint32_t drain(F&& take) {
        uint32_t tail = m_tail.load(std::memory_order_relaxed);
        const uint32_t head = m_head.load(std::memory_order_acquire);
        const uint32_t n = head - tail;
        for (; tail != head; ++tail)
            take(m_slots[tail & m_mask]);
        m_tail.store(tail, std::memory_order_release);
        return n;
    }

    // Records dropped since the last call (consumer side).
    uint64_t takeDropped() { return m_dropped.exchange(0, std::memory_order_relaxed); }
    void countDropped() { m_dropped.fetch_add(1, std::memory_order_relaxed); }

private:
    Record* m_slots = nullptr;
    uint32_t m_mask = 0;
    alignas(64) std::atomic<uint32_t> m_head{0};
    alignas(64) std::atomic<uint32_t> m_tail{0};
    alignas(64) std::atomic<uint64_t> m_dropped{0};
};

} // namespace capture

#endif
