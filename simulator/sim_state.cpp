#include "sim_internal.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>

namespace sim {

Responder::~Responder() = default;
// False means no answer: answerRead then returns with answered still false and result still -1.
bool Responder::read(uint16_t, std::vector<uint8_t>&, int&) {
    return false;
}
void Responder::command(uint16_t, const std::vector<uint8_t>&) {}
void Responder::pdcState(int) {}
void Responder::aboxStatus(const app_com_abox_setting_status_t&) {}
void Responder::hmiStatus(int) {}

namespace {

// One prepared answer. answerRead hands length on unchanged beside the bytes, and -1 is also what
// an unset ReadAnswer holds.
struct Reply {
    std::vector<uint8_t> bytes;
    int result = 0;
    int length = -1;
};

app_com_abox_setting_status_t builtInAboxDefaults() {
    // The service marks every word "no change"; a caller sets only what it means.
    app_com_abox_setting_status_t r;
    // The record is written as ten consecutive 32-bit words, so the struct must span at least 40
    // bytes. If its fields change, the loop count has to change with them.
    int32_t* words = reinterpret_cast<int32_t*>(&r);
    for (int i = 0; i < 10; ++i)
        words[i] = -1;
    return r;
}

// The members are read and written with mutex held. The switches that must be readable without it
// are the atomics below.
struct State {
    std::mutex mutex;
    // attach and up are indexed by the numeric value of Service, so its enumerators must stay
    // within 0 to 3.
    bool attach[4] = {true, true, true, true};
    bool up[4] = {true, true, true, true};
    // A standing reply answers its opcode again and again until it is replaced or cleared; a
    // one-shot reply is used up by one read.
    std::map<uint16_t, Reply> standing;
    std::map<uint16_t, std::deque<Reply>> oneShot;
    // The three shot queues hold pairs of value and call result, taken oldest first by takeShot.
    std::deque<std::pair<uint8_t, int>> reverseShots;
    std::deque<std::pair<app_com_bsw_pdc_conn_sts_t, int>> connShots;
    std::deque<std::pair<int32_t, int>> bswSysShots;
    int commandResult = 0;
    uint8_t reverse = 0;
    app_com_bsw_pdc_conn_sts_t conn{};
    int32_t bswSys = 0;
    app_com_abox_setting_status_t abox = builtInAboxDefaults();
    // Not owned; whoever sets it keeps it alive while reads can still reach it.
    Responder* responder = nullptr;
    std::vector<Record> records;

    // Registered callbacks belong to the code under test, and reset() leaves them in place.
    core_rpc_callback_t rpcCallback = nullptr;
    void* rpcUser = nullptr;
    app_v4l_callback_t videoCallback = nullptr;
    std::map<int, std::pair<app_common_callback_t, void*>> common;

    std::vector<LogLine> log;
    std::function<void(const LogLine&)> listener;
};

// The static is initialised once even when several threads get here first, so they share one
// State.
State& state() {
    static State* s = new State; // lives as long as the process; callbacks may come late
    return *s;
}

// These are atomics outside State so that debugWanted can decide without taking the mutex. A
// module of -1 matches every module, and a level mask of -1 has every bit set.
std::atomic<bool> g_capture{true};
std::atomic<bool> g_echo{false};
std::atomic<int> g_echoModule{-1};
std::atomic<int> g_echoLevels{-1};
// Mirrors whether State::listener is set; written under the state mutex together with it.
std::atomic<bool> g_hasListener{false};

// --- worker threads ---------------------------------------------------------------
// Jobs posted to any worker and not yet finished; counted before a job is queued
// and after it has run, so zero means every delivery has been made.
std::atomic<int> g_inFlight{0};

// One thread that runs its jobs in the order they were posted.
class Worker {
public:
    Worker() : m_thread([this] { run(); }) {}
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;
    // Jobs still queued are run before the join returns, because run() leaves its loop only with
    // an empty queue. It must not execute on the worker's own thread, since a thread cannot join
    // itself.
    ~Worker() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_cv.notify_all();
        m_thread.join();
    }
    void post(std::function<void()> job) {
        g_inFlight.fetch_add(1, std::memory_order_relaxed);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_jobs.push_back(std::move(job));
        }
        m_cv.notify_all();
    }
    // m_busy covers the time when a job has left the queue but is still running; an empty queue
    // alone would report idle too early. A job must not call this on its own worker, as it would
    // wait for itself to finish.
    void waitIdle() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_idle.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
    }
    std::thread::id id() const { return m_thread.get_id(); }

