#ifndef ACCTRL_CAPTURE_CAPTURE_H
#define ACCTRL_CAPTURE_CAPTURE_H

// The capture's shared state: whether it records, the clock, and the hand-over
// of records from the thread that made them to the writer thread. What a
// service thread calls here neither allocates nor locks nor does I/O.

#include <atomic>
#include <cstdint>
#include <ctime>

#include "ring.h"

#if defined(__GNUC__)
#define CAPTURE_EXPORT __attribute__((visibility("default")))
#else
#define CAPTURE_EXPORT
#endif

namespace capture {

extern std::atomic<bool> g_recording;

inline bool recording() {
    return g_recording.load(std::memory_order_relaxed);
}

inline uint64_t now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

// Hands the record to this thread's ring; dropped and counted when the ring is
// full or no ring is left for the thread.
void put(const Record& r);

} // namespace capture

#endif
