// A capture played back: the car's answers to the plug-in's reads, queued in
// the order the car gave them, and a vehicle that says nothing of its own.

#include <climits>

#include "commands/handlers.h"
#include "vehicle.h"

namespace host {
namespace handlers {

namespace {

// "result CODE" from word i on, when it is there; i moves past it.
bool takeResult(const QStringList& w, Args& a, int* i, int* result) {
    // Without the word, i and *result stay as they are, so the caller's initial 0 stands.
    if (*i < w.size() && w[*i].toLower() == "result") {
        if (!a.integer(*i + 1, INT_MIN + 1, INT_MAX, result))
            return false;
        *i += 2;
    }
    return true;
}

// Refuses leftover words; i must already be past everything the caller has read.
bool end(const QStringList& w, Args& a, int i) {
    if (i < w.size())
        return a.fail(QStringLiteral("reply: '%1' is not expected here").arg(w[i]));
    return true;
}

// Reads w[1] as the opcode, then options, then bytes. "reply 300 length 8 1 2" gives opcode 300,
// length 8 and the bytes 1 and 2. A length of -1 means none was given, since the accepted range
// starts at 0.
bool replyCore(const QStringList& w, Args& a, Command* out) {
    int opcode = 0, result = 0, length = -1;
    if (!a.integer(1, 0, 65535, &opcode))
        return false;
    int i = 2;
    // The options may come in either order, and a repeated one overrides the earlier. The first
    // other word ends them, and from there on each word is read as a byte.
    for (bool more = true; more && i < w.size();) {
        const QString word = w[i].toLower();
        if (word == "result") {
            if (!takeResult(w, a, &i, &result))
                return false;
        } else if (word == "length") {
            if (!a.integer(i + 1, 0, 255, &length))
                return false;
            i += 2;
        } else {
            more = false;
        }
    }
    std::vector<uint8_t> bytes;
    constexpr int kMaxBytes = 255;
    if (w.size() - i > kMaxBytes)
        return a.fail(QStringLiteral("reply: a reply holds at most %1 bytes").arg(kMaxBytes));
    for (; i < w.size(); ++i) {
        int b = 0;
        if (!a.integer(i, 0, 255, &b))
            return false;
        bytes.push_back(static_cast<uint8_t>(b));
    }
    // Parsing must not queue anything itself: a scenario line is parsed when its file is read and
    // again when it is due. The values are captured by copy because run outlives these locals.
    out->run = [opcode, bytes, result, length](Context&, QString*) {
        sim::pushReply(static_cast<uint16_t>(opcode), bytes, result, length);
        return true;
    };
    return true;
}

} // namespace

// The upper bound leaves room for the longest form: an opcode, two options of two words each and
// 255 bytes make 260.
bool reply(const QStringList& w, Args& a, Command* out) {
    if (!a.count(1, 300))
        return false;
    const QString which = w[1].toLower();
    int result = 0;
    if (which == "reverse") {
        int status = 0, i = 3;
        // The order matters: takeResult moves i past the result before end looks for leftovers. In
        // "reply reverse 1 result 5", i goes from 3 to 5, the number of words.
        if (!a.integer(2, 0, 255, &status) || !takeResult(w, a, &i, &result) || !end(w, a, i))
            return false;
        out->run = [status, result](Context&, QString*) {
            sim::pushReverseStatus(static_cast<uint8_t>(status), result);
            return true;
        };
        return true;
    }
    if (which == "conn") {
        int v[5] = {};
        // The five states fill w[2] to w[6], so a result can start at w[7] at the earliest.
        int i = 7;
        for (int k = 0; k < 5; ++k)
            if (!a.integer(2 + k, INT_MIN, INT_MAX, &v[k]))
                return false;
        if (!takeResult(w, a, &i, &result) || !end(w, a, i))
            return false;
        app_com_bsw_pdc_conn_sts_t states{v[0], v[1], v[2], v[3], v[4]};
        out->run = [states, result](Context&, QString*) {
            sim::pushConnStates(states, result);
            return true;
        };
        return true;
    }
    if (which == "bsw-sys") {
        int value = 0, i = 3;
        if (!a.integer(2, INT_MIN, INT_MAX, &value) || !takeResult(w, a, &i, &result) ||
            !end(w, a, i))
            return false;
        out->run = [value, result](Context&, QString*) {
            sim::pushBswSysInfo(value, result);
            return true;
        };
        return true;
    }
    // Any other word is taken as an opcode, so a misspelt kind fails there as a bad number.
    return replyCore(w, a, out);
}

bool replay(const QStringList&, Args& a, Command* out) {
    if (!a.count(0, 0))
        return false;
    out->run = [](Context& c, QString* e) {
        // Checked when the command runs, because parsing has no Context to ask.
        if (c.started) {
            *e = QStringLiteral("replay only works before the plug-in starts (at time 0)");
            return false;
        }
        c.vehicle->setReplay(true);
        return true;
    };
    return true;
}

} // namespace handlers
} // namespace host
