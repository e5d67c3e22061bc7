/*
 * Parses expect lines and compares values with pattern words. parseExpect takes off what the kinds
 * share, 'within' at the end and 'no' at the front with its 'for', and hands the remaining words
 * to the parser of the row their first word selects. The row's kind is stored in what, and check
 * and unknownName find the row again through it. A caller looks repeatedly until check holds, sets
 * settled or the deadline passes.
 */
#include "commands/expect.h"

#include "commands/expect_kinds.h"

#include <algorithm>

namespace host {

Probe::~Probe() = default;

namespace {

bool fail(QString* error, const QString& message) {
    *error = message;
    return false;
}

QString seconds(qint64 ms) {
    return QString::number(ms / 1000.0, 'g', 10);
}

} // namespace

bool matchesWord(const QString& pattern, const QVariant& value) {
    if (pattern == QLatin1String("*"))
        return true;
    // A bool matches only 0, 1, true and false in any case; another word such as "yes" matches
    // neither state.
    if (value.type() == QVariant::Bool) {
        const QString p = pattern.toLower();
        if (p == "1" || p == "true")
            return value.toBool();
        if (p == "0" || p == "false")
            return !value.toBool();
        return false;
    }
    const QString text = value.toString();
    if (pattern == text)
        return true;
    bool a = false, b = false;
    const double want = pattern.toDouble(&a);
    const double have = text.toDouble(&b);
    return a && b && want == have;
}

QStringList nearestNames(const QStringList& names, const QString& name, int n) {
    // Edits between two names, ignoring case: the classic two-row table.
    auto distance = [](const QString& a, const QString& b) {
        // row[j] is the distance from the part of a read so far to the first j letters of b.
        // Swapped letters cost two edits: "gaer" to "gear" is 2.
        QVector<int> row(b.size() + 1);
        for (int j = 0; j <= b.size(); ++j)
            row[j] = j;
        for (int i = 1; i <= a.size(); ++i) {
            // Keeps the upper left cell, which the update of row is about to overwrite.
            int diagonal = row[0];
            row[0] = i;
            for (int j = 1; j <= b.size(); ++j) {
                const int up = row[j];
                const bool same = a[i - 1].toLower() == b[j - 1].toLower();
                row[j] = qMin(qMin(row[j] + 1, row[j - 1] + 1), diagonal + (same ? 0 : 1));
                diagonal = up;
            }
        }
        return row[b.size()];
    };
    QVector<QPair<int, QString>> scored;
    for (const QString& candidate : names)
        scored.append({distance(candidate, name), candidate});
    // Stable, so names at the same distance stay in the order they were given.
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    QStringList out;
    for (const auto& s : scored) {
        if (out.size() == n)
            break;
        if (!out.contains(s.second))
            out << s.second;
    }
    return out;
}

bool parseExpect(const QStringList& input, Expectation* out, QString* error) {
    QStringList w = input;
    Expectation e;
    // Taken off before the kind is known, so a kind's parser does not see it: "speed 50 within 2"
    // leaves "speed 50" and 2000 ms.
    if (w.size() >= 2 && w[w.size() - 2].toLower() == "within") {
        if (!parseExpectSeconds(w.last(), &e.withinMs) || e.withinMs > kMaxWithinMs)
            return fail(error, QStringLiteral("expect: within takes seconds from 0 to %1, not '%2'")
                                   .arg(kMaxWithinMs / 1000)
                                   .arg(w.last()));
        w = w.mid(0, w.size() - 2);
        e.withinGiven = true;
    }
    if (w.isEmpty())
        return fail(error, QStringLiteral("expect: what? (NAME VALUE, vehicle, frame, signal, "
                                          "screen, item, image or error)"));
    // Set after 'within' is gone, because failure() adds the deadline itself; 'no' and 'for' stay
    // in the text.
    e.text = w.join(' ');
    if (w[0].toLower() == "no") {
        const QString what = w.value(1).toLower();
        if (expectKindOf(w.mid(1), true) == nullptr)
            return fail(error, QStringLiteral("expect no: give signal NAME, frame OPCODE or "
                                              "error TEXT"));
        if (e.withinMs != kDefaultWithinMs)
            return fail(error, QStringLiteral("expect no %1: the window is 'for SECONDS', "
                                              "not within")
                                   .arg(what));
        e.absent = true;
        // Without 'for' there is no window to wait through, only the look back.
        e.withinMs = 0;
        QString window;
        if (takeTrailingWord(&w, "for", &window) &&
            (!parseExpectSeconds(window, &e.withinMs) || e.withinMs > kMaxWithinMs))
            return fail(error, QStringLiteral("expect no %1: for takes seconds from 0 to %2, "
                                              "not '%3'")
                                   .arg(what)
                                   .arg(kMaxWithinMs / 1000)
                                   .arg(window));
        w = w.mid(1);
    }
    // Not null here: only the 'no' form can lack a row, and that was refused above.
    const ExpectKind& kind = *expectKindOf(w, e.absent);
    e.what = kind.what;
    // out is written only after the kind's parser succeeds, so a failed line leaves it as it was.
    if (!kind.parse(w, &e, error))
        return false;
    *out = e;
    return true;
}

// Clears settled first, so a kind's check needs to set it only when waiting is pointless.
bool Expectation::check(Probe& probe, quint64 since, QString* got, bool* settled) const {
    *settled = false;
    return expectKind(what).check(*this, probe, since, got, settled);
}

QString Expectation::unknownName(Probe& probe) const {
    const ExpectKind& kind = expectKind(what);
    return kind.unknownName != nullptr ? kind.unknownName(*this, probe) : QString();
}

QString Expectation::failure(const QString& got) const {
    if (absent || (what == Image && withinMs == 0))
        return QStringLiteral("expected %1, got %2").arg(text, got);
    return QStringLiteral("expected %1 within %2 s, got %3").arg(text, seconds(withinMs), got);
}

} // namespace host
