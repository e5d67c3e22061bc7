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
// Lines end with LF, CR LF or a lone CR; the text is UTF-8 without control
// characters other than tabs.

#include <QByteArray>
#include <QString>
#include <QVector>

#include "commands/commands.h"

namespace host {

// A line with a command as a scenario keeps it until it is due: when, and
// where its command lies in the scenario's text. The whole line was parsed
// when the file was read; its command is parsed again from the text when it
// is needed, so a long scenario takes little more memory than its file.
struct ScenarioLine {
    qint64 atMs = 0;
    int line = 0;  // from 1
    int begin = 0; // the command's first byte in Scenario::text, after the time
    Command::Kind kind = Command::Vehicle;
    // The line names controller members that are checked once it starts: an
    // expect, or a command with Command::verify.
    bool checkedAtStart = false;
};

// A line with its command, made when it is due.
struct ScenarioEvent {
    qint64 atMs = 0;
    int line = 0;
    Command command;
};

struct Scenario {
    QString file;
    QByteArray text; // UTF-8, the file as read
    QVector<ScenarioLine> lines;
    qint64 endMs = 0;

    // The line's command parsed from the text. Every line passed this when the
    // file was read; false with the parser's message only for a line that did
    // not come from this scenario's parse.
    bool event(const ScenarioLine& line, ScenarioEvent* out, QString* error) const;
};

// Whether a line takes a picture of the whole window (`screenshot NAME`, or
// with `window`), which shows the signal log and the vehicle panel too.
bool picturesWindow(const Scenario& scenario);

constexpr qint64 kScenarioTailMs = 1000;
// The latest time a line may give (10^12 s): far beyond any session a
// recording can stem from, and small enough that sums of times never overflow.
constexpr qint64 kMaxScenarioMs = 1000LL * 1000 * 1000 * 1000 * 1000;
// A scenario file is read whole; a device that never ends stops here.
constexpr qint64 kMaxScenarioBytes = 64LL << 20;

// Parses the text of a scenario; on failure the error reads "<file>:<line>: ...".
bool parseScenario(const QString& text, const QString& file, Scenario* out, QString* error);
// The same for the bytes of a file: refuses text that is not UTF-8, naming the
// first such line before any other error. A byte order mark at the start is
// dropped.
bool readScenario(const QByteArray& data, const QString& file, Scenario* out, QString* error);
// Reads a file (also a pipe: says once on stderr when it waits for its writer).
bool loadScenario(const QString& path, Scenario* out, QString* error);

// The time stamp of a recorded line, in seconds with millisecond precision;
// the parser reads back every time from 0 to kMaxScenarioMs exactly.
QString formatTime(qint64 ms);

} // namespace host

// Kept in a vector of a million and more: moved as bytes when it grows.
Q_DECLARE_TYPEINFO(host::ScenarioLine, Q_PRIMITIVE_TYPE);

#endif
