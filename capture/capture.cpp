// The capture's state and its writer thread. Records travel from the thread
// that made them through a ring of that thread's own to the writer, which
// formats them and appends whole lines to the file. Nothing here waits on a
// thread that makes records: a full ring drops, a failed write stops the
// capture with one log line, and the HMI goes on.

#include "capture.h"
#include "journal.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace capture {

std::atomic<bool> g_recording{false};

namespace {

constexpr int kRings = 8;
constexpr uint32_t kDefaultRing = 1024;          // records per thread
constexpr uint64_t kDefaultMax = 256ull << 20;   // bytes of the file
constexpr long kDefaultIntervalMs = 50;          // between two drains
constexpr uint64_t kSyncEveryNs = 1000000000ull; // data to the disk once a second

enum RingState : int { kFree = 0, kOwned = 1, kRetired = 2 };

struct Slot {
    Ring ring;
    std::atomic<int> state{kFree};
    bool used = false; // writer side: has ever carried records
};

struct State {
    Slot slots[kRings];
    std::atomic<uint64_t> noRing{0}; // records of threads that found no ring
    std::string path;
    uint64_t startNs = 0;
    uint64_t maxBytes = kDefaultMax;
    uint64_t written = 0;
    long intervalMs = kDefaultIntervalMs;
    pthread_t writer{};
    pthread_mutex_t stopLock = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t stopCond{};
    pthread_key_t key{};
    int fd = -1;
    bool done = false; // the capture ended: file closed, or it could not be made
    bool writerRunning = false;
    bool stop = false;
};

State* g_state = nullptr;

__thread Slot* t_slot __attribute__((tls_model("initial-exec"))) = nullptr;
__thread bool t_noSlot __attribute__((tls_model("initial-exec"))) = false;

// One line on stderr, the HMI's log; the capture's only output besides its file.
// NOLINTNEXTLINE(cert-dcl50-cpp): printf-style, checked by the format attribute
__attribute__((format(printf, 1, 2))) void logLine(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line - 1, format, args);
    va_end(args);
    if (n <= 0)
        return;
    size_t len = std::min(static_cast<size_t>(n), sizeof line - 2);
    line[len++] = '\n';
    ssize_t ignored = write(STDERR_FILENO, line, len);
    (void)ignored;
}

uint64_t envNumber(const char* name, uint64_t fallback, uint64_t low, uint64_t high) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0')
        return fallback;
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0' || v < low || v > high) {
        logLine("acctrl-capture: %s=%s is not a number from %llu to %llu; using %llu", name, text,
                static_cast<unsigned long long>(low), static_cast<unsigned long long>(high),
                static_cast<unsigned long long>(fallback));
        return fallback;
    }
    return v;
}

void releaseSlot(void* p) {
    static_cast<Slot*>(p)->state.store(kRetired, std::memory_order_release);
}

// Writes all of data; false with errno set when the file takes no more.
bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

class Writer {
public:
    explicit Writer(State& s) : m_s(s) { m_batch.reserve(4096); }

    void run() {
        while (!m_s.done && !waitForStop()) {
            drain();
        }
        drain();
        finish(nullptr);
    }

    // Ends the capture: the reason as the file's last line (when it still
    // takes one), the data on the disk, the file closed.
    void finish(const char* why) {
        g_recording.store(false, std::memory_order_relaxed);
        m_s.done = true;
        if (m_s.fd < 0)
            return;
        if (why != nullptr) {
            char line[160];
            const int n = std::snprintf(line, sizeof line, "# stopped: %s\n", why);
            if (n > 0)
                writeAll(m_s.fd, line, static_cast<size_t>(n));
        }
        if (fdatasync(m_s.fd) != 0 && errno != EINVAL && errno != EROFS)
            logLine("acctrl-capture: cannot sync %s: %s", m_s.path.c_str(), std::strerror(errno));
        if (close(m_s.fd) != 0)
            logLine("acctrl-capture: cannot close %s: %s", m_s.path.c_str(), std::strerror(errno));
        m_s.fd = -1;
    }

private:
    // Sleeps one interval; true once the capture is to end. Only the writer
    // and the library's end take this lock, never a thread that records.
    bool waitForStop() {
        timespec until{};
        clock_gettime(CLOCK_MONOTONIC, &until);
        until.tv_sec += m_s.intervalMs / 1000;
        until.tv_nsec += (m_s.intervalMs % 1000) * 1000000L;
        if (until.tv_nsec >= 1000000000L) {
            until.tv_sec += 1;
            until.tv_nsec -= 1000000000L;
        }
        pthread_mutex_lock(&m_s.stopLock);
        while (!m_s.stop && pthread_cond_timedwait(&m_s.stopCond, &m_s.stopLock, &until) == 0) {
        }
        const bool ending = m_s.stop;
        pthread_mutex_unlock(&m_s.stopLock);
        return ending;
    }

