#ifndef HOST_OUTPUT_H
#define HOST_OUTPUT_H

// The files a session writes (recording, state dump, screenshots): whole or not
// at all. Each goes to a temporary file beside its target, renamed over the
// target once every byte is written; on failure the target stays as it was.

#include <QByteArray>
#include <QFileDevice>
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

// Opens path for writing; on failure returns null and *why holds the reason. An
// existing pipe or device (say /dev/stdout) is written directly: renaming a file
// over it would replace it. A pipe is waited on until it has a reader, or until
// a stop signal (SIGINT, SIGTERM, SIGHUP) comes.
constexpr int kStreamRetryMs = 50;
constexpr int kStreamNoticeMs = 1000;
std::unique_ptr<QFileDevice> openOutput(const QString& path, QString* why);
// Writes and flushes all of bytes.
bool writeAll(QFileDevice& f, const QByteArray& bytes, QString* why);
// Renames the temporary file over the target, or closes the pipe or device.
bool closeOutput(QFileDevice& f, QString* why);
// Drops what was written; the target stays as it was.
void discardOutput(QFileDevice& f);

// A file written as it goes, for the recording: the lines go to a side file
// beside the target (`FILE.partial`, or `FILE.partial.N` when an earlier one
// is still there), each flushed, so that a crash leaves every line up to it;
// a clean end renames the side file to the target. A pipe or device is
// written directly (side is then "").
struct Journal {
    std::unique_ptr<QFileDevice> file;
    QString side;
};
bool openJournal(const QString& path, Journal* journal, QString* why);
// Closes the side file and puts it in place; on failure it stays where it is.
bool commitJournal(Journal& journal, const QString& path, QString* why);
// Closes and removes the side file.
void dropJournal(Journal& journal);

// Refuses a target that cannot be written (also a link mayFollowLink() refuses), before anything is
// written to it.
bool canCreateOutput(const QString& path, QString* why);
// The file at path gets bytes whole, or stays as it was.
bool saveWhole(const QString& path, const QByteArray& bytes, QString* why);

} // namespace host

#endif
