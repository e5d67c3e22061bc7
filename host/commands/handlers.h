#ifndef HOST_HANDLERS_H
#define HOST_HANDLERS_H

// The handlers of the command table: each reads the words of one command
// line (w[0] is the command's name as written) and fills in what the command
// does, or writes the error and returns false.

#include <QStringList>

#include "commands/args.h"
#include "commands/commands.h"

namespace host {
namespace handlers {

// The names that stand for the placeholders of the vehicle commands.
const QStringList& climateItems();
const QStringList& seatItems();
const QStringList& sensors();
const QStringList& connections();
const QStringList& clampStates();
const QStringList& connectionStates();
const QStringList& pdcStates();
const QStringList& services();

// Vehicle commands
bool reverse(const QStringList& w, Args& a, Command* out);
bool camera(const QStringList& w, Args& a, Command* out);
bool pdc(const QStringList& w, Args& a, Command* out);
bool sensor(const QStringList& w, Args& a, Command* out);
bool coding(const QStringList& w, Args& a, Command* out);
bool climateUnit(const QStringList& w, Args& a, Command* out);
bool climate(const QStringList& w, Args& a, Command* out);
bool seat(const QStringList& w, Args& a, Command* out);
bool clamp(const QStringList& w, Args& a, Command* out);
bool conn(const QStringList& w, Args& a, Command* out);
bool bswSys(const QStringList& w, Args& a, Command* out);
bool avmView(const QStringList& w, Args& a, Command* out);
bool lineTool(const QStringList& w, Args& a, Command* out);
bool notify(const QStringList& w, Args& a, Command* out);
bool attach(const QStringList& w, Args& a, Command* out);

// The vehicle misbehaving on cue
bool videoNotify(const QStringList& w, Args& a, Command* out);
bool clampNotify(const QStringList& w, Args& a, Command* out);
bool commonNotify(const QStringList& w, Args& a, Command* out);
bool readFault(const QStringList& w, Args& a, Command* out);
bool service(const QStringList& w, Args& a, Command* out);

// A capture played back
bool reply(const QStringList& w, Args& a, Command* out);
bool replay(const QStringList& w, Args& a, Command* out);

// The controller
bool call(const QStringList& w, Args& a, Command* out);
bool set(const QStringList& w, Args& a, Command* out);

// Host commands
bool show(const QStringList& w, Args& a, Command* out);
bool pointer(const QStringList& w, Args& a, Command* out); // tap, press, move, release
bool screenshot(const QStringList& w, Args& a, Command* out);
bool endOrQuit(const QStringList& w, Args& a, Command* out);
bool dump(const QStringList& w, Args& a, Command* out);
bool trace(const QStringList& w, Args& a, Command* out);
bool expect(const QStringList& w, Args& a, Command* out);
bool ramp(const QStringList& w, Args& a, Command* out);
bool help(const QStringList& w, Args& a, Command* out);
bool advance(const QStringList& w, Args& a, Command* out); // advance and settle

} // namespace handlers
} // namespace host

#endif
