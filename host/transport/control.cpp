#include "transport/control.h"

#include "base/error_line.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "base/error_line.h"
#include "transport/control_path.h"

#include "elapsed_clock.h"
#include "session/session.h"

namespace host {

// --- one client ---------------------------------------------------------------------

ControlClient::ControlClient(QLocalSocket* socket, Session* session, ControlServer* server)
    : QObject(server), m_socket(socket), m_session(session), m_server(server) {
    socket->setParent(this);
    // What a client sends while one of its commands waits stays in the kernel
    // beyond this, not in the host's memory.
    socket->setReadBufferSize(qint64(1) << 20);
    mark = session->events().now(); // "since the previous expect" starts here
    connect(socket, &QLocalSocket::readyRead, this, [this] { readLines(); });
    connect(socket, &QLocalSocket::disconnected, this, [this] { closed(); });
}

ControlClient::~ControlClient() {
    ControlClient::setTrace(false);
    m_runner.cancel();
}

void ControlClient::send(const QString& line) {
    if (m_closed || m_socket->state() != QLocalSocket::ConnectedState)
        return;
    // A client that stopped reading loses its connection, not the host's memory.
    if (unread() > kMaxUnread) {
        drop("its own bound");
        return;
    }
    m_socket->write(line.toUtf8() + '\n');
    // Clients that keep up have next to nothing unread and never pay for the sum.
    if (unread() > kMaxUnreadTotal / 64)
        m_server->boundUnread();
    // Into the kernel now: a `quit` answered here must not wait for the loop.
    m_socket->flush();
}

qint64 ControlClient::unread() const {
    return m_closed ? 0 : m_socket->bytesToWrite();
}

void ControlClient::drop(const char* why) {
    errorLine(QStringLiteral("control client dropped: it stopped reading (%1 KiB unread, over %2)")
                  .arg(unread() / 1024)
                  .arg(QLatin1String(why)));
    m_closed = true;
    m_socket->abort();
}

void ControlClient::endPending() {
    m_runner.endPending();
}

void ControlClient::output(const QString& line) {
    m_data << line;
}

void ControlClient::setTrace(bool on) {
    if (on == m_trace)
        return;
    m_trace = on;
    m_session->traceSubscribers(on ? 1 : -1);
    if (on)
        m_traceConnection = connect(m_session, &Session::traced, this,
                                    [this](const QString& line) { send("trace: " + line); });
    else
        disconnect(m_traceConnection);
}

void ControlClient::readLines() {
    while (!m_closed && !m_busy) {
        if (m_buffer.size() < kMaxLine + 1)
            m_buffer += m_socket->read(kMaxLine + 1 - m_buffer.size());
        const int end = m_buffer.indexOf('\n');
        if (end < 0) {
            if (m_buffer.size() > kMaxLine) {
                send(QStringLiteral("error: line longer than %1 bytes; closing").arg(kMaxLine));
                m_closed = true;
                m_socket->disconnectFromServer();
            }
            return;
        }
        const QByteArray line = m_buffer.left(end);
        m_buffer.remove(0, end + 1);
        runLine(line);
    }
}

void ControlClient::runLine(const QByteArray& raw) {
    m_busy = true;
    m_runner.run(raw, [this](bool ok, const QString& message) { answer(ok, message); });
}

void ControlClient::answer(bool ok, const QString& message) {
    for (const QString& line : qAsConst(m_data))
        send(line);
    m_data.clear();
    send(ok ? QStringLiteral("ok") : QStringLiteral("error: ") + message);
    // Lines that came in while this one ran are next; not from inside the
    // completion, which may still be on the executor's stack.
    const bool wasBusy = m_busy;
    m_busy = false;
    if (wasBusy)
        QMetaObject::invokeMethod(
            this, [this] { readLines(); }, Qt::QueuedConnection);
}

void ControlClient::closed() {
    // Whole lines read before the disconnect was noticed have run; from here on
    // the client is read no further (its answers could go nowhere). Writing an
    // answer is often where the disconnect is noticed, so lines behind the one
    // answered then never run, nor anything queued behind a command still
    // waiting, nor a line cut off by the disconnect.
    if (!m_busy && !m_closed)
        readLines();
    m_closed = true;
    m_runner.cancel();
    setTrace(false);
    deleteLater();
}

// --- the server -----------------------------------------------------------------------

ControlServer::ControlServer(Session* session) : m_session(session) {}

ControlServer::~ControlServer() {
    close(); // the clients go next, before the session
}

void ControlServer::close() {
    m_notifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_spare >= 0)
        ::close(m_spare);
    m_fd = m_spare = -1;
    // The file goes only while it is still this host's socket.
    struct stat st {};
    if (!m_path.isEmpty() && ::lstat(QFile::encodeName(m_path).constData(), &st) == 0 &&
        st.st_dev == m_dev && st.st_ino == m_ino)
        ::unlink(QFile::encodeName(m_path).constData());
    m_path.clear();
}

