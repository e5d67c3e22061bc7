/*
 * Keeps the page's files in memory, keyed by request path. load() fills the table from a folder,
 * taking only names whose type pageFileType() knows, add() puts in bodies made by the program, and
 * find() looks a path up exactly. Nothing locks the table, so load() and add() belong before
 * another thread reads it.
 */
#include "panel/page_files.h"

#include <QDir>
#include <QFile>

namespace host {

QByteArray pageFileType(const QString& name) {
    static const QHash<QString, QByteArray> types = {
        {QStringLiteral("html"), "text/html; charset=utf-8"},
        {QStringLiteral("css"), "text/css; charset=utf-8"},
        {QStringLiteral("js"), "text/javascript; charset=utf-8"},
        {QStringLiteral("svg"), "image/svg+xml"},
        {QStringLiteral("png"), "image/png"},
        {QStringLiteral("ico"), "image/x-icon"},
    };
    // "app.min.JS" gives "js"; a name without a dot, or with its only dot in front as in ".html",
    // gives no type.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? QByteArray() : types.value(name.mid(dot + 1).toLower());
}

bool PageFiles::load(const QString& dir, QString* error) {
    const QDir d(dir);
    if (!d.exists(QStringLiteral("index.html"))) {
        *error = QStringLiteral("the panel's page is not in %1 (no index.html)").arg(dir);
        return false;
    }
    for (const QString& name : d.entryList(QDir::Files | QDir::Readable)) {
        const QByteArray type = pageFileType(name);
        if (type.isEmpty())
            continue;
        QFile f(d.filePath(name));
        if (!f.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read the panel's page %1: %2")
                         .arg(f.fileName(), f.errorString());
            return false;
        }
        PageFile page{f.readAll(), type};
        // readAll() returns what it got even when reading fails, so only error() tells a cut file
        // from a whole one.
        if (f.error() != QFileDevice::NoError) {
            *error = QStringLiteral("cannot read the panel's page %1: %2")
                         .arg(f.fileName(), f.errorString());
            return false;
        }
        m_files.insert('/' + name.toUtf8(), page);
    }
    return true;
}

void PageFiles::add(const QString& name, const QByteArray& body, const QByteArray& type) {
    m_files.insert('/' + name.toUtf8(), PageFile{body, type});
}

const PageFile* PageFiles::find(const QByteArray& path) const {
    // The leading slash is part of the key. The pointer returned holds only until the table
    // changes.
    const auto it = m_files.constFind(path == "/" ? QByteArray("/index.html") : path);
    return it == m_files.constEnd() ? nullptr : &it.value();
}

} // namespace host