private:
    void run() {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            // A stop request with jobs left also wakes the thread, but the check below lets it
            // carry on until the queue is empty.
            m_cv.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
            if (m_jobs.empty() && m_stop)
                return;
            std::function<void()> job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_busy = true;
            // Unlocked while the job runs, so the job can post to this same worker and other
            // threads can queue more meanwhile.
            lock.unlock();
            job();
            // Released: whoever sees the count drop sees what the job did.
            g_inFlight.fetch_sub(1, std::memory_order_release);
            lock.lock();
            m_busy = false;
            if (m_jobs.empty())
                m_idle.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_jobs;
    bool m_busy = false;
    bool m_stop = false;
    // Declared last so that it is constructed last: the thread starts in the constructor and uses
    // the mutex, conditions and queue at once.
    std::thread m_thread;
};

std::mutex g_workersMutex;
std::map<int, std::unique_ptr<Worker>>& workers() {
    // Never freed, so process exit neither joins the threads nor destroys the map while a late
    // caller still uses it.
    static auto* w = new std::map<int, std::unique_ptr<Worker>>;
    return *w;
}

// Empties the registry under the lock and leaves destruction to the caller. Destroying the workers
// in here would join them with the lock held, and a remaining job that posts again would block on
// it.
std::map<int, std::unique_ptr<Worker>> takeWorkers() {
    std::map<int, std::unique_ptr<Worker>> taken;
    std::lock_guard<std::mutex> lock(g_workersMutex);
    taken.swap(workers());
    return taken;
}

// Starts the worker on first use. The reference stays good until stopWorkers takes the worker out
// of the map.
Worker& worker(int index) {
    std::lock_guard<std::mutex> lock(g_workersMutex);
    auto& slot = workers()[index];
    if (!slot)
        slot.reset(new Worker);
    return *slot;
}

// On the calling thread the job has finished when this returns. Otherwise it goes to worker 0,
// whose single thread keeps notifications in the order they were sent.
void deliver(Delivery delivery, std::function<void()> job) {
    if (delivery == Delivery::CallingThread)
        job();
    else
        worker(0).post(std::move(job));
}

} // namespace

size_t replySize(uint16_t opcode) {
    return codes::sizeAs(opcode, codes::Kind::Read);
}

size_t commandSize(uint16_t opcode) {
    return codes::sizeAs(opcode, codes::Kind::Command);
}

// Puts answers, queues, records and the log back to their starting values. Callbacks, the log
// listener, the echo settings and running workers are kept.
void reset() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (bool& a : s.attach)
        a = true;
    for (bool& u : s.up)
        u = true;
    s.standing.clear();
    s.oneShot.clear();
    s.reverseShots.clear();
    s.connShots.clear();
    s.bswSysShots.clear();
    s.commandResult = 0;
    s.reverse = 0;
    s.conn = app_com_bsw_pdc_conn_sts_t{};
    s.bswSys = 0;
    s.abox = builtInAboxDefaults();
    s.responder = nullptr;
    s.records.clear();
    s.log.clear();
    g_capture = true;
}

void setAttach(Service service, bool succeeds) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.attach[static_cast<int>(service)] = succeeds;
}

// Wider than setAttach: a service that is down refuses to attach and also has its notifications
// dropped when they come to be delivered.
void setServiceUp(Service service, bool up) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.up[static_cast<int>(service)] = up;
}

bool serviceUp(Service service) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.up[static_cast<int>(service)];
}

// Returns an empty string when the size is acceptable; exactly kMaxNotifyPayload bytes still pass.
std::string notifyPayloadError(size_t size) {
    if (size <= kMaxNotifyPayload)
        return std::string();
    return "a notification carries at most " + std::to_string(kMaxNotifyPayload) +
           " payload bytes, not " + std::to_string(size);
}

