#ifndef HOST_OPTIONS_H
#define HOST_OPTIONS_H

// hmi-host's command line. Every option is declared in one place, the Declared
// table in options.cpp: a new option is a member there, an entry in its
// addOptions() list and a field of Options (base/options.h) that
// parseOptions() fills.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "base/options.h"

namespace host {

enum class ParseResult { Run, Help, Version, Error };

// Parses argv as given to main(), before Qt starts: Qt's own options
// (-platform, -qmljsdebugger, ...) are accepted here and left for Qt to take.
// On Help the text is in *message, on Error the one-line reason.
ParseResult parseOptions(const QStringList& arguments, Options* out, QString* message);

// The first two of the named files (option, path) that are one file, as the
// line that refuses them; "" when each is its own. Paths may differ and still
// name one file (./x, a link); pipes and devices are left out.
QString sameFileNamedTwice(const QList<QPair<QString, QString>>& named);

// What Qt's own parser gets of those arguments: the program's name and Qt's
// options with their values, none of ours (Qt reads --plugin PATH as its
// -plugin, for one).
QStringList qtArguments(const QStringList& arguments);

} // namespace host

#endif
