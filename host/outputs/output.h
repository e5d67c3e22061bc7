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

// Opens path for writing; on failure returns null and *why holds the reason. An
// existing pipe or device (say /dev/stdout) is written directly: renaming a file
// over it would replace it.
std::unique_ptr<QFileDevice> openOutput(const QString& path, QString* why);
// Writes and flushes all of bytes.
bool writeAll(QFileDevice& f, const QByteArray& bytes, QString* why);
// Renames the temporary file over the target, or closes the pipe or device.
bool closeOutput(QFileDevice& f, QString* why);
// Drops what was written; the target stays as it was.
void discardOutput(QFileDevice& f);

// Refuses a target that cannot be written, before anything is written to it.
bool canCreateOutput(const QString& path, QString* why);
// The file at path gets bytes whole, or stays as it was.
bool saveWhole(const QString& path, const QByteArray& bytes, QString* why);

} // namespace host

#endif
