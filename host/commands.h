#ifndef HOST_COMMANDS_H
#define HOST_COMMANDS_H

// The host's command language: one line per vehicle event or host action. The
// vehicle panel, scenario files and recorded sessions all speak it, so whatever
// the panel does can be written down and played back.

#include <QPointF>
#include <QString>
#include <QStringList>

#include <functional>

#include "sim_control.h"

namespace sim {
namespace vehicle {
class Vehicle;
}
} // namespace sim

namespace host {

enum class Pointer { Press, Move, Release, Tap };

// What commands drive besides the vehicle: the HMI window and the session.
class Stage {
public:
    virtual ~Stage();
    virtual bool show(const QString& screen, QString* error) = 0;
    // target is the objectName of an item; pos is relative to it, or its centre.
    virtual bool pointer(Pointer kind, const QString& target, const QPointF* pos,
                         QString* error) = 0;
    virtual bool screenshot(const QString& name, bool displayOnly, QString* error) = 0;
    virtual void end() = 0;
};

struct Context {
    sim::vehicle::Vehicle* vehicle = nullptr;
    Stage* stage = nullptr;
    bool started = false; // the plug-in has been loaded
};

struct Command {
    enum Kind {
        Vehicle, // a vehicle event: recorded as written
        Boot,    // only before the plug-in starts (service attach results)
        Host     // drives the window or the session
    };
    Kind kind = Vehicle;
    QStringList words;
    std::function<bool(Context&, QString*)> run;
};

// Screens of the HMI, as `show` names them.
QStringList screenNames();

// Parses one command; false with a message when it is not valid.
bool parseCommand(const QStringList& words, Command* out, QString* error);

// Splits a line into words; '#' starts a comment.
QStringList splitWords(const QString& line);

// The service a `--fail-attach` / `attach` name stands for.
bool serviceByName(const QString& name, sim::Service* out);

} // namespace host

#endif
