#ifndef HOST_SCENARIO_H
#define HOST_SCENARIO_H

// Scenario files: timed commands, one per line.
//
//   # comment
//   <time> <command> [arguments]
//
// <time> is in seconds from the start of the session ("2.5"), or "+<seconds>"
// after the previous line. Vehicle commands at time 0 describe the vehicle as the
// head unit finds it: they run before the plug-in is loaded. A scenario ends at
// its `end` line, or one second after its last line (or the end of its last ramp).

#include <QString>
#include <QVector>

#include "commands.h"

namespace host {

struct ScenarioEvent {
    qint64 atMs = 0;
    int line = 0;
    Command command;
};

struct Scenario {
    QString file;
    QVector<ScenarioEvent> events;
    qint64 endMs = 0;
};

constexpr qint64 kScenarioTailMs = 1000;

// Parses the text of a scenario; on failure the error reads "<file>:<line>: ...".
bool parseScenario(const QString& text, const QString& file, Scenario* out, QString* error);
bool loadScenario(const QString& path, Scenario* out, QString* error);

// The time stamp of a recorded line, in seconds with millisecond precision.
QString formatTime(qint64 ms);

} // namespace host

#endif