namespace {
sockaddr_un socketAddress(const QByteArray& path) {
    sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    return addr;
}

// Whether a server answers on the socket file at path.
bool answers(const sockaddr_un& addr) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return true; // cannot tell: leave it alone
    const int r = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    const int error = errno;
    ::close(fd);
    return r == 0 || error != ECONNREFUSED;
}
} // namespace

bool ControlServer::listen(const QString& path, QString* error) {
    const QByteArray name = QFile::encodeName(path);
    if (name.size() >= static_cast<int>(sizeof(sockaddr_un::sun_path))) {
        *error =
            QStringLiteral("cannot open the control socket %1: the path is too long").arg(path);
        return false;
    }
    const sockaddr_un addr = socketAddress(name);
    if (!checkControlPath(path, error))
        return false;
    struct stat st {};
    if (::lstat(name.constData(), &st) == 0) {
        // A socket no one answers on is what a crashed host leaves: take it over.
        if (answers(addr) || ::unlink(name.constData()) != 0) {
            *error = QStringLiteral("the control socket %1 exists already (another hmi-host? "
                                    "remove it if not)")
                         .arg(path);
            return false;
        }
    }
    // Says plainly what "Name error" would not.
    const QFileInfo info(path);
    if (!info.absoluteDir().exists()) {
        *error = QStringLiteral("cannot open the control socket %1: no folder %2")
                     .arg(path, info.absolutePath());
        return false;
    }
    m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
        ::chmod(name.constData(), S_IRWXU) != 0 || ::listen(m_fd, 50) != 0 ||
        ::lstat(name.constData(), &st) != 0) {
        *error = QStringLiteral("cannot open the control socket %1: %2")
                     .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    m_path = path;
    m_dev = st.st_dev;
    m_ino = st.st_ino;
    m_spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { accept(); });
    std::printf("control socket %s\n", name.constData());
    std::fflush(stdout);
    return true;
}

void ControlServer::endPending() {
    for (ControlClient* c : findChildren<ControlClient*>(QString(), Qt::FindDirectChildrenOnly))
        c->endPending();
}

void ControlServer::boundUnread() {
    const QList<ControlClient*> clients =
        findChildren<ControlClient*>(QString(), Qt::FindDirectChildrenOnly);
    qint64 total = 0;
    for (const ControlClient* c : clients)
        total += c->unread();
    while (total > ControlClient::kMaxUnreadTotal) {
        ControlClient* slowest = nullptr;
        for (ControlClient* c : clients)
            if (slowest == nullptr || c->unread() > slowest->unread())
                slowest = c;
        if (slowest == nullptr)
            break;
        total -= slowest->unread();
        slowest->drop("the bound of all clients");
    }
}

void ControlServer::accept() {
    for (;;) {
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                refuseOne(errno);
            return;
        }
        auto* socket = new QLocalSocket;
        if (!socket->setSocketDescriptor(fd)) {
            ::close(fd);
            delete socket;
            continue;
        }
        new ControlClient(socket, m_session, this);
    }
}

void ControlServer::refuseOne(int error) {
    // Out of descriptors (or memory): the client waiting first is refused
    // through the descriptor held back for it, and the server listens on.
    if (!m_refusedOnce)
        errorLine(QStringLiteral("control client refused: %1")
                      .arg(QString::fromLocal8Bit(std::strerror(error))));
    m_refusedOnce = true;
    if (m_spare >= 0) {
        ::close(m_spare);
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
        m_spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd >= 0)
            return;
    }
    // Not even that: try again in a while rather than at once, over and over.
    m_notifier->setEnabled(false);
    QTimer::singleShot(100, this, [this] {
        if (m_notifier != nullptr) // not closed meanwhile
            m_notifier->setEnabled(true);
    });
}

} // namespace host
