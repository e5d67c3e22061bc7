/*
 * Serves the page's files through libmicrohttpd. listen() starts the daemon with onRequest() as
 * its handler and this object as cls; onRequest() asks answer() for a file and a status and queues
 * them with a fixed set of headers. The handler runs on the library's thread and reads m_files
 * there, so the object must stay in place and unchanged until close() has stopped that thread.
 */
#include "panel/page_server.h"

#include <cerrno>
#include <cstring>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace host {

namespace {

// The page loads nothing from elsewhere and is framed by nobody.
constexpr char kPolicy[] = "default-src 'self'; img-src 'self' blob:; connect-src 'self' ws: wss:; "
                           "frame-ancestors 'none'; base-uri 'none'; form-action 'none'";

// Static storage, as responses point into these bodies instead of copying them.
const PageFile kNotFound{"not found\n", "text/plain; charset=utf-8"};
const PageFile kNotAllowed{"only GET and HEAD\n", "text/plain; charset=utf-8"};

MHD_Result onRequest(void* cls, MHD_Connection* connection, const char* url, const char* method,
                     const char*, const char*, size_t* uploadSize, void** state) {
    // The first call is for the headers alone; a body is not read.
    if (*state == nullptr) {
        // Only its address matters: a non-null mark that the headers were seen, shared by all
        // requests and never written.
        static int seen;
        *state = &seen;
        return MHD_YES;
    }
    *uploadSize = 0;
    unsigned status = 0;
    const PageFile* file = static_cast<const PageServer*>(cls)->answer(method, url, &status);
    // The page's files stay as they are while the server runs; the library
    // only reads a persistent buffer, though its interface takes it unconst.
    MHD_Response* response = MHD_create_response_from_buffer(
        static_cast<size_t>(file->body.size()),
        const_cast<char*>(file->body.constData()), // NOLINT(cppcoreguidelines-pro-type-const-cast)
        MHD_RESPMEM_PERSISTENT);
    if (response == nullptr)
        return MHD_NO;
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, file->type.constData());
    MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    MHD_add_response_header(response, "Referrer-Policy", "no-referrer");
    MHD_add_response_header(response, "Content-Security-Policy", kPolicy);
    if (status == MHD_HTTP_METHOD_NOT_ALLOWED)
        MHD_add_response_header(response, MHD_HTTP_HEADER_ALLOW, "GET, HEAD");
    // Queueing takes a reference of the library's own. Destroying drops only ours, so it is due at
    // once, also when queueing failed.
    const MHD_Result r = MHD_queue_response(connection, status, response);
    MHD_destroy_response(response);
    return r;
}

} // namespace

PageServer::~PageServer() {
    // The thread must end before m_files, which it reads, is destroyed.
    close();
}

const PageFile* PageServer::answer(const char* method, const char* path, unsigned* status) const {
    // HEAD gets the same file and status as GET; the library leaves the body out.
    if (std::strcmp(method, MHD_HTTP_METHOD_GET) != 0 &&
        std::strcmp(method, MHD_HTTP_METHOD_HEAD) != 0) {
        *status = MHD_HTTP_METHOD_NOT_ALLOWED;
        return &kNotAllowed;
    }
    if (const PageFile* f = m_files.find(QByteArray(path))) {
        *status = MHD_HTTP_OK;
        return f;
    }
    *status = MHD_HTTP_NOT_FOUND;
    return &kNotFound;
}

bool PageServer::listen(const QHostAddress& address, quint16 port, QString* error) {
    sockaddr_storage addr{};
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD;
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        auto* a6 = reinterpret_cast<sockaddr_in6*>(&addr);
        a6->sin6_family = AF_INET6;
        a6->sin6_port = htons(port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&a6->sin6_addr, bytes.c, sizeof bytes.c);
        flags |= MHD_USE_IPv6;
    } else {
        auto* a4 = reinterpret_cast<sockaddr_in*>(&addr);
        a4->sin_family = AF_INET;
        a4->sin_port = htons(port);
        // toIPv4Address() is in host order and needs htonl(); the IPv6 bytes above are in network
        // order already and are copied as they are.
        a4->sin_addr.s_addr = htonl(address.toIPv4Address());
    }
    // Cleared so that a failure without a system error is not reported with an older errno.
    errno = 0;
    m_daemon =
        MHD_start_daemon(flags, port, nullptr, nullptr, &onRequest, this, MHD_OPTION_SOCK_ADDR,
                         reinterpret_cast<sockaddr*>(&addr), MHD_OPTION_CONNECTION_LIMIT, 64u,
                         MHD_OPTION_CONNECTION_TIMEOUT, 30u, MHD_OPTION_END);
    if (m_daemon == nullptr) {
        *error = QStringLiteral("cannot serve the panel's page on %1 port %2: %3")
                     .arg(address.toString())
                     .arg(port)
                     .arg(errno != 0 ? QString::fromLocal8Bit(std::strerror(errno))
                                     : QStringLiteral("the HTTP server did not start"));
        return false;
    }
    // For port 0 the system picks one, so the number really bound is asked for; if the library
    // does not tell, the requested one stands.
    const MHD_DaemonInfo* info = MHD_get_daemon_info(m_daemon, MHD_DAEMON_INFO_BIND_PORT);
    m_port = info != nullptr ? info->port : port;
    return true;
}

void PageServer::close() {
    if (m_daemon != nullptr)
        MHD_stop_daemon(m_daemon);
    // Null makes a second close(), as from the destructor, do nothing.
    m_daemon = nullptr;
}

} // namespace host
