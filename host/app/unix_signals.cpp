#include "app/unix_signals.h"

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace host {

namespace {
int g_pair[2] = {-1, -1};

void onSignal(int number) {
    const char byte = static_cast<char>(number);
    // Nothing else is safe here; a full pair already holds a pending signal.
    const ssize_t written = ::write(g_pair[1], &byte, 1);
    (void)written;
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
