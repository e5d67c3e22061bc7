#include "base/output.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/unix_signals.h"

namespace host {

bool mayFollowLink(const LinkPlace& place) {
    const bool shared = (place.folderMode & S_ISVTX) != 0 && (place.folderMode & S_IWOTH) != 0;
    return !shared || place.linkOwner == place.follower || place.linkOwner == place.folderOwner;
}

namespace {
bool plantedLink(const QString& path) {
    struct stat link = {};
    struct stat folder = {};
    const QByteArray name = QFile::encodeName(path);
    const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
    if (::lstat(name.constData(), &link) != 0 || !S_ISLNK(link.st_mode) ||
        ::stat(dir.constData(), &folder) != 0)
        return false;
    return !mayFollowLink({link.st_uid, folder.st_uid, folder.st_mode, ::geteuid()});
}

bool isStream(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && !info.isFile() && !info.isDir();
}

// A pipe's open() would wait for a reader where no signal can end the wait;
// it is tried without blocking instead until a reader comes, saying once when
// that takes a while. A stop signal ends the wait, the output unwritten.
std::unique_ptr<QFile> openStream(const QString& path, QString* why) {
    const QByteArray name = QFile::encodeName(path);
    bool told = false;
    for (int waited = 0;; waited += kStreamRetryMs) {
        const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            // Written as a file is: a slow reader holds the host up, no write is cut.
            auto file = std::make_unique<QFile>();
            const int flags = ::fcntl(fd, F_GETFL);
            if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
                *why = QString::fromLocal8Bit(std::strerror(errno));
            } else if (!file->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
                *why = file->errorString();
            } else {
                return file;
            }
            ::close(fd);
            return nullptr;
        }
        if (errno == EINTR)
            continue;
        if (errno != ENXIO) {
            *why = QString::fromLocal8Bit(std::strerror(errno));
            return nullptr;
        }
        if (waited >= kStreamNoticeMs && !told) {
            told = true;
            std::fprintf(stderr, "hmi-host: waiting for a reader of the pipe %s\n",
                         name.constData());
            std::fflush(stderr);
        }
        if (waitForStop(kStreamRetryMs)) {
            *why = QStringLiteral("no one read the pipe before the host was stopped");
            return nullptr;
        }
    }
}

// Says plainly what Qt's own messages leave unclear ("Existing file . is not
// writable" for a folder).
bool refusedTarget(const QString& path, QString* why) {
    const QFileInfo info(path);
    if (plantedLink(path))
        *why = QStringLiteral("it is a symbolic link of another user's in a shared folder");
    else if (info.isDir())
        *why = QStringLiteral("it is a folder");
    else if (!info.absoluteDir().exists())
        *why = QStringLiteral("no folder %1").arg(info.absolutePath());
    else
        return false;
    return true;
}
} // namespace

std::unique_ptr<QFileDevice> openOutput(const QString& path, QString* why) {
    std::unique_ptr<QFileDevice> f;
    if (refusedTarget(path, why))
        return f;
    if (isStream(path))
        return openStream(path, why);
    f.reset(new QSaveFile(path));
    if (!f->open(QIODevice::WriteOnly)) {
        *why = f->errorString();
        f.reset(); // a QSaveFile discards its temporary file as it goes
    }
    return f;
}

bool writeAll(QFileDevice& f, const QByteArray& bytes, QString* why) {
    const qint64 done = f.write(bytes);
    if (done == bytes.size() && f.flush())
        return true;
    // Qt 5 reports a short write without a reason; trying the rest once more
    // makes the system give one ("No space left on device").
    if (done >= 0 && done < bytes.size())
        f.write(bytes.constData() + done, bytes.size() - done);
    f.flush();
    *why = f.errorString();
    return false;
}

bool closeOutput(QFileDevice& f, QString* why) {
    // Flushed first: Qt 5's QSaveFile::commit() renames even when its own last
    // flush failed.
    if (!f.flush()) {
        *why = f.errorString();
        discardOutput(f);
        return false;
    }
    if (auto* save = qobject_cast<QSaveFile*>(&f)) {
        if (save->commit())
            return true;
    } else {
        f.close();
        if (f.error() == QFileDevice::NoError)
            return true;
    }
    *why = f.errorString();
    return false;
}

void discardOutput(QFileDevice& f) {
    if (auto* save = qobject_cast<QSaveFile*>(&f)) {
        save->cancelWriting();
        save->commit(); // removes the temporary file at once, which frees its space
    } else {
        f.close();
    }
}

bool openJournal(const QString& path, Journal* journal, QString* why) {
    journal->side.clear();
    if (refusedTarget(path, why))
        return false;
    if (isStream(path)) {
        journal->file = openStream(path, why);
        return journal->file != nullptr;
    }
    int fd = -1;
    for (int n = 0; n < 100 && fd < 0; ++n) {
        journal->side = path + QStringLiteral(".partial");
        if (n > 0)
            journal->side += '.' + QString::number(n);
        // Made new, never through a link: an earlier crash's lines stay.
        fd = ::open(QFile::encodeName(journal->side).constData(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        *why = QString::fromLocal8Bit(std::strerror(errno));
        journal->side.clear();
        return false;
    }
    auto* file = new QFile;
    journal->file.reset(file);
    if (!file->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *why = file->errorString();
        dropJournal(*journal);
        return false;
    }
    return true;
}

bool commitJournal(Journal& journal, const QString& path, QString* why) {
    if (journal.file == nullptr)
        return false;
    const bool flushed = journal.file->flush();
    journal.file->close();
    if (!flushed || journal.file->error() != QFileDevice::NoError) {
        *why = journal.file->errorString();
        return false;
    }
    if (!journal.side.isEmpty() && ::rename(QFile::encodeName(journal.side).constData(),
                                            QFile::encodeName(path).constData()) != 0) {
        *why = QStringLiteral("%1 (the recording is in %2)")
                   .arg(QString::fromLocal8Bit(std::strerror(errno)), journal.side);
        return false;
    }
    journal.file.reset();
    journal.side.clear();
    return true;
}

void dropJournal(Journal& journal) {
    if (journal.file != nullptr)
        journal.file->close();
    if (!journal.side.isEmpty())
        ::unlink(QFile::encodeName(journal.side).constData());
    journal.file.reset();
    journal.side.clear();
}

bool canCreateOutput(const QString& path, QString* why) {
    // A pipe is not opened here: its reader would see the end of it.
    if (isStream(path))
        return true;
    if (refusedTarget(path, why))
        return false;
    QSaveFile probe(path);
    if (!probe.open(QIODevice::WriteOnly)) {
        *why = probe.errorString();
        return false;
    }
    return true; // the destructor discards the temporary file
}

bool saveWhole(const QString& path, const QByteArray& bytes, QString* why) {
    const std::unique_ptr<QFileDevice> f = openOutput(path, why);
    if (f == nullptr)
        return false;
    if (!writeAll(*f, bytes, why)) {
        discardOutput(*f);
        return false;
    }
    return closeOutput(*f, why);
}

} // namespace host
