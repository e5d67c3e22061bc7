/*
 * Turns the text of a command into a Command that can be run later. splitWords() cuts a line into
 * words, and parseCommand() offers them first to the host commands and then to the vehicle ones.
 * Arguments are checked while parsing, and the resulting closures hold their values by copy, so a
 * run needs only the Context it is given. expect and ramp leave data in the Command instead of a
 * closure, and ramp sends each of its steps through parseCommand() again. A parser that refuses
 * its words returns false with a message in *error.
 */
#include "commands.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdlib>

#include "vehicle.h"
#include "words.h"

namespace host {

namespace v = sim::vehicle;

Stage::~Stage() = default;
Source::~Source() = default;

namespace {

// The position in this list is cast to v::ClimateItem, so the order has to follow that enum:
// blower is 2, and an entry put in the middle shifts those after it.
const QStringList kClimateItems = {"ac",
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
// Cast by position to v::SeatItem, as kSensors is to v::Sensor and kConnections to v::Connection;
// their orders are bound in the same way.
const QStringList kSeatItems = {"driverheat", "passengerheat", "drivervent", "passengervent"};
const QStringList kSensors = {"fl", "flm", "frm", "fr", "rl", "rlm", "rrm", "rr"};
const QStringList kConnections = {"bsw", "front", "rear", "hfront", "hrear"};
// Here and in the two lists below, the position is the value handed to the vehicle: on is 2 for
// the clamp, the same as typing 2.
const QStringList kClamp = {"off", "acc", "on", "crank"};
const QStringList kConnStates = {"disconnected", "connected", "fault"};
const QStringList kPdcStates = {"off", "on", "fault"};

// Pointer positions stay far inside the int range the window's events use.
constexpr double kMaxCoordinate = 1000000;

// Decimal ("045" is 45, never octal) or hexadecimal with 0x ("0x2c" is 44).
bool toInteger(const QString& word, int* out) {
    // Stays false unless one of the branches converts the word, so an empty word is refused.
    bool ok = false;
    const QStringView w(word);
    const bool negative = w.startsWith(QLatin1Char('-'));
    // The hexadecimal form takes no sign: -0x10 does not start with 0 and goes to the decimal
    // branch.
    if (w.size() > 2 && w[0] == '0' && (w[1] == 'x' || w[1] == 'X')) {
        // toInt() in base 16 accepts a sign of its own, so without this check 0x-5 would pass as
        // -5.
        for (QChar c : w.mid(2))
            if (!isHexDigit(c.unicode()))
                return false;
        *out = w.mid(2).toInt(&ok, 16);
    } else if (isDigits(w.mid(negative ? 1 : 0), 1, w.size())) {
        *out = w.toInt(&ok, 10);
    }
    // A number too big for int leaves ok false as well, with 0 already stored in *out; the result
    // counts only when this returns true.
    return ok;
}

// Small helpers that write the error and return false.
class Args {
public:
    // Keeps a reference to the words and the caller's error pointer, so an Args must not outlive
    // the parse call that made it. Word 0 is the command's name, hence index i is the i-th
    // argument.
    Args(const QStringList& w, QString* error) : m_w(w), m_error(error) {}

    bool count(int min, int max) {
        const int n = m_w.size() - 1;
        if (n >= min && n <= max)
            return true;
        if (min == max)
            return fail(QStringLiteral("%1 takes %2 argument(s)").arg(m_w[0]).arg(min));
        return fail(QStringLiteral("%1 takes %2 to %3 arguments").arg(m_w[0]).arg(min).arg(max));
    }
    // value(i) gives an empty string for a missing word, so a short command ends in the error
    // below and not in an index out of range. The typed word is lowered before the search, so the
    // names in the list have to be lower case.
    bool choice(int i, const QStringList& names, int* out) {
        const int at = names.indexOf(m_w.value(i).toLower());
        if (at < 0)
            return fail(QStringLiteral("%1: '%2' is not one of %3")
                            .arg(m_w[0], m_w.value(i), names.join('|')));
        *out = at;
        return true;
    }
    // A name of the list or a number.
    bool state(int i, const QStringList& names, int min, int max, int* out) {
        const int at = names.indexOf(m_w.value(i).toLower());
        if (at >= 0) {
            *out = at;
            return true;
        }
        // Asks integer() to stay silent, because the message below names both accepted forms.
        if (integer(i, min, max, out, false))
            return true;
        return fail(QStringLiteral("%1: '%2' is neither %3 nor a number from %4 to %5")
                        .arg(m_w[0], m_w.value(i), names.join('|'))
                        .arg(min)
                        .arg(max));
    }
    // Both limits are included, and *out is written only on success, so a caller's default
    // survives a refusal.
    bool integer(int i, int min, int max, int* out, bool report = true) {
        int value = 0;
        if (toInteger(m_w.value(i), &value) && value >= min && value <= max) {
            *out = value;
            return true;
        }
        if (!report)
            return false;
        return fail(QStringLiteral("%1: '%2' is not a number from %3 to %4")
                        .arg(m_w[0], m_w.value(i))
                        .arg(min)
                        .arg(max));
    }
    // A finite decimal number, fractions and exponents allowed (recordings
    // write them so); no NaN, no infinity, nothing beyond kMaxCoordinate.
    bool coordinate(int i, double* out) {
        bool ok = false;
        *out = m_w.value(i).toDouble(&ok);
        if (ok && std::isfinite(*out) && std::fabs(*out) <= kMaxCoordinate)
            return true;
        return fail(QStringLiteral("%1: '%2' is not a coordinate from %3 to %4")
                        .arg(m_w[0], m_w.value(i))
                        .arg(-kMaxCoordinate, 0, 'f', 0)
                        .arg(kMaxCoordinate, 0, 'f', 0));
    }
    // The first of the two words means true, whatever it says: attach passes fail and ok, and gets
    // true for fail. Both have to be given in lower case.
    bool onOff(int i, const QString& on, const QString& off, bool* out) {
        const QString w = m_w.value(i).toLower();
        if (w == on || w == off) {
            *out = w == on;
            return true;
        }
        return fail(QStringLiteral("%1: '%2' is not %3|%4").arg(m_w[0], m_w.value(i), on, off));
    }
    // Returns false every time, so that a parser can report and leave in one return statement.
    bool fail(const QString& message) {
        *m_error = message;
        return false;
    }

private:
    const QStringList& m_w;
    QString* m_error;
};

using Run = std::function<bool(Context&, QString*)>;

// A vehicle event with nothing to check at run time.
Run onVehicle(std::function<void(v::Vehicle&)> f) {
    // The closure owns a copy of f, so it can run after the parser has returned, and more than
    // once.
    return [f](Context& c, QString*) {
        f(*c.vehicle);
        return true;
    };
}

bool parseVehicle(const QStringList& w, Command* out, QString* error) {
    Args a(w, error);
    const QString name = w[0].toLower();
    // Set before the name is looked at; attach changes it to Boot further down. parseRamp() relies
    // on the kind to tell which commands it may repeat.
    out->kind = Command::Vehicle;
    if (name == QLatin1String("reverse")) {
        bool on;
        if (!a.count(1, 1) || !a.onOff(1, "on", "off", &on))
            return false;
        out->run = onVehicle([on](v::Vehicle& x) { x.setReverse(on); });
    } else if (name == QLatin1String("camera")) {
        bool ok;
        if (!a.count(1, 1) || !a.onOff(1, "ok", "lost", &ok))
            return false;
        out->run = onVehicle([ok](v::Vehicle& x) { x.setCameraSignal(ok); });
    } else if (name == QLatin1String("pdc")) {
        int side, status;
        if (!a.count(2, 2) || !a.choice(1, {"front", "rear", "all"}, &side) ||
            !a.state(2, kPdcStates, 0, 255, &status))
            return false;
        out->run = onVehicle([side, status](v::Vehicle& x) {
            // The first two positions of the choice list stand for v::kFront and v::kRear and have
            // to match those constants. The third, all, equals neither, so both conditions hold
            // and both systems are set.
            if (side != v::kRear)
                x.setPdcSystem(v::kFront, status);
            if (side != v::kFront)
                x.setPdcSystem(v::kRear, status);
        });
    } else if (name == QLatin1String("sensor")) {
        int s;
        // Only level takes a third argument. The wide count makes w[2] present for the test below,
        // and each branch then narrows it to its own number.
        if (!a.count(2, 3) || !a.choice(1, kSensors, &s))
            return false;
        const v::Sensor sensor = static_cast<v::Sensor>(s);
        const QString what = w[2].toLower();
        if (what == "level") {
            int level;
            if (w.size() == 4 && w[3].toLower() == "off") {
                // Lies outside the 0 to 255 a typed level may have, so off cannot be mistaken for
                // a raw value.
                level = -1;
            } else if (!a.count(3, 3) || !a.integer(3, 0, 255, &level)) {
                return false;
            }
            out->run = onVehicle([sensor, level](v::Vehicle& x) { x.setSensorRaw(sensor, level); });
        } else if (what == "fault" || what == "ok") {
            const bool faulty = what == "fault";
            if (!a.count(2, 2))
                return false;
            out->run =
                onVehicle([sensor, faulty](v::Vehicle& x) { x.setSensorFault(sensor, faulty); });
        } else {
            // The word clear skips the number check below and leaves this value in place; a
            // distance such as 40 replaces it.
            int cm = v::kNoObstacle;
            if (!a.count(2, 2) || (what != "clear" && !a.integer(2, 0, 10000, &cm)))
                return false;
            out->run = onVehicle([sensor, cm](v::Vehicle& x) { x.setSensorDistance(sensor, cm); });
        }
    } else if (name == QLatin1String("coding")) {
        int variant;
        if (!a.count(1, 1) || !a.integer(1, 0, 7, &variant))
            return false;
        out->run = onVehicle([variant](v::Vehicle& x) { x.setPdcCoding(variant); });
    } else if (name == QLatin1String("climate-unit")) {
        bool on;
        if (!a.count(1, 1) || !a.onOff(1, "on", "off", &on))
            return false;
        out->run = onVehicle([on](v::Vehicle& x) { x.setClimateUnitOn(on); });
    } else if (name == QLatin1String("climate")) {
        int item, value;
        if (!a.count(2, 2) || !a.choice(1, kClimateItems, &item) || !a.integer(2, 0, 255, &value))
            return false;
        out->run = onVehicle([item, value](v::Vehicle& x) {
            x.setClimateItem(static_cast<v::ClimateItem>(item), value);
        });
    } else if (name == QLatin1String("seat")) {
        int item, value;
        if (!a.count(2, 2) || !a.choice(1, kSeatItems, &item) || !a.integer(2, 0, 255, &value))
            return false;
        out->run = onVehicle(
            [item, value](v::Vehicle& x) { x.setSeatItem(static_cast<v::SeatItem>(item), value); });
    } else if (name == QLatin1String("clamp")) {
        int state;
        if (!a.count(1, 1) || !a.state(1, kClamp, 0, 255, &state))
            return false;
        out->run = onVehicle([state](v::Vehicle& x) { x.setClampPower(state); });
    } else if (name == QLatin1String("conn")) {
        int which, state;
        if (!a.count(2, 2) || !a.choice(1, kConnections, &which) ||
            !a.state(2, kConnStates, -128, 127, &state))
            return false;
        out->run = onVehicle([which, state](v::Vehicle& x) {
            x.setConnection(static_cast<v::Connection>(which), state);
        });
    } else if (name == QLatin1String("bsw-sys")) {
        int value;
        if (!a.count(1, 1) || !a.integer(1, -128, 127, &value))
            return false;
        out->run = onVehicle([value](v::Vehicle& x) { x.setBswSysInfo(value); });
    } else if (name == QLatin1String("avm-view")) {
        int view;
        if (!a.count(1, 1) || !a.integer(1, 0, 255, &view))
            return false;
        out->run = onVehicle([view](v::Vehicle& x) { x.setAvmView(view); });
    } else if (name == QLatin1String("linetool")) {
        int kind;
        if (!a.count(1, 1) || !a.integer(1, 0, 255, &kind))
            return false;
        out->run = onVehicle([kind](v::Vehicle& x) { x.lineToolQuery(kind); });
    } else if (name == QLatin1String("notify")) {
        int opcode;
        // The count includes the opcode, so at most 63 payload bytes follow. The limits of 65535
        // here and 255 below let the later casts to 16 and 8 bits keep the value: notify 0x10 1
        // 255 sends opcode 16 with the bytes 1 and 255.
        if (!a.count(1, 64) || !a.integer(1, 0, 65535, &opcode))
            return false;
        std::vector<uint8_t> payload;
        for (int i = 2; i < w.size(); ++i) {
            int b;
            if (!a.integer(i, 0, 255, &b))
                return false;
            payload.push_back(static_cast<uint8_t>(b));
        }
        out->run = onVehicle([opcode, payload](v::Vehicle& x) {
            x.notifyRaw(static_cast<uint16_t>(opcode), payload);
        });
    } else if (name == QLatin1String("attach")) {
        sim::Service service;
        bool fail;
        if (!a.count(2, 2))
            return false;
        if (!serviceByName(w[1], &service))
            return a.fail(QStringLiteral("attach: '%1' is not core|video|common").arg(w[1]));
        if (!a.onOff(2, "fail", "ok", &fail))
            return false;
        out->kind = Command::Boot;
        // Not built with onVehicle(), since this command can still fail when it runs: whether the
        // plug-in has started is known only from the Context.
        out->run = [service, fail](Context& c, QString* e) {
            if (c.started) {
                *e = QStringLiteral("attach only works before the plug-in starts (at time 0)");
                return false;
            }
            sim::setAttach(service, !fail);
            return true;
        };
    } else {
        // The vehicle commands are tried last, so a name that neither parser has ends here.
        return a.fail(QStringLiteral("unknown command '%1'").arg(w[0]));
    }
    return true;
}

// Expands a ramp into ready-parsed steps. For ramp sensor rlm 150 20 3.0, n is 6, the base is
// sensor rlm, ms is 3000 and span is 130. If kRampStepMs were 100, count would be 30: step 1 falls
// at 100 ms with 150 - 4 = 146, step 15 at 1500 ms with 85, and step 30 at 3000 ms with 20.
bool parseRamp(const QStringList& w, Command* out, QString* error) {
    Args a(w, error);
    if (w.size() < 5)
        return a.fail(QStringLiteral("ramp takes a vehicle command, FROM, TO and SECONDS "
                                     "(ramp sensor rlm 150 20 3.0)"));
    const int n = w.size();
    // One leading minus is skipped before the digit check, so either end of the ramp may be below
    // zero.
    for (int i : {n - 3, n - 2})
        if (!isDigits(QStringView(w[i]).mid(w[i].startsWith('-') ? 1 : 0), 1, 6))
            return a.fail(QStringLiteral("ramp: '%1' is not a whole number").arg(w[i]));
    const int from = w[n - 3].toInt();
    const int to = w[n - 2].toInt();
    // Rounding keeps a product that lands just under a whole millisecond from losing one.
    const qint64 ms = std::llround(w[n - 1].toDouble() * 1000.0);
    if (!isDecimal(w[n - 1], 4, 3) || ms <= 0 || ms > 3600 * 1000)
        return a.fail(QStringLiteral("ramp: '%1' is not a duration from 0.001 to 3600 seconds")
                          .arg(w[n - 1]));
    const QStringList base = w.mid(1, n - 4);
    const qint64 span = std::abs(static_cast<qint64>(to) - from);
    // The number of intervals, not of steps. More than span of them would only repeat values, as
    // those are whole numbers. The lower bound of 1 avoids a division by zero when FROM equals TO
    // or the ramp is shorter than one step.
    const qint64 count = qMax<qint64>(1, qMin(span, ms / kRampStepMs));
    auto steps = std::make_shared<std::vector<RampStep>>();
    // Both ends are included, which makes count + 1 steps: the first is FROM at 0 and the last is
    // exactly TO at ms. Each is worked out from k afresh, so rounding errors do not add up.
    for (qint64 k = 0; k <= count; ++k) {
        RampStep step;
        step.atMs = ms * k / count;
        const int value = from + static_cast<int>(std::llround(double(to - from) * k / count));
        QString message;
        // The value goes in as the last word, and each step passes the command's own checks here.
        // A ramp of climate blower from 0 to 300 is therefore refused at parse time, at its first
        // step above 255.
        if (!parseCommand(base + QStringList{QString::number(value)}, &step.command, &message))
            return a.fail(QStringLiteral("ramp: %1").arg(message));
        // Refuses host commands, a ramp within a ramp, and attach, whose kind is Boot.
        if (step.command.kind != Command::Vehicle)
            return a.fail(
                QStringLiteral("ramp works on vehicle commands, not '%1'").arg(base.value(0)));
        steps->push_back(std::move(step));
    }
    out->kind = Command::Generator;
    out->steps = steps;
    out->durationMs = ms;
    return true;
}

// *known tells whether the name belongs to this parser, apart from whether the arguments were
// right. A host command with bad arguments returns false with *known true, so that parseCommand()
// keeps its message and does not go on to the vehicle commands, which would replace it with an
// unknown command.
bool parseHost(const QStringList& w, Command* out, QString* error, bool* known) {
    Args a(w, error);
    const QString name = w[0].toLower();
    *known = true;
    out->kind = Command::Host;
    if (name == QLatin1String("show")) {
        int screen;
        if (!a.count(1, 1) || !a.choice(1, screenNames(), &screen))
            return false;
        // Takes the spelling from the list, so the stage gets parking even when PARKING was typed.
        const QString s = screenNames()[screen];
        out->run = [s](Context& c, QString* e) { return c.stage->show(s, e); };
    } else if (name == QLatin1String("tap") || name == QLatin1String("press") ||
               name == QLatin1String("move") || name == QLatin1String("release")) {
        const bool tap = name == QLatin1String("tap");
        // A tap may name only its target; press, move and release need the position too.
        if (!a.count(tap ? 1 : 3, 3))
            return false;
        // Three words are a target with X alone. Only tap gets this far with them, as the count
        // above has refused the others.
        if (w.size() == 3)
            return a.fail(QStringLiteral("%1: give both X and Y, or neither").arg(name));
        double x = 0, y = 0;
        const bool hasPos = w.size() == 4;
        if (hasPos && (!a.coordinate(2, &x) || !a.coordinate(3, &y)))
            return false;
        const Pointer kind = tap                              ? Pointer::Tap
                             : name == QLatin1String("press") ? Pointer::Press
                             : name == QLatin1String("move")  ? Pointer::Move
                                                              : Pointer::Release;
        // Kept as typed, unlike the command's name, so upper and lower case reach the stage
        // unchanged.
        const QString target = w[1];
        out->run = [kind, target, hasPos, x, y](Context& c, QString* e) {
            // The stage gets a pointer to this local, valid only during the call, or null when no
            // position was given.
            const QPointF pos(x, y);
            return c.stage->pointer(kind, target, hasPos ? &pos : nullptr, e);
        };
    } else if (name == QLatin1String("screenshot")) {
        if (!a.count(1, 2))
            return false;
        static const QRegularExpression kName(QStringLiteral("^[A-Za-z0-9_.-]+$"));
        const QString shot = w[1];
        // The pattern lets no slash through, so the name cannot lead into another folder; the test
        // for a leading dot also rules out the names . and .. themselves.
        if (!kName.match(shot).hasMatch() || shot.startsWith('.'))
            return a.fail(QStringLiteral("screenshot: '%1' is not a plain file name").arg(shot));
        bool displayOnly = false;
        // Without the second argument displayOnly stays false, the same as writing window.
        if (w.size() == 3 && !a.onOff(2, "display", "window", &displayOnly))
            return false;
        out->run = [shot, displayOnly](Context& c, QString* e) {
            return c.stage->screenshot(shot, displayOnly, e);
        };
    } else if (name == QLatin1String("end") || name == QLatin1String("quit")) {
        if (!a.count(0, 0))
            return false;
        const bool quit = name == QLatin1String("quit");
        out->run = [quit](Context& c, QString*) {
            if (quit)
                c.stage->quit();
            else
                c.stage->end();
            return true;
        };
    } else if (name == QLatin1String("dump")) {
        if (!a.count(0, 0))
            return false;
        out->run = [](Context& c, QString*) {
            c.source->output(QString::fromUtf8(c.stage->dump()));
            return true;
        };
    } else if (name == QLatin1String("trace")) {
        bool on;
        if (!a.count(1, 1) || !a.onOff(1, "on", "off", &on))
            return false;
        out->run = [on](Context& c, QString*) {
            c.source->setTrace(on);
            return true;
        };
    } else if (name == QLatin1String("expect")) {
        auto e = std::make_shared<Expectation>();
        // parseExpect() gets the words after the name and the caller's error pointer, so its
        // message is passed on as it is.
        if (!parseExpect(w.mid(1), e.get(), error))
            return false;
        out->kind = Command::Expect;
        out->expect = e;
    } else if (name == QLatin1String("ramp")) {
        return parseRamp(w, out, error);
    } else {
        *known = false;
        // Leaves *error alone: parseVehicle() comes next and writes the message if it does not
        // know the name either.
        return false;
    }
    return true;
}

} // namespace

QStringList screenNames() {
    // parseHost() turns show's argument into a position in this list and back into a name, so the
    // entries have to be lower case for its search to find them.
    return {QStringLiteral("climate"), QStringLiteral("parking"), QStringLiteral("camera"),
            QStringLiteral("surround"), QStringLiteral("system")};
}

// Leaves *out untouched for an unknown name and writes no message; the caller reports it.
bool serviceByName(const QString& name, sim::Service* out) {
    const QString n = name.toLower();
    if (n == "core")
        *out = sim::Service::CoreRpc;
    else if (n == "video")
        *out = sim::Service::Video;
    else if (n == "common")
        *out = sim::Service::Common;
    else
        return false;
    return true;
}

// A # ends the line even inside a word: sensor fl 40#near gives sensor, fl and 40. A blank line or
// one with only a comment gives an empty list, which parseCommand() refuses, so a caller that
// allows such lines has to skip them first.
QStringList splitWords(const QString& line) {
    QStringList words;
    const QChar* const begin = line.constData();
    const QChar* const end = begin + line.size();
    const QChar* p = begin;
    for (;;) {
        while (p != end && isSpace(p->unicode()))
            ++p;
        if (p == end || *p == '#')
            return words;
        const QChar* const start = p;
        while (p != end && !isSpace(p->unicode()) && *p != '#')
            ++p;
        // Copies the characters, so the words stay valid after the line is gone.
        words.append(QString(start, static_cast<int>(p - start)));
    }
}

bool parseCommand(const QStringList& words, Command* out, QString* error) {
    if (words.isEmpty()) {
        *error = QStringLiteral("empty command");
        return false;
    }
    // Stored before parsing, so *out is already partly filled when a command is refused; use it
    // only after true.
    out->words = words;
    bool known = false;
    // The host commands go first, so a name in both parsers would be taken as a host command.
    const bool ok = parseHost(words, out, error, &known);
    if (known)
        return ok;
    return parseVehicle(words, out, error);
}

} // namespace host
