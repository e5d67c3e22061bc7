#ifndef HOST_COMMANDS_H
#define HOST_COMMANDS_H

// The host's command language: one line per vehicle event or host action. The
// vehicle panel, scenario files and recorded sessions all speak it, so whatever
// the panel does can be written down and played back.

#include <QPointF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include "commands/expect.h"
#include "sim_control.h"

namespace sim {
namespace vehicle {
class Vehicle;
}
} // namespace sim

namespace coverage {
class Recorder;
}

namespace host {

enum class Pointer { Press, Move, Release, Tap };

// The HMI window as commands drive it.
class Stage {
public:
    virtual ~Stage();
    virtual bool show(const QString& screen, QString* error) = 0;
    // target is the objectName of an item; pos is relative to it, or its centre.
    virtual bool pointer(Pointer kind, const QString& target, const QPointF* pos,
                         QString* error) = 0;
    virtual bool screenshot(const QString& name, bool displayOnly, QString* error) = 0;
    // False when screenshots are skipped (no folder to write them to).
    virtual bool takesScreenshots() const { return true; }
};

// The session as commands drive it.
class SessionControl {
public:
    virtual ~SessionControl();
    virtual void end() = 0;
    virtual void quit() = 0;
    // The state dump as compact JSON.
    virtual QByteArray dump() = 0;
};

// Who gives the commands: the scenario, the panel or a control client.
class Source {
public:
    virtual ~Source();
    // A line of an answer (`dump`).
    virtual void output(const QString& line) = 0;
    virtual void setTrace(bool on) = 0;
    // A client waits for each answer: what its command could not do is an
    // error there, where a scenario line only notes it.
    virtual bool isClient() const { return false; }
    // Where `signal` and `error` expectations look back to: where this source's
    // expect lines before its latest other command were settled. Expect lines
    // in a row share it, so that several can check what one command caused.
    quint64 mark = 0;
    quint64 settledAt = 0; // the event log when this source's last expect settled
    bool settledSinceMark = false;
};

struct Context {
    sim::vehicle::Vehicle* vehicle = nullptr;
    Stage* stage = nullptr;
    SessionControl* session = nullptr;
    Source* source = nullptr;
    bool started = false;                   // the plug-in has been loaded
    QObject* controller = nullptr;          // once started
    coverage::Recorder* coverage = nullptr; // what calls and writes touched, when recorded
};

struct Ramp;

struct Command {
    enum Kind {
        Vehicle,   // a vehicle event: recorded as written
        Boot,      // only before the plug-in starts (service attach results)
        Host,      // drives the window or the session
        Expect,    // waits until `expect` holds or its deadline passes
        Generator, // runs the steps of `ramp` over `durationMs`
        Control    // answers a control client only; no scenario line
    };
    Kind kind = Vehicle;
    QStringList words;
    bool recorded = false;                       // a recording keeps it as written
    std::function<bool(Context&, QString*)> run; // Vehicle, Boot, Host and Control
    // "" when the line fits the running controller (names, argument counts
    // and types), otherwise why not; checked before anything runs.
    std::function<QString(const QObject& controller)> verify;
    // The screen a `show` or `expect screen` line names: checked against the
    // screens the display declares once they have loaded.
    QString screen;
    std::shared_ptr<const Expectation> expect;
    std::shared_ptr<const Ramp> ramp;
    qint64 durationMs = 0;
    // Control: moves the virtual clock durationMs on (0: runs what is due)
    // and is answered once it is there.
    bool movesClock = false;
};

// The furthest one `advance` moves the virtual clock.
constexpr qint64 kMaxAdvanceMs = qint64(3600) * 1000;

// A ramp: the vehicle command `base` with a last number that moves from `from`
// to `to` in `count` steps over `durationMs`. Each step's command is made when
// the step is due, so a ramp takes the same memory whatever its length.
struct Ramp {
    QStringList base;
    int from = 0;
    int to = 0;
    qint64 durationMs = 0;
    qint64 count = 1; // steps 0 to count

    // When step k (0 to count) is due, from the ramp's start.
    qint64 atMs(qint64 k) const;
    // Step k's vehicle command.
    bool step(qint64 k, Command* out, QString* error) const;
};

// A ramp moves the last number of a vehicle command from FROM to TO in steps
// of 1, or of kRampStepMs when steps of 1 would come faster than that.
constexpr qint64 kRampStepMs = 100;

// The built-in display's screens.
QStringList screenNames();

// The names of the screens a display declares in its `screens` list: each
// entry a name, or a list whose first element is the name ([name, label]).
QStringList declaredScreens(const QVariant& list);
// The declared screen that name stands for (in any case), or "" and why not.
QString declaredScreen(const QStringList& declared, const QString& name, QString* error);

// Parses one command; false with a message when it is not valid.
bool parseCommand(const QStringList& words, Command* out, QString* error);

// Splits a line into words; '#' starts a comment.
QStringList splitWords(const QString& line);

// The service a `--fail-attach` / `attach` name stands for.
bool serviceByName(const QString& name, sim::Service* out);

} // namespace host

#endif
