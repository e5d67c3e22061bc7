#ifndef HOST_PAGE_FILES_H
#define HOST_PAGE_FILES_H

// The browser panel's page as it is served: the files directly in the page's
// folder, read once at start. A request names one of them or nothing, so no
// path of it can lead out of the folder, and the server's thread reads only
// what was fixed before it started.

#include <QByteArray>
#include <QHash>
#include <QString>

namespace host {

struct PageFile {
    QByteArray body;
    QByteArray type; // Content-Type
};

class PageFiles {
public:
    // Reads the page's files (.html, .css, .js, .svg, .png, .ico) of dir;
    // false when it has no index.html or a file cannot be read.
    bool load(const QString& dir, QString* error);
    // Adds a file made by the host itself.
    void add(const QString& name, const QByteArray& body, const QByteArray& type);
    // The file a request's path names ("/" is index.html), or nullptr.
    const PageFile* find(const QByteArray& path) const;

private:
    QHash<QByteArray, PageFile> m_files; // by "/name"
};

// The type a file of that name is served as, or "" when it is not served.
QByteArray pageFileType(const QString& name);

} // namespace host

#endif
