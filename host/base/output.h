#ifndef HOST_OUTPUT_H
#define HOST_OUTPUT_H

// The one way every program here writes an output file. The target's folder
// is opened once and every later step is taken relative to that descriptor, so
// that no path is looked up twice: what the target's name is (checked without
// following it), a new file created in the folder exclusively and without
// following links, written, synced and renamed onto the name. On failure the
// target stays as it was.
//
// A symbolic link at the target's name is never resolved here. Another user's
// link in a world-writable sticky folder (/tmp) is refused; any other link is
// followed by the kernel and written through, as a shell's `>` would: a pipe,
// a device or /dev/stdout directly, a regular file in place (emptied first),
// which is then not whole-or-nothing; /dev/stdout or /dev/stderr redirected to
// a file is added to, as the stream itself is. A pipe or device at the name itself is
// written directly too: renaming a file over it would replace it.

#include <QByteArray>
#include <QString>

#include <memory>

namespace host {

// Where a symbolic link at an output's path lies: its owner, the owner and mode
// of its folder, and the user about to follow it.
struct LinkPlace {
    unsigned linkOwner = 0;
    unsigned folderOwner = 0;
    unsigned folderMode = 0;
    unsigned follower = 0;
};
// The kernel's protected-symlinks rule: in a sticky world-writable folder
// (/tmp) a link is followed only when it is the follower's own or the folder
// owner's; another user may have planted it to have our file replace theirs.
bool mayFollowLink(const LinkPlace& place);

// A pipe's open() would wait for a reader where no signal can end the wait; it
// is tried without blocking every kStreamRetryMs until a reader comes, saying
// once (after kStreamNoticeMs) that it waits. Between tries the wait function
// runs; it returns true to give the output up (the host's stop signals). The
// default one sleeps and never gives up.
constexpr int kStreamRetryMs = 50;
constexpr int kStreamNoticeMs = 1000;
using StreamWait = bool (*)(int ms);
void setStreamWait(StreamWait wait);

class OutputFile {
public:
    enum class Kind {
        Whole,   // a hidden temporary file, renamed onto the target by commit()
        Journal, // NAME.partial (NAME.partial.N while an earlier one is there),
                 // each write on disk at once, so that a crash keeps every line
    };
    // Opens path for writing; null with *why set when it cannot be.
    static std::unique_ptr<OutputFile> open(const QString& path, Kind kind, QString* why);
    ~OutputFile(); // discards what commit() did not put in place
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Written directly (a pipe, a device, through a link): nothing to rename.
    bool direct() const { return m_temp.isEmpty(); }
    // The journal's side file, "" when direct.
    QString sidePath() const { return m_side; }
    // The descriptor written to, for a writer that opens it by its name
    // (/proc/self/fd/N).
    int handle() const { return m_fd; }

    bool write(const QByteArray& bytes, QString* why);
    // Syncs and renames the file onto the target (or closes the pipe). On
    // failure a Whole file is removed; a Journal's side file stays.
    bool commit(QString* why);
    // Closes and removes the file; the target stays as it was.
    void discard();

private:
    OutputFile() = default;
    bool emptyOnce(QString* why);

    int m_dir = -1;
    int m_fd = -1;
    QByteArray m_name; // the target's name in m_dir
    QByteArray m_temp; // the file being written, in m_dir; empty when direct
    QString m_side;    // the journal's side file as the path was given
    Kind m_kind = Kind::Whole;
    bool m_emptyFirst = false; // a regular file reached through a link
};

// Refuses a target that cannot be written (also a link mayFollowLink()
// refuses) before anything is written to it. A pipe is not opened: its reader
// would see the end of it.
bool canCreateOutput(const QString& path, QString* why);
// The file at path gets bytes whole, or stays as it was.
bool saveWhole(const QString& path, const QByteArray& bytes, QString* why);

} // namespace host

#endif
