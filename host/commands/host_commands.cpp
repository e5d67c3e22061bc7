/*
 * Turns the words of the host's own commands into a Command, refusing a malformed line before
 * anything is run. Most handlers leave a closure in out->run, which later acts through the
 * Context: on the stage for screens, pointer and screenshots, on the session for ending and
 * dumping, on the source for output and tracing. The closures hold copies of what they need, since
 * they outlive the parsing. Expectations, ramps and clock moves set no closure; they fill in other
 * fields of the Command for its runner to act on.
 */
#include <QRegularExpression>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "commands/command_table.h"
#include "commands/handlers.h"
#include "commands/words.h"

namespace host {
namespace handlers {

bool show(const QStringList& w, Args& a, Command* out) {
    // Which screens there are, the display says once it has loaded.
    if (!a.count(1, 1))
        return false;
    const QString& s = w[1];
    // The name is also kept outside the closure, so it can be read without running the command;
    // expect does the same for a screen.
    out->screen = s;
    out->run = [s](Context& c, QString* e) { return c.stage->show(s, e); };
    return true;
}

bool pointer(const QStringList& w, Args& a, Command* out) {
    const QString name = w[0].toLower();
    const bool tap = name == "tap";
    // Only tap may leave out the position; press, move and release need target, X and Y.
    if (!a.count(tap ? 1 : 3, 3))
        return false;
    // Three words are a name, a target and a lone coordinate. Only tap gets this far with them, as
    // the count above stops the others.
    if (w.size() == 3)
        return a.fail(QStringLiteral("%1: give both X and Y, or neither").arg(name));
    double x = 0, y = 0;
    const bool hasPos = w.size() == 4;
    if (hasPos && (!a.coordinate(2, &x) || !a.coordinate(3, &y)))
        return false;
    const Pointer kind = tap               ? Pointer::Tap
                         : name == "press" ? Pointer::Press
                         : name == "move"  ? Pointer::Move
                                           : Pointer::Release;
    const QString& target = w[1];
    out->run = [kind, target, hasPos, x, y](Context& c, QString* e) {
        const QPointF pos(x, y);
        // pos lives only for this call, so the stage is lent a pointer to it; null means that no
        // position was given.
        return c.stage->pointer(kind, target, hasPos ? &pos : nullptr, e);
    };
    return true;
}

bool screenshot(const QStringList& w, Args& a, Command* out) {
    if (!a.count(1, 2))
        return false;
    static const QRegularExpression kName(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    const QString& shot = w[1];
    // The pattern has no slash, and the second test turns away names such as ".." that the pattern
    // alone would let through.
    if (!kName.match(shot).hasMatch() || shot.startsWith('.'))
        return a.fail(QStringLiteral("screenshot: '%1' is not a plain file name").arg(shot));
    bool displayOnly = false;
    if (w.size() == 3 && !a.onOff(2, "display", "window", &displayOnly))
        return false;
    out->run = [shot, displayOnly](Context& c, QString* e) {
        // Whether screenshots can be taken is known only at run time, and this refusal is for
        // client sources alone; for others the stage decides.
        if (c.source != nullptr && c.source->isClient() && !c.stage->takesScreenshots()) {
            *e = QStringLiteral("screenshot %1 not written: the host runs without "
                                "--screenshot-dir")
                     .arg(shot);
            return false;
        }
        return c.stage->screenshot(shot, displayOnly, e);
    };
    return true;
}

bool endOrQuit(const QStringList& w, Args& a, Command* out) {
    if (!a.count(0, 0))
        return false;
    const bool quit = w[0].toLower() == "quit";
    out->run = [quit](Context& c, QString*) {
        if (quit)
            c.session->quit();
        else
            c.session->end();
        return true;
    };
    return true;
}

bool dump(const QStringList&, Args& a, Command* out) {
    if (!a.count(0, 0))
        return false;
    out->run = [](Context& c, QString*) {
        c.source->output(QString::fromUtf8(c.session->dump()));
        return true;
    };
    return true;
}

bool trace(const QStringList&, Args& a, Command* out) {
    bool on = false;
    if (!a.count(1, 1) || !a.onOff(1, "on", "off", &on))
        return false;
    out->run = [on](Context& c, QString*) {
        c.source->setTrace(on);
        return true;
    };
    return true;
}

bool expect(const QStringList& w, Args& a, Command* out) {
    auto e = std::make_shared<Expectation>();
    if (!parseExpect(w.mid(1), e.get(), a.error()))
        return false;
    // value(0) yields an empty string if the pattern has no entries, where indexing would be out
    // of range.
    if (e->what == Expectation::Screen)
        out->screen = e->pattern.value(0);
    out->expect = e;
    return true;
}

bool ramp(const QStringList& w, Args& a, Command* out) {
    if (w.size() < 5)
        return a.fail(QStringLiteral("ramp takes a vehicle command, FROM, TO and SECONDS "
                                     "(ramp sensor rlm 150 20 3.0)"));
    // FROM, TO and SECONDS are counted from the end, so the vehicle command may have any number of
    // words. In "ramp sensor rlm 150 20 3.0" n is 6, the ends are w[3] and w[4], and the base is
    // the two words from w[1].
    const int n = w.size();
    int ends[2] = {0, 0};
    for (int i : {0, 1})
        if (!toInteger(w[n - 3 + i], &ends[i]) || std::abs(ends[i]) > 999999)
            return a.fail(QStringLiteral("ramp: '%1' is not a whole number").arg(w[n - 3 + i]));
    const int from = ends[0];
    const int to = ends[1];
    const qint64 ms = std::llround(w[n - 1].toDouble() * 1000.0);
    // Asked before the general duration check, so that too fine a time gets its own message.
    const QString finer = finerThanMilliseconds(w[n - 1]);
    if (!finer.isEmpty())
        return a.fail(QStringLiteral("ramp: %1").arg(finer));
    if (!isDecimal(w[n - 1], 4, 3) || ms <= 0 || ms > qint64(3600) * 1000)
        return a.fail(QStringLiteral("ramp: '%1' is not a duration from 0.001 to 3600 seconds")
                          .arg(w[n - 1]));
    auto r = std::make_shared<Ramp>();
    r->base = w.mid(1, n - 4);
    r->from = from;
    r->to = to;
    r->durationMs = ms;
    const qint64 span = std::abs(static_cast<qint64>(to) - from);
    // No more steps than whole values to pass through: 150 to 20 spans 130, so at most 130 steps
    // however long the ramp. At least one remains when both ends are equal or the time is shorter
    // than a step.
    r->count = qMax<qint64>(1, qMin(span, ms / kRampStepMs));
    // A step's checks are ranges: when the last step passes, so do those between.
    // When it fails, the first step that fails is found in a few tries and named.
    auto fails = [&r](qint64 k, QString* message) {
        Command step;
        QString why;
        if (!r->step(k, &step, &why))
            *message = QStringLiteral("ramp: %1").arg(why);
        else if (step.kind != Command::Vehicle)
            *message =
                QStringLiteral("ramp works on vehicle commands, not '%1'").arg(r->base.value(0));
        else
            return false;
        return true;
    };
    QString message;
    // Step 0 shows up a bad base command at once, and its success gives the search below its
    // passing end.
    if (fails(0, &message))
        return a.fail(message);
    if (fails(r->count, &message)) {
        qint64 good = 0;
        qint64 bad = r->count;
        // good always passes and bad always fails, until they are neighbours. With 130 steps and
        // the first failure at 100, the tries are 65, 97, 113, 105, 101, 99 and 100.
        while (bad - good > 1) {
            const qint64 mid = good + (bad - good) / 2;
            QString m;
            if (fails(mid, &m))
                bad = mid;
            else
                good = mid;
        }
        // The search threw its messages away and may have ended on a passing step, so the failing
        // one is built again for its text.
        fails(bad, &message);
        return a.fail(message);
    }
    out->ramp = r;
    out->durationMs = ms;
    return true;
}

bool help(const QStringList&, Args& a, Command* out) {
    if (!a.count(0, 0))
        return false;
    out->run = [](Context& c, QString*) {
        for (const QString& line : commandHelp())
            c.source->output(line);
        return true;
    };
    return true;
}

bool advance(const QStringList& w, Args& a, Command* out) {
    const bool settle = w[0].toLower() == "settle";
    if (!a.count(settle ? 0 : 1, settle ? 0 : 1))
        return false;
    qint64 ms = 0;
    if (!settle && !a.seconds(1, kMaxAdvanceMs, &ms))
        return false;
    // settle comes through here with a duration of 0, so the flag, not the duration, marks a clock
    // command.
    out->movesClock = true;
    out->durationMs = ms;
    return true;
}

} // namespace handlers
} // namespace host
