/*
 * Turns the words of a vehicle command into a closure that is run later. Each handler checks
 * argument count, names and ranges through Args, returns false at the first failure and sets
 * out->run last, so a refused line leaves it untouched. The closures hold their parsed values by
 * copy, because the handler's locals are gone by the time they run. The name lists supply indexes
 * that the handlers cast to the vehicle's enums or pass on as numbers. The closure made by attach
 * can still refuse at run time; the others report success once the vehicle call returns.
 */
#include <functional>

#include "commands/handlers.h"
#include "vehicle.h"

namespace host {
namespace handlers {

namespace v = sim::vehicle;

// In the order of the vehicle's enums: a name's index is its value.
const QStringList& climateItems() {
    // climate() casts the index to v::ClimateItem, so "blower" becomes item 2. A name put in the
    // middle would shift each later name to another item.
    static const QStringList names = {"ac",
                                      "auto",
                                      "blower",
                                      "dual",
                                      "airmode",
                                      "frontdefrost",
                                      "rearac",
                                      "reardefrost",
                                      "recirc",
                                      "drivertemp",
                                      "passengertemp",
                                      "max",
                                      "ccuoff",
                                      "ionizer",
                                      "autopassenger",
                                      "blowerpassenger",
                                      "airmodepassenger",
                                      "sync"};
    return names;
}
const QStringList& seatItems() {
    static const QStringList names = {"driverheat", "passengerheat", "drivervent", "passengervent"};
    return names;
}
const QStringList& sensors() {
    // sensor() casts the index to v::Sensor: "rlm" gives 5.
    static const QStringList names = {"fl", "flm", "frm", "fr", "rl", "rlm", "rrm", "rr"};
    return names;
}
const QStringList& connections() {
    static const QStringList names = {"bsw", "front", "rear", "hfront", "hrear"};
    return names;
}
const QStringList& clampStates() {
    // clamp() hands the index on without a cast, so "crank" reaches setClampPower() as 3.
    static const QStringList names = {"off", "acc", "on", "crank"};
    return names;
}
const QStringList& connectionStates() {
    static const QStringList names = {"disconnected", "connected", "fault"};
    return names;
}
const QStringList& pdcStates() {
    static const QStringList names = {"off", "on", "fault"};
    return names;
}
const QStringList& services() {
    // attach() only quotes this list in its error; serviceByName() decides which names are
    // accepted, so the message is right only while the two agree.
    static const QStringList names = {"core", "video", "common"};
    return names;
}

namespace {
using Run = std::function<bool(Context&, QString*)>;

// A vehicle event with nothing to check at run time.
Run onVehicle(const std::function<void(v::Vehicle&)>& f) {
    // Captures f by copy: the parameter refers to a temporary that ends with the handler's
    // statement, long before the command runs.
    return [f](Context& c, QString*) {
        f(*c.vehicle);
        return true;
    };
}
} // namespace

bool reverse(const QStringList&, Args& a, Command* out) {
    bool on = false;
    // The count check comes first and || stops at a failure, so word 1 is read only once it is
    // known to exist. The other handlers keep this order.
    if (!a.count(1, 1) || !a.onOff(1, "on", "off", &on))
        return false;
    out->run = onVehicle([on](v::Vehicle& x) { x.setReverse(on); });
    return true;
}

bool camera(const QStringList&, Args& a, Command* out) {
    bool ok = false;
    if (!a.count(1, 1) || !a.onOff(1, "ok", "lost", &ok))
        return false;
    out->run = onVehicle([ok](v::Vehicle& x) { x.setCameraSignal(ok); });
    return true;
}

bool pdc(const QStringList&, Args& a, Command* out) {
    int side = 0;
    int status = 0;
    // The choice gives 0 for front, 1 for rear and 2 for all, which the closure compares with
    // v::kFront and v::kRear; the order of the words must match those constants.
    if (!a.count(2, 2) || !a.choice(1, {"front", "rear", "all"}, &side) ||
        !a.state(2, pdcStates(), 0, 255, &status))
        return false;
    out->run = onVehicle([side, status](v::Vehicle& x) {
        // Each test rules out the opposite side. With "all", side is 2 and equals neither
        // constant, so both systems are set; "pdc rear on" skips the front and sets the rear to 1.
        if (side != v::kRear)
            x.setPdcSystem(v::kFront, status);
        if (side != v::kFront)
            x.setPdcSystem(v::kRear, status);
    });
    return true;
}

// Takes three forms after the sensor's name: "level" with a number or "off", "fault" or "ok", and
// "clear" or a distance. The first count allows for the longest form, and each branch then narrows
// it to its own.
bool sensor(const QStringList& w, Args& a, Command* out) {
    int s = 0;
    if (!a.count(2, 3) || !a.choice(1, sensors(), &s))
        return false;
    const v::Sensor sensor = static_cast<v::Sensor>(s);
    const QString what = w[2].toLower();
    if (what == "level") {
        int level = 0;
        // w includes the command word, so four words here are the three arguments that count()
        // speaks of.
        if (w.size() == 4 && w[3].toLower() == "off") {
            // -1 lies outside the 0 to 255 accepted for a level, so "off" can't be confused with a
            // real one.
            level = -1;
        } else if (!a.count(3, 3) || !a.integer(3, 0, 255, &level)) {
            return false;
        }
        out->run = onVehicle([sensor, level](v::Vehicle& x) { x.setSensorRaw(sensor, level); });
    } else if (what == "fault" || what == "ok") {
        const bool faulty = what == "fault";
        // Refuses a third argument, which the count at the top let through for "level".
        if (!a.count(2, 2))
            return false;
        out->run = onVehicle([sensor, faulty](v::Vehicle& x) { x.setSensorFault(sensor, faulty); });
    } else {
        // "clear" skips the number and keeps this value. Any other word must be an integer from 0
        // to 10000, so a misspelt keyword is refused here too. "sensor rlm 25" sets sensor 5 to
        // 25.
        int cm = v::kNoObstacle;
        if (!a.count(2, 2) || (what != "clear" && !a.integer(2, 0, 10000, &cm)))
            return false;
        out->run = onVehicle([sensor, cm](v::Vehicle& x) { x.setSensorDistance(sensor, cm); });
    }
    return true;
}

bool coding(const QStringList&, Args& a, Command* out) {
    int variant = 0;
    if (!a.count(1, 1) || !a.integer(1, 0, 7, &variant))
        return false;
    out->run = onVehicle([variant](v::Vehicle& x) { x.setPdcCoding(variant); });
    return true;
}

bool climateUnit(const QStringList&, Args& a, Command* out) {
    bool on = false;
    if (!a.count(1, 1) || !a.onOff(1, "on", "off", &on))
        return false;
    out->run = onVehicle([on](v::Vehicle& x) { x.setClimateUnitOn(on); });
    return true;
}

bool climate(const QStringList&, Args& a, Command* out) {
    int item = 0;
    int value = 0;
    // The same 0 to 255 range applies to each item; no narrower limit for a particular item is
    // checked here.
    if (!a.count(2, 2) || !a.choice(1, climateItems(), &item) || !a.integer(2, 0, 255, &value))
        return false;
    out->run = onVehicle([item, value](v::Vehicle& x) {
        x.setClimateItem(static_cast<v::ClimateItem>(item), value);
    });
    return true;
}

bool seat(const QStringList&, Args& a, Command* out) {
    int item = 0;
    int value = 0;
    if (!a.count(2, 2) || !a.choice(1, seatItems(), &item) || !a.integer(2, 0, 255, &value))
        return false;
    out->run = onVehicle(
        [item, value](v::Vehicle& x) { x.setSeatItem(static_cast<v::SeatItem>(item), value); });
    return true;
}

bool clamp(const QStringList&, Args& a, Command* out) {
    int state = 0;
    // The numeric range is wider than the four names, unlike a plain choice.
    if (!a.count(1, 1) || !a.state(1, clampStates(), 0, 255, &state))
        return false;
    out->run = onVehicle([state](v::Vehicle& x) { x.setClampPower(state); });
    return true;
}

bool conn(const QStringList&, Args& a, Command* out) {
    int which = 0;
    int state = 0;
    // The range is that of a signed byte, where clamp and pdc use an unsigned one.
    if (!a.count(2, 2) || !a.choice(1, connections(), &which) ||
        !a.state(2, connectionStates(), -128, 127, &state))
        return false;
    out->run = onVehicle([which, state](v::Vehicle& x) {
        x.setConnection(static_cast<v::Connection>(which), state);
    });
    return true;
}

bool bswSys(const QStringList&, Args& a, Command* out) {
    int value = 0;
    if (!a.count(1, 1) || !a.integer(1, -128, 127, &value))
        return false;
    out->run = onVehicle([value](v::Vehicle& x) { x.setBswSysInfo(value); });
    return true;
}

bool avmView(const QStringList&, Args& a, Command* out) {
    int view = 0;
    if (!a.count(1, 1) || !a.integer(1, 0, 255, &view))
        return false;
    out->run = onVehicle([view](v::Vehicle& x) { x.setAvmView(view); });
    return true;
}

bool lineTool(const QStringList&, Args& a, Command* out) {
    int kind = 0;
    if (!a.count(1, 1) || !a.integer(1, 0, 255, &kind))
        return false;
    out->run = onVehicle([kind](v::Vehicle& x) { x.lineToolQuery(kind); });
    return true;
}

bool attach(const QStringList& w, Args& a, Command* out) {
    sim::Service service = sim::Service::CoreRpc;
    bool fail = false;
    if (!a.count(2, 2))
        return false;
    // w[1] may be read only after the count above has passed.
    if (!serviceByName(w[1], &service))
        return a.fail(QStringLiteral("attach: '%1' is not %2").arg(w[1], services().join('|')));
    // onOff() sets true for the first word given, so here "fail" is the true case.
    if (!a.onOff(2, "fail", "ok", &fail))
        return false;
    // Written without onVehicle(), which ignores the error string and always succeeds; this
    // closure needs both the context and a way to fail.
    out->run = [service, fail](Context& c, QString* e) {
        // Tested when the command runs, not when it is parsed, since only then does the context
        // tell whether the plug-in has started.
        if (c.started) {
            *e = QStringLiteral("attach only works before the plug-in starts (at time 0)");
            return false;
        }
        sim::setAttach(service, !fail);
        return true;
    };
    return true;
}

} // namespace handlers
} // namespace host
