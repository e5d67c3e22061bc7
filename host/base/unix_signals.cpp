#include "base/unix_signals.h"

#include "base/exit_codes.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <iterator>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace host {

namespace {
int g_pair[2] = {-1, -1};  // the handler to the event loop
int g_watch[2] = {-1, -1}; // the handler to the stuck watch's thread
volatile sig_atomic_t g_stopSignal = 0;
char g_playing[512];   // "FILE:LINE" of the scenario line being played
char g_recording[512]; // the side file holding the recording so far
constexpr int kFatal[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction g_before[std::size(kFatal)]; // what handled them before us

void copyOut(char (&to)[512], const QByteArray& from) {
    const int n = std::min<int>(from.size(), sizeof to - 1);
    std::memcpy(to, from.constData(), static_cast<std::size_t>(n));
    to[n] = '\0';
}

void put(const char* text) {
    const ssize_t written = ::write(STDERR_FILENO, text, std::strlen(text));
    (void)written;
}

const char* fatalName(int number) {
    switch (number) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    default:
        return "SIGABRT";
    }
}

void onFatal(int number) {
    // What handled the signal before (the default, or a sanitizer's report)
    // takes the signal raised again when this returns, or the fault repeated.
    for (std::size_t i = 0; i < std::size(kFatal); ++i)
        if (kFatal[i] == number)
            ::sigaction(number, &g_before[i], nullptr);
    put("hmi-host: ");
    put(fatalName(number));
    if (g_playing[0] != '\0') {
        put(" while playing ");
        put(g_playing);
    }
    if (g_recording[0] != '\0') {
        put("; the recording so far is in ");
        put(g_recording);
    }
    put("\n");
    ::raise(number);
}

volatile sig_atomic_t g_exitCode = 0; // what the watchdog ends the host with
volatile sig_atomic_t g_written = 0;  // the outputs are written: only teardown is left

void onAlarm(int) {
    // Said, so that a host cut short is not taken for one that ended well.
    static_assert(kWatchdogSeconds == 5, "the lines below name the time");
    put(g_written != 0 ? "hmi-host: Qt's teardown did not end within 5 s; the outputs are written\n"
                       : "hmi-host: ended 5 s after the signal without writing the outputs: the "
                         "host did not come back to its event loop\n");
    _exit(g_exitCode);
}

void onSignal(int number) {
    const char byte = static_cast<char>(number);
    if (g_stopSignal == 0)
        g_stopSignal = number;
    // Nothing else is safe here; a full pair already holds a pending signal.
    ssize_t written = ::write(g_pair[1], &byte, 1);
    if (g_watch[1] >= 0)
        written = ::write(g_watch[1], &byte, 1);
    (void)written;
    // Should the event loop not come back (a blocking open, a binding that
    // never returns), the host still ends, as a signal's outputs unwritten.
    if (g_exitCode == 0) {
        g_exitCode = exitBySignal(number);
        ::alarm(kWatchdogSeconds);
    }
}
// What the stuck watch calls, and whether the loop has taken the signal.
struct Stuck {
    std::mutex lock;
    std::condition_variable taken;
    bool loopTook = false;
    bool interrupted = false;
    std::function<void()> interrupt;
    std::function<void()> resume;
};
Stuck& stuck() {
    static Stuck* s = new Stuck; // never destroyed: its thread may outlive main()
    return *s;
}

void watchStuck() {
    pollfd p{g_watch[0], POLLIN, 0};
    while (::poll(&p, 1, -1) < 0)
        ;
    Stuck& s = stuck();
    std::unique_lock<std::mutex> hold(s.lock);
    if (s.taken.wait_for(hold, std::chrono::milliseconds(kStuckMilliseconds),
                         [&s] { return s.loopTook; }))
        return;
    if (s.interrupt) {
        s.interrupted = true;
        s.interrupt();
    }
}

void loopTookSignal() {
    Stuck& s = stuck();
    const std::lock_guard<std::mutex> hold(s.lock);
    s.loopTook = true;
    s.taken.notify_all();
    if (s.interrupted && s.resume)
        s.resume();
    s.interrupted = false;
}
} // namespace

int stopSignal() {
    return g_stopSignal;
}

bool waitForStop(int ms) {
    if (g_stopSignal != 0 || g_pair[0] < 0)
        return g_stopSignal != 0;
    // Readable while the loop has not taken the signal; not consumed here.
    pollfd p{g_pair[0], POLLIN, 0};
    ::poll(&p, 1, ms);
    return g_stopSignal != 0;
}

int execUntilStopped(QCoreApplication& app) {
    if (g_stopSignal != 0)
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    return app.exec();
}

StuckWatch::StuckWatch(std::function<void()> interrupt, std::function<void()> resume) {
    Stuck& s = stuck();
    const std::lock_guard<std::mutex> hold(s.lock);
    s.interrupt = std::move(interrupt);
    s.resume = std::move(resume);
    if (g_watch[0] >= 0 || g_pair[0] < 0 ||
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_watch) != 0)
        return;
    std::thread(watchStuck).detach();
    // A signal that came before the watch: the loop has a second from now.
    if (g_stopSignal != 0) {
        const char byte = static_cast<char>(g_stopSignal);
        const ssize_t written = ::write(g_watch[1], &byte, 1);
        (void)written;
    }
}

StuckWatch::~StuckWatch() {
    Stuck& s = stuck();
    const std::lock_guard<std::mutex> hold(s.lock);
    s.interrupt = nullptr;
    s.resume = nullptr;
}

void installSignalHandlers() {
    if (g_pair[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pair) != 0)
        return;
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    // A second signal while the host winds down ends it the hard way.
    sa.sa_flags = SA_RESTART | SA_RESETHAND;
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGHUP, &sa, nullptr);
    std::signal(SIGALRM, onAlarm);
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);

    struct sigaction fatal = {};
    fatal.sa_handler = onFatal;
    sigemptyset(&fatal.sa_mask);
    for (std::size_t i = 0; i < std::size(kFatal); ++i)
        ::sigaction(kFatal[i], &fatal, &g_before[i]);
}

void armExitWatchdog(int code) {
    g_exitCode = code;
    g_written = 1;
    ::alarm(kWatchdogSeconds);
}

void notePlaying(const QString& file, int line) {
    copyOut(g_playing, (file + ':' + QString::number(line)).toLocal8Bit());
}

void notePartialRecording(const QString& path) {
    copyOut(g_recording, path.toLocal8Bit());
}

SignalWatcher::SignalWatcher() {
    if (g_pair[0] < 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(g_pair[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        if (::read(g_pair[0], &byte, 1) != 1)
            return;
        loopTookSignal();
        emit arrived(static_cast<unsigned char>(byte));
    });
}

} // namespace host
