#include "base/output.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

bool mayFollowLink(const LinkPlace& place) {
    const bool shared = (place.folderMode & S_ISVTX) != 0 && (place.folderMode & S_IWOTH) != 0;
    return !shared || place.linkOwner == place.follower || place.linkOwner == place.folderOwner;
}

namespace {

bool sleepOnly(int ms) {
    ::usleep(useconds_t(ms) * 1000);
    return false;
}
StreamWait streamWait = sleepOnly;

QString systemError(int code = errno) {
    return QString::fromLocal8Bit(std::strerror(code));
}

// A descriptor closed when it goes out of scope unless taken.
class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    void reset(int fd) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    int take() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

// "a/b/c" -> "a/b" and "c"; "c" -> "." and "c"; "/c" -> "/" and "c".
void split(const QByteArray& path, QByteArray* folder, QByteArray* name) {
    const int slash = path.lastIndexOf('/');
    *name = path.mid(slash + 1);
    *folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

bool linkAllowed(int folder, const struct stat& link) {
    struct stat place = {};
    return ::fstat(folder, &place) == 0 &&
           mayFollowLink({link.st_uid, place.st_uid, place.st_mode, ::geteuid()});
}

// The folder an output goes into, opened once. Its last part may be a link,
// decided by the same rule as a link at an output's name.
int openFolder(const QByteArray& folder, const QString& shown, QString* why) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0)
        return fd;
    const int code = errno;
    if (code == ENOENT || (code != ENOTDIR && code != ELOOP)) {
        *why = code == ENOENT ? QStringLiteral("no folder %1").arg(shown) : systemError(code);
        return -1;
    }
    QByteArray above, base;
    split(folder, &above, &base);
    const Fd up(::open(above.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat st = {};
    if (up.get() < 0 || ::fstatat(up.get(), base.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISLNK(st.st_mode)) {
        *why = QStringLiteral("no folder %1").arg(shown);
        return -1;
    }
    if (!linkAllowed(up.get(), st)) {
        *why = QStringLiteral("its folder is a symbolic link of another user's in a shared folder");
        return -1;
    }
    const int through = ::openat(up.get(), base.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (through < 0)
        *why = QStringLiteral("no folder %1").arg(shown);
    return through;
}

// What is at an output's name, looked at once on the folder's descriptor.
enum class Found { Nothing, File, Stream, Link };

struct Place {
    Fd folder{-1};
    QByteArray name;
    QString shownFolder; // as given, with its slash ("" for the working folder)
    Found found = Found::Nothing;
    mode_t mode = 0; // of an existing regular file
};

bool find(const QString& path, Place* place, QString* why) {
    const QByteArray encoded = QFile::encodeName(path);
    QByteArray folder;
    split(encoded, &folder, &place->name);
    place->shownFolder = path.left(path.lastIndexOf('/') + 1);
    if (place->name.isEmpty() || place->name == "." || place->name == "..") {
        *why = QStringLiteral("it is a folder");
        return false;
    }
    const int dir = openFolder(folder, QFileInfo(path).absolutePath(), why);
    if (dir < 0)
        return false;
    place->folder.reset(dir);
    struct stat st = {};
    if (::fstatat(dir, place->name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return true;
        *why = systemError();
        return false;
    }
    if (S_ISLNK(st.st_mode)) {
        if (!linkAllowed(dir, st)) {
            *why = QStringLiteral("it is a symbolic link of another user's in a shared folder");
            return false;
        }
        place->found = Found::Link;
        // Only to name what it leads to in a refusal; the open decides again.
        if (::fstatat(dir, place->name.constData(), &st, 0) != 0)
            return true;
    } else if (S_ISREG(st.st_mode)) {
        place->found = Found::File;
        place->mode = st.st_mode & 0777;
        return true;
    } else {
        place->found = Found::Stream;
    }
    if (S_ISDIR(st.st_mode))
        *why = QStringLiteral("it is a folder");
    else if (S_ISSOCK(st.st_mode))
        *why = QStringLiteral("it is a socket");
    else
        return true;
    return false;
}

// A pipe or device at the name, or anything a link there leads to, opened by
// the kernel; a pipe waits for its reader.
int openDirect(const Place& place, const QString& path, QString* why) {
    const bool throughLink = place.found == Found::Link;
    const int flags =
        O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (throughLink ? O_CREAT : O_NOFOLLOW);
    bool told = false;
    for (int waited = 0;; waited += kStreamRetryMs) {
        Fd fd(::openat(place.folder.get(), place.name.constData(), flags, 0666));
        if (fd.get() >= 0) {
            struct stat st = {};
            const int state = ::fcntl(fd.get(), F_GETFL);
            if (::fstat(fd.get(), &st) != 0 || state < 0 ||
                ::fcntl(fd.get(), F_SETFL, state & ~O_NONBLOCK) != 0) {
                *why = systemError();
                return -1;
            }
            // Written as a file is: a slow reader holds the writer up, no write is cut.
            if (!throughLink && S_ISREG(st.st_mode)) {
                *why = QStringLiteral("it was replaced while it was opened");
                return -1;
            }
            return fd.take();
        }
        if (errno == EINTR)
            continue;
        if (errno != ENXIO) {
            *why = errno == EISDIR ? QStringLiteral("it is a folder") : systemError();
            return -1;
        }
        if (waited >= kStreamNoticeMs && !told) {
            told = true;
            std::fprintf(stderr, "%s: waiting for a reader of the pipe %s\n",
                         program_invocation_short_name, QFile::encodeName(path).constData());
            std::fflush(stderr);
        }
        if (streamWait(kStreamRetryMs)) {
            *why = QStringLiteral("no one read the pipe before the host was stopped");
            return -1;
        }
    }
}

// Whether a file is the one a standard stream of this process is.
bool ownStream(const struct stat& file) {
    for (int fd = 0; fd < 3; ++fd) {
        struct stat st = {};
        if (::fstat(fd, &st) == 0 && st.st_dev == file.st_dev && st.st_ino == file.st_ino)
            return true;
    }
    return false;
}

// A new file beside the target, never through a link.
int createBeside(const Place& place, OutputFile::Kind kind, QByteArray* temp, QString* why) {
    for (int n = 0; n < 100; ++n) {
        if (kind == OutputFile::Kind::Journal) {
            *temp = place.name + ".partial";
            if (n > 0)
                *temp += '.' + QByteArray::number(n);
        } else {
            // Hidden, and short enough for the folder's name limit.
            *temp = '.' + place.name.left(200) + '.' +
                    QByteArray::number(QRandomGenerator::global()->generate(), 36);
        }
        const int fd = ::openat(place.folder.get(), temp->constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            // The file it replaces keeps who may read it.
            if (place.found == Found::File && ::fchmod(fd, place.mode) != 0) {
                *why = systemError();
                ::close(fd);
                ::unlinkat(place.folder.get(), temp->constData(), 0);
                return -1;
            }
            return fd;
        }
        if (errno != EEXIST)
            break;
    }
    *why = systemError();
    temp->clear();
    return -1;
}

} // namespace

void setStreamWait(StreamWait wait) {
    streamWait = wait != nullptr ? wait : sleepOnly;
}

std::unique_ptr<OutputFile> OutputFile::open(const QString& path, Kind kind, QString* why) {
    Place place;
    if (!find(path, &place, why))
        return nullptr;
    std::unique_ptr<OutputFile> f(new OutputFile);
    if (place.found == Found::Link || place.found == Found::Stream) {
        f->m_fd = openDirect(place, path, why);
        if (f->m_fd < 0)
            return nullptr;
        struct stat st = {};
        f->m_emptyFirst = ::fstat(f->m_fd, &st) == 0 && S_ISREG(st.st_mode);
        // /dev/stdout or /dev/stderr redirected to a file: added to what the
        // stream holds, as writing to the stream would.
        if (f->m_emptyFirst && ownStream(st)) {
            f->m_emptyFirst = false;
            const int state = ::fcntl(f->m_fd, F_GETFL);
            if (state < 0 || ::fcntl(f->m_fd, F_SETFL, state | O_APPEND) != 0) {
                *why = systemError();
                return nullptr;
            }
        }
        // A journal is on disk line by line; there is nothing to wait for.
        if (kind == Kind::Journal && !f->emptyOnce(why))
            return nullptr;
    } else {
        f->m_fd = createBeside(place, kind, &f->m_temp, why);
        if (f->m_fd < 0)
            return nullptr;
    }
    f->m_kind = kind;
    f->m_name = place.name;
    if (kind == Kind::Journal && !f->direct())
        f->m_side = place.shownFolder + QFile::decodeName(f->m_temp);
    f->m_dir = place.folder.take();
    return f;
}

OutputFile::~OutputFile() {
    discard();
    if (m_dir >= 0)
        ::close(m_dir);
}

bool OutputFile::emptyOnce(QString* why) {
    if (!m_emptyFirst)
        return true;
    m_emptyFirst = false;
    if (::ftruncate(m_fd, 0) == 0)
        return true;
    *why = systemError();
    return false;
}

bool OutputFile::write(const QByteArray& bytes, QString* why) {
    if (m_fd < 0) {
        *why = QStringLiteral("it is closed");
        return false;
    }
    if (!emptyOnce(why))
        return false;
    const char* p = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t done = ::write(m_fd, p, size_t(left));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            *why = done < 0 ? systemError() : QStringLiteral("nothing was written");
            return false;
        }
        p += done;
        left -= done;
    }
    return true;
}

bool OutputFile::commit(QString* why) {
    if (m_fd < 0) {
        *why = QStringLiteral("it is closed");
        return false;
    }
    bool ok = emptyOnce(why);
    struct stat st = {};
    // A pipe or a terminal cannot be synced; a file is, before it is renamed.
    if (ok && ::fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode) && ::fsync(m_fd) != 0) {
        *why = systemError();
        ok = false;
    }
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && ok) {
        *why = systemError();
        ok = false;
    }
    if (ok && !direct() && ::renameat(m_dir, m_temp.constData(), m_dir, m_name.constData()) != 0) {
        *why = errno == EISDIR || errno == ENOTEMPTY || errno == EEXIST
                   ? QStringLiteral("it is a folder")
                   : systemError();
        ok = false;
    }
    // A journal's side file stays with every line it holds.
    if (ok || m_kind == Kind::Journal)
        m_temp.clear();
    discard();
    return ok;
}

void OutputFile::discard() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temp.isEmpty())
        ::unlinkat(m_dir, m_temp.constData(), 0);
    m_temp.clear();
}

bool canCreateOutput(const QString& path, QString* why) {
    Place place;
    if (!find(path, &place, why))
        return false;
    if (place.found == Found::Link || place.found == Found::Stream)
        return true;
    QByteArray temp;
    const int fd = createBeside(place, OutputFile::Kind::Whole, &temp, why);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlinkat(place.folder.get(), temp.constData(), 0);
    return true;
}

bool saveWhole(const QString& path, const QByteArray& bytes, QString* why) {
    const std::unique_ptr<OutputFile> f = OutputFile::open(path, OutputFile::Kind::Whole, why);
    return f != nullptr && f->write(bytes, why) && f->commit(why);
}

} // namespace host