void setReply(uint16_t opcode, const std::vector<uint8_t>& bytes, int result, int length) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.standing[opcode] = Reply{bytes, result, length};
}

// Queued replies go before the standing one. With A and B pushed and C standing, four reads give
// A, B, C, C.
void pushReply(uint16_t opcode, const std::vector<uint8_t>& bytes, int result, int length) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.oneShot[opcode].push_back(Reply{bytes, result, length});
}

void pushReverseStatus(uint8_t status, int result) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.reverseShots.emplace_back(status, result);
}

void pushConnStates(const app_com_bsw_pdc_conn_sts_t& states, int result) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.connShots.emplace_back(states, result);
}

void pushBswSysInfo(int32_t value, int result) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.bswSysShots.emplace_back(value, result);
}

// Drops both kinds of reply, so the next read of the opcode falls through to the responder.
void clearReply(uint16_t opcode) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.standing.erase(opcode);
    s.oneShot.erase(opcode);
}

void setCommandResult(int result) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.commandResult = result;
}

void setReverseStatus(uint8_t status) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.reverse = status;
}

void setConnStates(const app_com_bsw_pdc_conn_sts_t& states) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.conn = states;
}

void setBswSysInfo(int32_t value) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.bswSys = value;
}

void setAboxDefaults(const app_com_abox_setting_status_t& record) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.abox = record;
}

app_com_abox_setting_status_t aboxDefaults() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.abox;
}

// A read that has already fetched the old pointer may still be calling it when this returns, so
// the old responder must outlive such a call.
void setResponder(Responder* responder) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.responder = responder;
}

std::vector<Record> records() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.records;
}

std::vector<Record> records(const std::string& function) {
    std::vector<Record> out;
    // records() returns a copy, so moving elements out of it leaves the stored list intact.
    for (Record& r : records())
        if (r.function == function)
            out.push_back(std::move(r));
    return out;
}

void clearRecords() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.records.clear();
}

// An opcode of 0 stands for none and is left out; others are appended in decimal, so opcode 0x0102
// ends the entry with ":258".
std::vector<std::string> callTrail() {
    std::vector<std::string> out;
    for (const Record& r : records()) {
        if (r.opcode != 0)
            out.push_back(r.function + ":" + std::to_string(r.opcode));
        else
            out.push_back(r.function);
    }
    return out;
}

bool hasCoreRpcCallback() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.rpcCallback != nullptr;
}

bool hasVideoCallback() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.videoCallback != nullptr;
}

bool hasCommonCallback(int id) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.common.count(id) != 0;
}

void notifyCoreRpc(uint16_t opcode, const std::vector<uint8_t>& payload, Delivery delivery,
                   uint8_t source, uint8_t flags) {
    // The job holds its own copy of the payload and looks the callback up when it runs, not when
    // it is posted. A service taken down in between therefore stays silent.
    deliver(delivery, [=] {
        core_rpc_callback_t cb = nullptr;
        void* user = nullptr;
        {
            State& s = state();
            std::lock_guard<std::mutex> lock(s.mutex);
            if (s.up[static_cast<int>(Service::CoreRpc)]) {
                cb = s.rpcCallback;
                user = s.rpcUser;
            }
        }
        if (cb == nullptr)
            return;
        // The callback receives no length, so it gets at least kNotifyBufferSize bytes with zeros
        // behind the payload. The buffer lasts just for the call.
        std::vector<uint8_t> buffer(std::max(payload.size(), kNotifyBufferSize), 0);
        std::copy(payload.begin(), payload.end(), buffer.begin());
        cb(source, flags, opcode, buffer.data(), user);
    });
}

void notifyVideo(uint16_t kind, uint8_t status, Delivery delivery) {
    deliver(delivery, [=] {
        app_v4l_callback_t cb = nullptr;
        {
            State& s = state();
            std::lock_guard<std::mutex> lock(s.mutex);
            if (s.up[static_cast<int>(Service::Video)])
                cb = s.videoCallback;
        }
        if (cb != nullptr)
            cb(kind, status, nullptr);
    });
}

