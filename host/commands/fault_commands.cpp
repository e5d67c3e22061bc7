// The vehicle misbehaving on cue: raw notifications of any kind, reads that
// fail or come back short, services that detach and come back.

#include <climits>

#include "commands/handlers.h"
#include "vehicle.h"

namespace host {
namespace handlers {

namespace v = sim::vehicle;

// The length test comes before a.count() so that an overlong payload gets the simulator's own
// message, not one about the number of words. w holds the name, the opcode and then the bytes, so
// limit + 2 words still fit and w.size() - 2 is the payload's length.
bool notify(const QStringList& w, Args& a, Command* out) {
    const int limit = static_cast<int>(sim::kMaxNotifyPayload);
    if (w.size() > limit + 2)
        return a.fail(QStringLiteral("notify: %1")
                          .arg(QString::fromStdString(
                              sim::notifyPayloadError(static_cast<size_t>(w.size() - 2)))));
    int opcode = 0;
    if (!a.count(1, limit + 1) || !a.integer(1, 0, 65535, &opcode))
        return false;
    // An opcode with no further words leaves the payload empty, which parsing accepts. What
    // notifyRaw() refuses beyond these checks shows only when the command runs.
    std::vector<uint8_t> payload;
    for (int i = 2; i < w.size(); ++i) {
        int b = 0;
        if (!a.integer(i, 0, 255, &b))
            return false;
        payload.push_back(static_cast<uint8_t>(b));
    }
    // The closure runs after this handler has returned, so it keeps its own copy of the payload.
    // The opcode was held to 0..65535 above, so the narrowing cast loses nothing.
    out->run = [opcode, payload](Context& c, QString* e) {
        std::string why;
        if (c.vehicle->notifyRaw(static_cast<uint16_t>(opcode), payload, &why))
            return true;
        *e = QStringLiteral("notify: %1").arg(QString::fromStdString(why));
        return false;
    };
    return true;
}

bool videoNotify(const QStringList&, Args& a, Command* out) {
    int kind = 0;
    int status = 0;
    if (!a.count(2, 2) || !a.integer(1, 0, 65535, &kind) || !a.integer(2, 0, 255, &status))
        return false;
    out->run = [kind, status](Context& c, QString*) {
        c.vehicle->notifyVideo(kind, status);
        return true;
    };
    return true;
}

// Sends through the same notifyCommon() as commonNotify, but with the id fixed and the state held
// to 0..255.
bool clampNotify(const QStringList&, Args& a, Command* out) {
    int state = 0;
    if (!a.count(1, 1) || !a.state(1, clampStates(), 0, 255, &state))
        return false;
    out->run = [state](Context& c, QString*) {
        c.vehicle->notifyCommon(APP_COMM_ID_CLAMP_POWER, state);
        return true;
    };
    return true;
}

// The state may be any int, negative ones included; only the id is held to 16 bits.
bool commonNotify(const QStringList&, Args& a, Command* out) {
    int id = 0, state = 0;
    if (!a.count(2, 2) || !a.integer(1, 0, 65535, &id) || !a.integer(2, INT_MIN, INT_MAX, &state))
        return false;
    out->run = [id, state](Context& c, QString*) {
        c.vehicle->notifyCommon(id, state);
        return true;
    };
    return true;
}

// The first count only bounds the line, so that w[2] can be read; each branch then sets its own
// count, as off takes no value and error and short need one.
bool readFault(const QStringList& w, Args& a, Command* out) {
    int opcode = 0, value = 0, times = 1;
    if (!a.count(2, 4) || !a.integer(1, 0, 65535, &opcode))
        return false;
    const QString how = w[2].toLower();
    if (how == "off") {
        if (!a.count(2, 2))
            return false;
        times = 0;
    } else if (how == "error") {
        if (!a.count(3, 4) || !a.integer(3, -2147483647, 2147483647, &value))
            return false;
        if (value == 0)
            return a.fail(QStringLiteral("read-fault: error 0 is a good read; give another code"));
    } else if (how == "short") {
        if (!a.count(3, 4) || !a.integer(3, 0, 255, &value))
            return false;
    } else {
        return a.fail(QStringLiteral("read-fault: '%1' is not error|short|off").arg(w[2]));
    }
    // A fifth word can only follow error or short, since off has already refused it. Without that
    // word the fault is set for one time; "always" is passed on as -1.
    if (w.size() == 5 && w[4].toLower() == "always")
        times = -1;
    else if (w.size() == 5 && !a.integer(4, 1, 1000000, &times))
        return false;
    const bool error = how == "error";
    out->run = [opcode, error, value, times](Context& c, QString*) {
        // One value serves both faults, and the other argument gets its neutral number: "error 5"
        // passes 5 and -1, "short 3" passes 0 and 3. A short read of 0 bytes thus stays distinct
        // from -1, no shortening.
        c.vehicle->setReadFault(static_cast<uint16_t>(opcode), error ? value : 0,
                                error ? -1 : value, times);
        return true;
    };
    return true;
}

// The count must pass before w[1] is read. "back" makes the flag true and "detach" false, and
// setServiceUp() takes it as it is.
bool service(const QStringList& w, Args& a, Command* out) {
    sim::Service which = sim::Service::CoreRpc;
    bool back = false;
    if (!a.count(2, 2))
        return false;
    if (!serviceByName(w[1], &which))
        return a.fail(QStringLiteral("service: '%1' is not core|video|common").arg(w[1]));
    if (!a.onOff(2, "back", "detach", &back))
        return false;
    out->run = [which, back](Context& c, QString*) {
        c.vehicle->setServiceUp(which, back);
        return true;
    };
    return true;
}

} // namespace handlers
} // namespace host