    // The file is made when the first records are due, so that a process that
    // only passes the variable on (a launcher that execs the HMI) makes none.
    bool open() {
        m_s.fd =
            ::open(m_s.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        const size_t header = std::strlen(kJournalHeader);
        if (m_s.fd >= 0 && writeAll(m_s.fd, kJournalHeader, header)) {
            m_s.written = header;
            return true;
        }
        logLine("acctrl-capture: cannot write %s: %s; capturing stopped, the HMI runs on",
                m_s.path.c_str(), std::strerror(errno));
        if (m_s.fd >= 0)
            close(m_s.fd);
        m_s.fd = -1;
        finish(nullptr);
        return false;
    }

    void drain() {
        if (m_s.done)
            return;
        m_batch.clear();
        uint64_t dropped = m_s.noRing.exchange(0, std::memory_order_relaxed);
        for (Slot& slot : m_s.slots) {
            const int state = slot.state.load(std::memory_order_acquire);
            if (state == kFree && !slot.used)
                continue;
            slot.used = true;
            slot.ring.drain([this](const Record& r) { m_batch.push_back(r); });
            dropped += slot.ring.takeDropped();
            // A thread that ended gives its ring back once it is empty: it
            // pushed its last record before it said so.
            if (state == kRetired) {
                slot.ring.drain([this](const Record& r) { m_batch.push_back(r); });
                slot.state.store(kFree, std::memory_order_release);
            }
        }
        // Rings are drained one after the other: the time puts them in order.
        std::stable_sort(m_batch.begin(), m_batch.end(),
                         [](const Record& a, const Record& b) { return a.ns < b.ns; });
        m_text.clear();
        char line[kMaxLine];
        for (const Record& r : m_batch) {
            const size_t n = formatRecord(r, m_s.startNs, line, sizeof line);
            m_text.append(line, n);
        }
        if (dropped > 0) {
            const size_t n = formatDropped(now(), m_s.startNs, dropped, line, sizeof line);
            m_text.append(line, n);
        }
        if (m_text.empty())
            return;
        if (m_s.fd < 0 && !open())
            return;
        if (m_s.written + m_text.size() > m_s.maxBytes) {
            // Whole lines up to the cap, then the reason.
            size_t keep = 0;
            while (keep < m_text.size()) {
                const size_t end = m_text.find('\n', keep);
                if (m_s.written + end + 1 > m_s.maxBytes)
                    break;
                keep = end + 1;
            }
            m_text.resize(keep);
            if (!append())
                return;
            char why[96];
            (void)std::snprintf(why, sizeof why, "the size cap of %llu bytes is reached",
                                static_cast<unsigned long long>(m_s.maxBytes));
            logLine("acctrl-capture: %s: %s; capturing stopped, the HMI runs on", m_s.path.c_str(),
                    why);
            finish(why);
            return;
        }
        if (!append())
            return;
        const uint64_t t = now();
        if (t - m_lastSync >= kSyncEveryNs) {
            m_lastSync = t;
            // A sync that fails here shows again as the write or close that fails.
            (void)fdatasync(m_s.fd);
        }
    }

    bool append() {
        if (m_text.empty())
            return true;
        if (writeAll(m_s.fd, m_text.data(), m_text.size())) {
            m_s.written += m_text.size();
            return true;
        }
        const int why = errno;
        g_recording.store(false, std::memory_order_relaxed);
        m_s.done = true;
        // A part of the lines may have gone in: the file ends with a whole line.
        const bool cut = ftruncate(m_s.fd, static_cast<off_t>(m_s.written)) == 0;
        (void)cut; // nothing more to do about a file that takes nothing
        logLine("acctrl-capture: cannot write %s: %s; capturing stopped, the HMI runs on",
                m_s.path.c_str(), std::strerror(why));
        close(m_s.fd);
        m_s.fd = -1;
        return false;
    }

    State& m_s;
    std::vector<Record> m_batch;
    std::string m_text;
    uint64_t m_lastSync = 0;
};

void* writerMain(void* arg) {
    Writer(*static_cast<State*>(arg)).run();
    return nullptr;
}

__attribute__((constructor)) void start() {
    const char* path = std::getenv("ACCTRL_CAPTURE");
    if (path == nullptr || *path == '\0')
        return;
    std::unique_ptr<State> s(new (std::nothrow) State);
    if (!s)
        return;
    s->path = path;
    s->startNs = now();
    s->maxBytes = envNumber("ACCTRL_CAPTURE_MAX", kDefaultMax, 4096, UINT64_MAX);
    s->intervalMs =
        static_cast<long>(envNumber("ACCTRL_CAPTURE_INTERVAL_MS", kDefaultIntervalMs, 1, 3600000));
    const uint64_t ring = envNumber("ACCTRL_CAPTURE_RING", kDefaultRing, 2, 1u << 20);
    uint32_t capacity = 2;
    while (capacity < ring)
        capacity <<= 1;
    // A new file only, never through a link: the capture never overwrites.
    // It is made by the writer, when the first records are due.
    std::unique_ptr<Record[]> records(new (std::nothrow)
                                          Record[static_cast<size_t>(capacity) * kRings]);
    if (!records || pthread_key_create(&s->key, releaseSlot) != 0) {
        logLine("acctrl-capture: no memory for the rings of %s; capturing is off, the HMI runs on",
                path);
        return;
    }
    for (int i = 0; i < kRings; ++i)
        s->slots[i].ring.init(records.get() + static_cast<size_t>(i) * capacity, capacity);
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    pthread_cond_init(&s->stopCond, &attr);
    pthread_condattr_destroy(&attr);
    if (pthread_create(&s->writer, nullptr, writerMain, s.get()) != 0) {
        logLine("acctrl-capture: cannot start the writer thread; capturing is off");
        return;
    }
    s->writerRunning = true;
    // Never freed: a service thread may still record after the writer ended.
    records.release();
    g_state = s.release();
    g_recording.store(true, std::memory_order_relaxed);
}

__attribute__((destructor)) void stop() {
    State* s = g_state;
    if (s == nullptr || !s->writerRunning)
        return;
    pthread_mutex_lock(&s->stopLock);
    s->stop = true;
    pthread_cond_signal(&s->stopCond);
    pthread_mutex_unlock(&s->stopLock);
    pthread_join(s->writer, nullptr);
    s->writerRunning = false;
}

Slot* claimSlot(State& s) {
    for (Slot& slot : s.slots) {
        int expected = kFree;
        if (slot.state.compare_exchange_strong(expected, kOwned, std::memory_order_acq_rel)) {
            // The key's room is the thread's own static block: no allocation.
            pthread_setspecific(s.key, &slot);
            return &slot;
        }
    }
    return nullptr;
}

} // namespace

void put(const Record& r) {
    State* s = g_state;
    if (s == nullptr || !recording())
        return;
    if (t_slot == nullptr) {
        if (!t_noSlot)
            t_slot = claimSlot(*s);
        if (t_slot == nullptr) {
            t_noSlot = true;
            s->noRing.fetch_add(1, std::memory_order_relaxed);
            return;
        }
    }
    t_slot->ring.push(r);
}

} // namespace capture