void notifyCommon(int id, int stateValue, Delivery delivery) {
    deliver(delivery, [=] {
        app_common_callback_t cb = nullptr;
        void* user = nullptr;
        {
            State& s = state();
            std::lock_guard<std::mutex> lock(s.mutex);
            auto it = s.common.find(id);
            if (it != s.common.end() && s.up[static_cast<int>(Service::Common)]) {
                cb = it->second.first;
                user = it->second.second;
            }
        }
        if (cb == nullptr)
            return;
        // Every state type of the service is an int-sized enumeration; the
        // callback is called with the exact type of its id.
        switch (id) {
        case APP_COMM_ID_CLAMP_POWER:
            // Calling through a function type other than the one the callback was defined with is
            // undefined, so an id with another state type needs its own case here.
            reinterpret_cast<void (*)(app_com_clamp_power_sts_t, void*)>(cb)(
                static_cast<app_com_clamp_power_sts_t>(stateValue), user);
            break;
        default:
            reinterpret_cast<void (*)(app_com_conn_sts_t, void*)>(cb)(
                static_cast<app_com_conn_sts_t>(stateValue), user);
            break;
        }
    });
}

// Jobs under one index run in order; jobs under different indexes may overlap.
void post(int index, std::function<void()> job) {
    worker(index).post(std::move(job));
}

void waitIdle() {
    // The pointers are collected first so that the registry lock is not held while waiting, when a
    // running job may need it to post. stopWorkers must not run at the same time, since these
    // pointers own nothing.
    std::vector<Worker*> all;
    {
        std::lock_guard<std::mutex> lock(g_workersMutex);
        std::transform(workers().begin(), workers().end(), std::back_inserter(all),
                       [](const auto& w) { return w.second.get(); });
    }
    for (Worker* w : all)
        w->waitIdle();
}

bool idle() {
    // Acquire pairs with the release in Worker::run: a caller that reads zero also sees what the
    // finished jobs wrote.
    return g_inFlight.load(std::memory_order_acquire) == 0;
}

std::thread::id workerThreadId(int index) {
    return worker(index).id();
}

// Must not be called from a worker's job, which would make that worker join itself. A later post
// starts a fresh worker.
void stopWorkers() {
    // The workers' destructors run their remaining jobs and join, outside the lock.
    takeWorkers().clear();
}

std::vector<LogLine> logLines() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.log;
}

std::vector<std::string> errorLines() {
    std::vector<std::string> out;
    for (const LogLine& l : logLines())
        if (l.error)
            out.push_back(l.text);
    return out;
}

// Level 0 selects every level; another value must match exactly and is not a mask, unlike in
// setEcho.
std::vector<std::string> debugLines(int module, int level) {
    std::vector<std::string> out;
    for (const LogLine& l : logLines())
        if (!l.error && l.module == module && (level == 0 || l.level == level))
            out.push_back(l.text);
    return out;
}

void clearLog() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.log.clear();
}

// Governs debug lines only; emitLine stores error lines either way.
void setDebugCapture(bool on) {
    g_capture = on;
}

void setEcho(bool on, int module, int levelMask) {
    g_echoModule = module;
    g_echoLevels = levelMask;
    g_echo = on;
}

// An empty function removes the listener and clears the flag with it.
void setLogListener(std::function<void(const LogLine&)> listener) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.listener = std::move(listener);
    g_hasListener = static_cast<bool>(s.listener);
}

namespace detail {

bool attachSucceeds(Service service) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.attach[static_cast<int>(service)] && s.up[static_cast<int>(service)];
}

void record(Service service, const char* function, unsigned opcode, const uint8_t* bytes,
            size_t size, int value) {
    Record r;
    r.service = service;
    r.function = function;
    r.opcode = opcode;
    // Copied before the lock is taken, so the caller's buffer may go away after the call and the
    // lock covers just the append.
    if (bytes != nullptr)
        r.bytes.assign(bytes, bytes + size);
    r.value = value;
    r.thread = std::this_thread::get_id();
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.records.push_back(std::move(r));
}

