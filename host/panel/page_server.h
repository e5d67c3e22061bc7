#ifndef HOST_PAGE_SERVER_H
#define HOST_PAGE_SERVER_H

// The browser panel's page over HTTP (GNU libmicrohttpd): GET and HEAD of the
// page's files, nothing else. The library answers on a thread of its own,
// which reads only the page's files, fixed before it starts; the session and
// its event loop never wait on a browser.

#include <QHostAddress>
#include <QString>

#include "panel/page_files.h"

struct MHD_Daemon;

namespace host {

class PageServer {
public:
    explicit PageServer(PageFiles files) : m_files(std::move(files)) {}
    ~PageServer();
    PageServer(const PageServer&) = delete;
    PageServer& operator=(const PageServer&) = delete;

    // Listens on address:port (0: any free port).
    bool listen(const QHostAddress& address, quint16 port, QString* error);
    quint16 port() const { return m_port; }
    void close();

    // The file a request of method and path gets, and its status.
    const PageFile* answer(const char* method, const char* path, unsigned* status) const;

private:
    PageFiles m_files;
    MHD_Daemon* m_daemon = nullptr;
    quint16 m_port = 0;
};

} // namespace host

#endif
