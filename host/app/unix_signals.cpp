#include "app/unix_signals.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <iterator>
#include <sys/socket.h>
#include <unistd.h>

namespace host {

namespace {
int g_pair[2] = {-1, -1};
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

void onAlarm(int) {
    _exit(g_exitCode);
}

void onSignal(int number) {
    const char byte = static_cast<char>(number);
    // Nothing else is safe here; a full pair already holds a pending signal.
    const ssize_t written = ::write(g_pair[1], &byte, 1);
    (void)written;
    // Should the event loop not come back (a blocking open, a binding that
    // never returns), the host still ends, as a signal's outputs unwritten.
    if (g_exitCode == 0) {
        g_exitCode = 128 + number;
        ::alarm(kWatchdogSeconds);
    }
}
} // namespace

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
        if (m_caught == 0)
            m_caught = static_cast<unsigned char>(byte);
        emit arrived(static_cast<unsigned char>(byte));
    });
}

} // namespace host
