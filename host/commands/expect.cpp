#include "commands/expect.h"

#include "commands/words.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

#include "commands/commands.h"
#include "commands/meta_call.h"

namespace host {

Probe::~Probe() = default;

namespace {

bool fail(QString* error, const QString& message) {
    *error = message;
    return false;
}

// Seconds with up to three decimals, as scenario times are written.
bool parseSeconds(const QString& text, qint64* ms) {
    if (!isDecimal(text, 7, 3))
        return false;
    *ms = static_cast<qint64>(std::llround(text.toDouble() * 1000.0));
    return true;
}

bool parseCount(const QString& text, int* out) {
    if (!isDigits(text, 1, 6))
        return false;
    *out = text.toInt();
    return true;
}

QString seconds(qint64 ms) {
    return QString::number(ms / 1000.0, 'g', 10);
}

QString valueText(const QVariant& v) {
    if (!v.isValid())
        return QStringLiteral("nothing");
    return v.toString();
}

// The words a vehicle value compares as: list elements, or the words of a
// text ("00 01 02"), or the value itself.
QStringList valueWords(const QVariant& v) {
    if (v.type() == QVariant::List) {
        QStringList out;
        for (const QVariant& e : v.toList())
            out << valueText(e);
        return out;
    }
    if (v.type() == QVariant::String)
        return v.toString().split(' ', Qt::SkipEmptyParts);
    return {valueText(v)};
}

bool matchesList(const QStringList& pattern, bool openEnd, const QStringList& values) {
    if (values.size() < pattern.size() || (!openEnd && values.size() != pattern.size()))
        return false;
    for (int i = 0; i < pattern.size(); ++i)
        if (!matchesWord(pattern[i], values[i]))
            return false;
    return true;
}

QString signalText(const LoggedSignal& s) {
    return s.args.isEmpty() ? s.name : s.name + '(' + s.args.join(',') + ')';
}

bool matchesText(const QString& pattern, const QString& text) {
    if (!pattern.contains('*'))
        return pattern == text;
    const QRegularExpression re(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(pattern).replace(QStringLiteral("\\*"), QStringLiteral(".*"))));
    return re.match(text).hasMatch();
}

// Takes a trailing "NAME N" (count N, for SECONDS) off words.
bool takeTrailing(QStringList* words, const char* name, QString* value) {
    if (words->size() < 2 || (*words)[words->size() - 2].toLower() != QLatin1String(name))
        return false;
    *value = words->last();
    *words = words->mid(0, words->size() - 2);
    return true;
}

// The last few of a list, for messages.
QString lastOf(const QStringList& items, int n) {
    return QStringList(items.mid(qMax(0, items.size() - n))).join(QStringLiteral(", ")) +
           (items.size() > n ? QStringLiteral(" (last %1)").arg(n) : QString());
}

// Where the named signals occur in order in seen (exactly: one after the other).
bool inOrder(const QVector<LoggedSignal>& seen, const QStringList& names, bool exactly) {
    if (names.isEmpty())
        return true;
    for (int start = 0; start < seen.size(); ++start) {
        if (seen[start].name != names[0])
            continue;
        int next = 1;
        for (int i = start + 1; i < seen.size() && next < names.size(); ++i) {
            if (seen[i].name == names[next])
                ++next;
            else if (exactly)
                break;
        }
        if (next == names.size())
            return true;
        if (!exactly)
            return false; // the earliest start finds an order if any does
    }
    return false;
}

// FILE.png [display|window|ITEM] [tolerance LEVELS PERCENT%]
bool parseImage(QStringList w, PictureCheck* out, QString* error) {
    PictureCheck c;
    if (w.size() >= 3 && w[w.size() - 3].toLower() == QLatin1String("tolerance")) {
        const QString levels = w[w.size() - 2];
        QString percent = w.last();
        const bool hasSign = percent.endsWith('%');
        percent.chop(hasSign ? 1 : 0);
        if (!isDigits(levels, 1, 3) || levels.toInt() > 255 || !hasSign ||
            !isDecimal(percent, 3, 3) || percent.toDouble() > 100.0)
            return fail(error, QStringLiteral("expect image: tolerance takes LEVELS (0 to 255) "
                                              "and PERCENT% (0 to 100), not '%1 %2'")
                                   .arg(levels, w.last()));
        c.levels = levels.toInt();
        c.share = percent.toDouble() / 100.0;
        w = w.mid(0, w.size() - 3);
    }
    if (w.isEmpty() || !w[0].endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        return fail(error, QStringLiteral("expect image: give the golden picture's FILE.png"));
    if (w.size() > 2)
        return fail(error, QStringLiteral("expect image %1: give one of display, window or an "
                                          "item's objectName, then tolerance LEVELS PERCENT%")
                               .arg(w[0]));
    c.file = w[0];
    if (w.size() == 2)
        c.target = w[1];
    *out = c;
    return true;
}

} // namespace

bool matchesWord(const QString& pattern, const QVariant& value) {
    if (pattern == QLatin1String("*"))
        return true;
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
        QVector<int> row(b.size() + 1);
        for (int j = 0; j <= b.size(); ++j)
            row[j] = j;
        for (int i = 1; i <= a.size(); ++i) {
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
    const bool within = w.size() >= 2 && w[w.size() - 2].toLower() == "within";
    if (within) {
        if (!parseSeconds(w.last(), &e.withinMs) || e.withinMs > kMaxWithinMs)
            return fail(error, QStringLiteral("expect: within takes seconds from 0 to %1, not '%2'")
                                   .arg(kMaxWithinMs / 1000)
                                   .arg(w.last()));
        w = w.mid(0, w.size() - 2);
    }
    if (w.isEmpty())
        return fail(error, QStringLiteral("expect: what? (NAME VALUE, vehicle, frame, signal, "
                                          "screen, item or error)"));
    e.text = w.join(' ');
    if (w[0].toLower() == "no") {
        const QString what = w.value(1).toLower();
        if (what != "signal" && what != "frame" && what != "error")
            return fail(error, QStringLiteral("expect no: give signal NAME, frame OPCODE or "
                                              "error TEXT"));
        if (e.withinMs != kDefaultWithinMs)
            return fail(error, QStringLiteral("expect no %1: the window is 'for SECONDS', "
                                              "not within")
                                   .arg(what));
        e.absent = true;
        e.withinMs = 0;
        QString window;
        if (takeTrailing(&w, "for", &window) &&
            (!parseSeconds(window, &e.withinMs) || e.withinMs > kMaxWithinMs))
            return fail(error, QStringLiteral("expect no %1: for takes seconds from 0 to %2, "
                                              "not '%3'")
                                   .arg(what)
                                   .arg(kMaxWithinMs / 1000)
                                   .arg(window));
        w = w.mid(1);
        if (what == "signal" && w.size() != 2)
            return fail(error, QStringLiteral("expect no signal: give one signal name"));
        if (what == "frame" && w.size() != 2)
            return fail(error, QStringLiteral("expect no frame: give one opcode"));
    }
    const QString kind = w[0].toLower();
    // METHOD(ARG, ...) VALUE: the call may have spaces after its commas.
    if (w[0].contains('(') && !e.absent) {
        int close = 0;
        while (close < w.size() && !w[close].endsWith(')'))
            ++close;
        QString name;
        QStringList args;
        const QString call = QStringList(w.mid(0, close + 1)).join(' ');
        if (close >= w.size() || !splitCallText(call, &name, &args) || !isIdentifier(name))
            return fail(error,
                        QStringLiteral("expect: '%1' is not a call (METHOD(ARG, ...))").arg(call));
        if (w.size() != close + 2)
            return fail(error, QStringLiteral("expect %1: give one value").arg(call));
        e.what = Expectation::Call;
        e.name = name;
        e.args = args;
        e.pattern = QStringList{w.last()};
        *out = e;
        return true;
    }
    auto takeOpenEnd = [&](QStringList* words) {
        if (!words->isEmpty() && words->last() == QLatin1String("...")) {
            words->removeLast();
            e.openEnd = true;
        }
    };
    if (kind == QLatin1String("vehicle")) {
        // NAME, NAME[INDEX] (one to three digits) or NAME.ITEM, as the vehicle
        // commands name a list's elements.
        const QString word = w.value(1);
        const int open = word.indexOf('[');
        const int dot = word.indexOf('.');
        const QStringView name = QStringView(word).left(open < 0 ? word.size() : open);
        const QStringView index =
            open < 0 ? QStringView() : QStringView(word).mid(open + 1, word.size() - open - 2);
        const bool named = dot > 0 && open < 0 && isIdentifier(QStringView(word).left(dot)) &&
                           isIdentifier(QStringView(word).mid(dot + 1));
        if (!named &&
            (!isIdentifier(name) || (open >= 0 && (!word.endsWith(']') || !isDigits(index, 1, 3)))))
            return fail(error, QStringLiteral("expect vehicle: '%1' is not a value name (NAME, "
                                              "NAME[INDEX] or NAME.ITEM)")
                                   .arg(w.value(1)));
        e.what = Expectation::Vehicle;
        e.name = name.toString();
        e.index = open < 0 ? -1 : index.toInt();
        e.pattern = w.mid(2);
        takeOpenEnd(&e.pattern);
        if (e.pattern.isEmpty() && !e.openEnd)
            return fail(error, QStringLiteral("expect vehicle %1: give the value").arg(e.name));
    } else if (kind == QLatin1String("frame")) {
        bool ok = false;
        const int opcode = w.value(1).toInt(&ok);
        if (!isDigits(w.value(1), 1, 5) || !ok || opcode > 65535)
            return fail(error, QStringLiteral("expect frame: '%1' is not an opcode from 0 to 65535")
                                   .arg(w.value(1)));
        e.what = Expectation::Frame;
        e.opcode = static_cast<unsigned>(opcode);
        e.pattern = w.mid(2);
        takeOpenEnd(&e.pattern);
        for (QString& b : e.pattern) {
            if (!isHexByte(b) && b != QLatin1String("*"))
                return fail(error, QStringLiteral("expect frame: '%1' is not a byte (two hex "
                                                  "digits or *)")
                                       .arg(b));
            b = b.toLower();
        }
        if (e.pattern.isEmpty() && !e.openEnd && !e.absent)
            return fail(error,
                        QStringLiteral("expect frame %1: give the bytes (or ...)").arg(opcode));
    } else if (kind == QLatin1String("signal")) {
        if (!isIdentifier(w.value(1)))
            return fail(error,
                        QStringLiteral("expect signal: '%1' is not a signal name").arg(w.value(1)));
        e.what = Expectation::Signal;
        e.name = w[1];
        e.pattern = w.mid(2);
        if (e.pattern.size() >= 2 && e.pattern[e.pattern.size() - 2].toLower() == "count") {
            if (!parseCount(e.pattern.last(), &e.count))
                return fail(error, QStringLiteral("expect signal: count takes a number from 0, "
                                                  "not '%1'")
                                       .arg(e.pattern.last()));
            e.pattern = e.pattern.mid(0, e.pattern.size() - 2);
        }
    } else if (kind == QLatin1String("signals")) {
        e.what = Expectation::Signals;
        e.pattern = w.mid(1);
        if (!e.pattern.isEmpty() && e.pattern.last().toLower() == "exactly") {
            e.exactly = true;
            e.pattern.removeLast();
        }
        if (e.pattern.size() < 2)
            return fail(error, QStringLiteral("expect signals: give two signal names or more, "
                                              "in order"));
        for (const QString& n : e.pattern)
            if (!isIdentifier(n))
                return fail(error,
                            QStringLiteral("expect signals: '%1' is not a signal name").arg(n));
    } else if (kind == QLatin1String("screen")) {
        if (w.size() != 2)
            return fail(error, QStringLiteral("expect screen: give one screen name"));
        e.what = Expectation::Screen;
        e.pattern = QStringList{w[1]};
    } else if (kind == QLatin1String("item")) {
        // NAME.PROPERTY: objectNames may hold dots themselves, properties do not.
        const QString target = w.value(1);
        const int dot = target.lastIndexOf('.');
        if (dot <= 0 || !isIdentifier(target.mid(dot + 1)))
            return fail(error, QStringLiteral("expect item: '%1' is not an item's property "
                                              "(OBJECTNAME.PROPERTY)")
                                   .arg(target));
        if (w.size() < 3)
            return fail(error, QStringLiteral("expect item %1: give the value").arg(target));
        // The value is the rest of the line; quotes around it keep its spaces.
        QString value = QStringList(w.mid(2)).join(' ');
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        e.what = Expectation::Item;
        e.name = target.left(dot);
        e.property = target.mid(dot + 1);
        e.pattern = QStringList{value};
    } else if (kind == QLatin1String("image")) {
        if (!parseImage(w.mid(1), &e.picture, error))
            return false;
        e.what = Expectation::Image;
        // A picture is taken when the line is due, unless it may take its time.
        if (!within)
            e.withinMs = 0;
    } else if (kind == QLatin1String("error")) {
        QStringList words = w.mid(1);
        QString count;
        if (!e.absent && takeTrailing(&words, "count", &count) && !parseCount(count, &e.count))
            return fail(
                error,
                QStringLiteral("expect error: count takes a number from 0, not '%1'").arg(count));
        QString text = words.join(' ');
        static const QString kTags = QStringLiteral("[HMI][LOG_ERR] ");
        if (text.startsWith(kTags))
            text.remove(0, kTags.size());
        if (text.isEmpty())
            return fail(error, QStringLiteral("expect error: give the line's text"));
        e.what = Expectation::Error;
        e.pattern = QStringList{text};
    } else {
        if (!isIdentifier(w[0]))
            return fail(error,
                        QStringLiteral("expect: '%1' is not a property or query name").arg(w[0]));
        if (w.size() != 2)
            return fail(error, QStringLiteral("expect %1: give one value").arg(w[0]));
        e.what = Expectation::Value;
        e.name = w[0];
        e.pattern = QStringList{w[1]};
    }
    *out = e;
    return true;
}

bool Expectation::check(Probe& probe, quint64 since, QString* got, bool* settled) const {
    *settled = false;
    switch (what) {
    case Value: {
        QVariant v;
        if (!probe.controllerValue(name, &v)) {
            *got = QStringLiteral("no controller property or get query named '%1'").arg(name);
            *settled = true;
            return false;
        }
        *got = valueText(v);
        return matchesWord(pattern[0], v);
    }
    case Call: {
        QVariant v;
        QString why;
        if (!probe.controllerCall(name, args, &v, &why)) {
            *got = why;
            *settled = true;
            return false;
        }
        *got = valueText(v);
        return matchesWord(pattern[0], v);
    }
    case Vehicle: {
        const QVariantMap state = probe.vehicleState();
        if (!state.contains(name)) {
            *got = QStringLiteral("no vehicle value named '%1'").arg(name);
            *settled = true;
            return false;
        }
        QStringList values = valueWords(state.value(name));
        if (index >= 0) {
            if (index >= values.size()) {
                *got = QStringLiteral("%1 has %2 element(s)").arg(name).arg(values.size());
                *settled = true;
                return false;
            }
            values = QStringList{values[index]};
        }
        *got = values.join(' ');
        return matchesList(pattern, openEnd, values);
    }
    case Frame: {
        if (absent) {
            const QVector<LoggedFrame> sent = probe.events().framesSince(since);
            int n = 0;
            for (const LoggedFrame& f : sent)
                n += f.opcode == opcode ? 1 : 0;
            *settled = n > 0;
            *got = n > 0 ? QStringLiteral("%1 frame(s) %2 sent").arg(n).arg(opcode)
                         : QStringLiteral("none");
            return false;
        }
        std::vector<uint8_t> bytes;
        if (!probe.lastFrame(opcode, &bytes)) {
            *got = QStringLiteral("no frame %1 sent").arg(opcode);
            return false;
        }
        QStringList values;
        for (uint8_t b : bytes)
            values << QString::asprintf("%02x", b);
        *got = values.join(' ');
        return matchesList(pattern, openEnd, values);
    }
    case Signal: {
        // A name the controller has no signal of never turns up: said at once.
        if (!probe.controllerSignal(name)) {
            *got = QStringLiteral("no controller signal named '%1'").arg(name);
            *settled = true;
            return false;
        }
        const QVector<LoggedSignal> seen = probe.events().signalsSince(since);
        QStringList same, other;
        int n = 0;
        for (const LoggedSignal& s : seen) {
            if (s.name != name) {
                other << signalText(s);
                continue;
            }
            same << signalText(s);
            if (pattern.isEmpty() || matchesList(pattern, false, s.args))
                ++n;
        }
        if (absent) {
            *settled = n > 0;
            *got = n > 0 ? same.join(", ") : QStringLiteral("none");
            return false;
        }
        const bool holds = count < 0 ? n > 0 : n == count;
        *settled = count >= 0 && n > count;
        if (count >= 0 && !same.isEmpty())
            *got = QStringLiteral("%1 of %2").arg(n).arg(same.join(", "));
        else if (!same.isEmpty())
            *got = same.join(", ");
        else if (other.isEmpty())
            *got = QStringLiteral("no signal");
        else
            *got = QStringLiteral("no %1; seen: %2%3")
                       .arg(name, QStringList(other.mid(qMax(0, other.size() - 8))).join(", "),
                            other.size() > 8 ? QStringLiteral(" (last 8)") : QString());
        return holds;
    }
    case Signals: {
        const QVector<LoggedSignal> seen = probe.events().signalsSince(since);
        if (inOrder(seen, pattern, exactly))
            return true;
        QStringList names;
        for (const LoggedSignal& s : seen)
            names << s.name;
        *got = names.isEmpty() ? QStringLiteral("no signal") : lastOf(names, 12);
        return false;
    }
    case Screen: {
        QString why;
        const QString want = declaredScreen(probe.screens(), pattern[0], &why);
        if (want.isEmpty()) {
            *got = why;
            *settled = true;
            return false;
        }
        *got = probe.screen();
        return *got == want;
    }
    case Item: {
        QVariant v;
        QString why;
        if (!probe.itemValue(name, property, &v, &why)) {
            *got = why;
            *settled = true;
            return false;
        }
        *got = valueText(v);
        if (pattern[0] != QLatin1String("*") && pattern[0].contains('*'))
            return matchesText(pattern[0], *got);
        return matchesWord(pattern[0], v);
    }
    case Image:
        return probe.pictureMatches(picture, got, settled);
    case Error: {
        const QVector<LoggedError> lines = probe.events().errorsSince(since);
        QStringList texts;
        int n = 0;
        for (const LoggedError& l : lines) {
            if (matchesText(pattern[0], l.text))
                ++n;
            texts << l.text;
        }
        if (absent || count >= 0) {
            *settled = absent ? n > 0 : n > count;
            *got = QStringLiteral("%1 matching of %2 error line(s)").arg(n).arg(texts.size());
            return !absent && n == count;
        }
        if (n > 0)
            return true;
        *got = texts.isEmpty() ? QStringLiteral("no error line")
                               : QStringLiteral("error lines: ") +
                                     QStringList(texts.mid(qMax(0, texts.size() - 3))).join(" | ");
        return false;
    }
    }
    return false;
}

QString Expectation::unknownName(Probe& probe) const {
    switch (what) {
    case Value: {
        QVariant v;
        if (!probe.controllerValue(name, &v))
            return QStringLiteral("expect: the controller has no property or get query named '%1'")
                .arg(name);
        break;
    }
    case Vehicle:
        if (!probe.vehicleState().contains(name))
            return QStringLiteral("expect vehicle: no value named '%1' (the names of the state "
                                  "dump's vehicle section)")
                .arg(name);
        break;
    case Call: {
        QString why;
        if (!probe.controllerCall(name, args, nullptr, &why))
            return QStringLiteral("expect: %1").arg(why);
        break;
    }
    case Signal:
        if (!probe.controllerSignal(name))
            return QStringLiteral("expect signal: the controller has no signal named '%1'")
                .arg(name);
        break;
    case Signals:
        for (const QString& n : pattern)
            if (!probe.controllerSignal(n))
                return QStringLiteral("expect signals: the controller has no signal named '%1'")
                    .arg(n);
        break;
    default:
        break;
    }
    return QString();
}

QString Expectation::failure(const QString& got) const {
    if (absent || (what == Image && withinMs == 0))
        return QStringLiteral("expected %1, got %2").arg(text, got);
    return QStringLiteral("expected %1 within %2 s, got %3").arg(text, seconds(withinMs), got);
}

} // namespace host