ReadAnswer answerRead(uint16_t opcode) {
    ReadAnswer a;
    Responder* fallback = nullptr;
    {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        auto shot = s.oneShot.find(opcode);
        // Points either at the local copy or into the standing map, so it is used only while the
        // lock is held.
        const Reply* r = nullptr;
        Reply taken;
        // A queue emptied by earlier reads stays in the map, hence the second test.
        if (shot != s.oneShot.end() && !shot->second.empty()) {
            taken = shot->second.front();
            shot->second.pop_front();
            r = &taken;
        } else {
            auto it = s.standing.find(opcode);
            if (it != s.standing.end())
                r = &it->second;
        }
        if (r != nullptr) {
            a.answered = true;
            a.bytes = r->bytes;
            a.result = r->result;
            a.length = r->length;
            return a;
        }
        fallback = s.responder;
    }
    // Called unlocked because a responder may take locks of its own and call back into the
    // simulator. It supplies no length, so length stays -1.
    if (fallback != nullptr) {
        int result = 0;
        if (fallback->read(opcode, a.bytes, result)) {
            a.answered = true;
            a.result = result;
        }
    }
    return a;
}

int commandResult() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.commandResult;
}

Responder* responder() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.responder;
}

void setCoreRpcCallback(core_rpc_callback_t callback, void* user) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Set as a pair under the lock, so a notification cannot combine a new callback with an old
    // user pointer.
    s.rpcCallback = callback;
    s.rpcUser = user;
}

void setVideoCallback(app_v4l_callback_t callback) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.videoCallback = callback;
}

void setCommonCallback(int id, app_common_callback_t callback, void* user) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.common[id] = {callback, user};
}

namespace {
// The caller holds the state mutex. With an empty queue the outputs are left untouched.
template <typename T> bool takeShot(std::deque<std::pair<T, int>>& shots, T* value, int* result) {
    if (shots.empty())
        return false;
    *value = shots.front().first;
    *result = shots.front().second;
    shots.pop_front();
    return true;
}
} // namespace

bool takeReverseStatus(uint8_t* status, int* result) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return takeShot(s.reverseShots, status, result);
}

bool takeConnStates(app_com_bsw_pdc_conn_sts_t* states, int* result) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return takeShot(s.connShots, states, result);
}

bool takeBswSysInfo(int32_t* value, int* result) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return takeShot(s.bswSysShots, value, result);
}

uint8_t reverseStatus() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.reverse;
}

app_com_bsw_pdc_conn_sts_t connStates() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.conn;
}

int32_t bswSysInfo() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.bswSys;
}

bool debugWanted(int module, int level) {
    // Capture and the listener take lines of every module and level, so the echo filter matters
    // only without them. With echo on for module 3 and mask 6, level 2 of that module passes and
    // level 1 does not.
    if (g_capture.load(std::memory_order_relaxed) || g_hasListener.load(std::memory_order_relaxed))
        return true;
    if (!g_echo.load(std::memory_order_relaxed))
        return false;
    const int m = g_echoModule.load(std::memory_order_relaxed);
    return (m == -1 || m == module) && (g_echoLevels.load(std::memory_order_relaxed) & level);
}

void emitLine(const LogLine& line) {
    // Error lines skip the module and level filter.
    const bool echo = g_echo.load(std::memory_order_relaxed) &&
                      (line.error || ((g_echoModule == -1 || g_echoModule == line.module) &&
                                      (g_echoLevels & line.level)));
    if (echo) {
        // One record per line on stderr, whether or not the text ends its line.
        const char* end = !line.text.empty() && line.text.back() == '\n' ? "" : "\n";
        if (line.error)
            (void)std::fprintf(stderr, "[%s][%s] %s%s", line.tag.c_str(), line.severity.c_str(),
                               line.text.c_str(), end);
        else
            (void)std::fprintf(stderr, "[%d][%d] %s%s", line.module, line.level, line.text.c_str(),
                               end);
    }
    // A copy is called after the lock is released, so the listener may read the log or replace
    // itself without deadlock.
    std::function<void(const LogLine&)> listener;
    State& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        listener = s.listener;
        if (line.error || g_capture.load(std::memory_order_relaxed))
            s.log.push_back(line);
    }
    if (listener)
        listener(line);
}

} // namespace detail
} // namespace sim
