/*
 * Gives each kind of expect line a parser and a check, and some a test of names before the run,
 * joined in the rows of expectKinds(). expectKindOf picks the row by the first word, its parser
 * fills an Expectation, and its check then reads the running host through Probe, as often as the
 * line is looked at. A check that does not hold puts what it saw in got and sets settled once
 * waiting cannot help. Parsers receive the kind's own word as w[0], except for properties and
 * calls, where the name itself comes first. Signal and error checks count only log entries after
 * since.
 */
#include "commands/expect_kinds.h"

#include <QRegularExpression>

#include <cmath>

#include "commands/args.h"
#include "commands/commands.h"
#include "commands/meta_call.h"
#include "commands/words.h"

namespace host {

namespace {

bool fail(QString* error, const QString& message) {
    *error = message;
    return false;
}

// A whole number as every N of the language is: decimal or 0x.
bool parseCount(const QString& text, int* out) {
    // On failure out stays untouched, so an Expectation keeps its count of -1. Zero is allowed:
    // 'count 0' asks for none.
    int n = 0;
    if (!toInteger(text, &n) || n < 0 || n > 999999)
        return false;
    *out = n;
    return true;
}

QString valueText(const QVariant& v) {
    // An invalid value would print as empty text; the word also stands in for it when list
    // elements are compared.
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
    // An empty text gives no words at all, so a single '*' does not match it, while a lone '...'
    // does.
    if (v.type() == QVariant::String)
        return v.toString().split(' ', Qt::SkipEmptyParts);
    return {valueText(v)};
}

bool matchesList(const QStringList& pattern, bool openEnd, const QStringList& values) {
    // The size test also keeps values[i] in range below. Pattern 01 02 matches the values 01 02 03
    // only with an open end.
    if (values.size() < pattern.size() || (!openEnd && values.size() != pattern.size()))
        return false;
    for (int i = 0; i < pattern.size(); ++i)
        if (!matchesWord(pattern[i], values[i]))
            return false;
    return true;
}

// A closing "..." of a pattern: the rest may be anything.
void takeOpenEnd(Expectation* e) {
    // Removed from the pattern so that it is not compared as a word. Anywhere but at the end,
    // '...' is an ordinary word.
    if (!e->pattern.isEmpty() && e->pattern.last() == QLatin1String("...")) {
        e->pattern.removeLast();
        e->openEnd = true;
    }
}

QString signalText(const LoggedSignal& s) {
    return s.args.isEmpty() ? s.name : s.name + '(' + s.args.join(',') + ')';
}

bool matchesText(const QString& pattern, const QString& text) {
    // Without a star the whole text must be equal. With one, the pattern is escaped first so that
    // dots and brackets stay literal, then each escaped star becomes '.*'. The match is anchored
    // at both ends: "door * open" does not match "door 2 opened".
    if (!pattern.contains('*'))
        return pattern == text;
    const QRegularExpression re(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(pattern).replace(QStringLiteral("\\*"), QStringLiteral(".*"))));
    return re.match(text).hasMatch();
}

// The last few of a list, for messages.
QString lastOf(const QStringList& items, int n) {
    // With 15 items and n of 12, the first 3 are left out and the suffix says so.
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
        // next is the number of names found so far. For A B in the signals A X A B, the loose
        // search skips X and the second A and ends at B. The exact search breaks off at X and
        // succeeds from the second A.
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

// expect NAME VALUE: a controller property, or an argument-less get... query.

bool parseValue(const QStringList& w, Expectation* e, QString* error) {
    // Properties have no kind word, so the name is w[0]; a mistyped kind word also ends up here
    // and is read as a property name.
    if (!isIdentifier(w[0]))
        return fail(error,
                    QStringLiteral("expect: '%1' is not a property or query name").arg(w[0]));
    if (w.size() != 2)
        return fail(error, QStringLiteral("expect %1: give one value").arg(w[0]));
    e->name = w[0];
    e->pattern = QStringList{w[1]};
    return true;
}

bool checkValue(const Expectation& e, Probe& probe, quint64, QString* got, bool* settled) {
    QVariant v;
    // A missing name is settled at once, since waiting will not bring it.
    if (!probe.controllerValue(e.name, &v)) {
        *got = QStringLiteral("no controller property or get query named '%1'").arg(e.name);
        *settled = true;
        return false;
    }
    *got = valueText(v);
    // Compares the variant and not its text, because matchesWord needs the type: 1 matches a bool
    // that prints as "true".
    return matchesWord(e.pattern[0], v);
}

QString unknownValue(const Expectation& e, Probe& probe) {
    QVariant v;
    if (!probe.controllerValue(e.name, &v))
        return QStringLiteral("expect: the controller has no property or get query named '%1'")
            .arg(e.name);
    return QString();
}

// expect METHOD(ARG, ...) VALUE: the call may have spaces after its commas.

bool parseCall(const QStringList& w, Expectation* e, QString* error) {
    // Finds the word that closes the call. "limit(1, 2) 5" arrives as three words, close becomes 1
    // and the call is joined again as "limit(1, 2)". If no word ends in ')', close equals the size
    // and the message shows the whole line.
    int close = 0;
    while (close < w.size() && !w[close].endsWith(')'))
        ++close;
    QString name;
    QStringList args;
    const QString call = QStringList(w.mid(0, close + 1)).join(' ');
    if (close >= w.size() || !splitCallText(call, &name, &args) || !isIdentifier(name))
        return fail(error,
                    QStringLiteral("expect: '%1' is not a call (METHOD(ARG, ...))").arg(call));
    // The call takes close + 1 words, and exactly one value must follow.
    if (w.size() != close + 2)
        return fail(error, QStringLiteral("expect %1: give one value").arg(call));
    e->name = name;
    e->args = args;
    e->pattern = QStringList{w.last()};
    return true;
}

bool checkCall(const Expectation& e, Probe& probe, quint64, QString* got, bool* settled) {
    QVariant v;
    QString why;
    // The call is made anew at each look, so an expectation that waits may run the method many
    // times.
    if (!probe.controllerCall(e.name, e.args, &v, &why)) {
        *got = why;
        *settled = true;
        return false;
    }
    *got = valueText(v);
    return matchesWord(e.pattern[0], v);
}

QString unknownCall(const Expectation& e, Probe& probe) {
    QString why;
    // A null value asks only whether the call could be made, so this test does not run the method.
    if (!probe.controllerCall(e.name, e.args, nullptr, &why))
        return QStringLiteral("expect: %1").arg(why);
    return QString();
}

// expect vehicle NAME[ [I]] VALUE...: NAME, NAME[INDEX] (INDEX of one to
// three digits) or NAME.ITEM, as the vehicle commands name a list's elements.

bool parseVehicle(const QStringList& w, Expectation* e, QString* error) {
    const QString word = w.value(1);
    const int open = word.indexOf('[');
    const int dot = word.indexOf('.');
    // For "doors[2]" name is "doors" and index is "2". Both are views into word, so word must stay
    // alive and unchanged until they are converted below.
    const QStringView name = QStringView(word).left(open < 0 ? word.size() : open);
    const QStringView index =
        open < 0 ? QStringView() : QStringView(word).mid(open + 1, word.size() - open - 2);
    // In the NAME.ITEM form there is no index: the whole word, dot included, is kept as the name
    // and looked up that way in the vehicle state.
    const bool named = dot > 0 && open < 0 && isIdentifier(QStringView(word).left(dot)) &&
                       isIdentifier(QStringView(word).mid(dot + 1));
    if (!named &&
        (!isIdentifier(name) || (open >= 0 && (!word.endsWith(']') || !isDigits(index, 1, 3)))))
        return fail(error, QStringLiteral("expect vehicle: '%1' is not a value name (NAME, "
                                          "NAME[INDEX] or NAME.ITEM)")
                               .arg(w.value(1)));
    e->name = name.toString();
    e->index = open < 0 ? -1 : index.toInt();
    e->pattern = w.mid(2);
    takeOpenEnd(e);
    // A lone '...' is enough here and accepts whatever the value is.
    if (e->pattern.isEmpty() && !e->openEnd)
        return fail(error, QStringLiteral("expect vehicle %1: give the value").arg(e->name));
    return true;
}

bool checkVehicle(const Expectation& e, Probe& probe, quint64, QString* got, bool* settled) {
    const QVariantMap state = probe.vehicleState();
    if (!state.contains(e.name)) {
        *got = QStringLiteral("no vehicle value named '%1'").arg(e.name);
        *settled = true;
        return false;
    }
    // Texts are split as well, so an index also picks a word out of a text: element 2 of "00 01
    // 02" is 02.
    QStringList values = valueWords(state.value(e.name));
    if (e.index >= 0) {
        // Too large an index is treated as final, like an unknown name, and the message gives the
        // number of elements.
        if (e.index >= values.size()) {
            *got = QStringLiteral("%1 has %2 element(s)").arg(e.name).arg(values.size());
            *settled = true;
            return false;
        }
        // Narrowed to the one element, so the pattern has to match just that and got shows nothing
        // else.
        values = QStringList{values[e.index]};
    }
    *got = values.join(' ');
    return matchesList(e.pattern, e.openEnd, values);
}

QString unknownVehicle(const Expectation& e, Probe& probe) {
    if (!probe.vehicleState().contains(e.name))
        return QStringLiteral("expect vehicle: no value named '%1' (the names of the state "
                              "dump's vehicle section)")
            .arg(e.name);
    return QString();
}

// expect [no] frame OPCODE BYTE... [...]: the last command frame sent for
// OPCODE, or none sent.

bool parseFrame(const QStringList& w, Expectation* e, QString* error) {
    // parseExpect has already taken off 'no' and the 'for' window, so only the kind's word and the
    // opcode may remain.
    if (e->absent && w.size() != 2)
        return fail(error, QStringLiteral("expect no frame: give one opcode"));
    int opcode = -1;
    // The range is tested while the number is still signed; a negative one would turn into a large
    // unsigned opcode.
    if (!toInteger(w.value(1), &opcode) || opcode < 0 || opcode > 65535)
        return fail(
            error,
            QStringLiteral("expect frame: '%1' is not an opcode from 0 to 65535").arg(w.value(1)));
    e->opcode = static_cast<unsigned>(opcode);
    e->pattern = w.mid(2);
    takeOpenEnd(e);
    for (QString& b : e->pattern) {
        if (!isHexByte(b) && b != QLatin1String("*"))
            return fail(error, QStringLiteral("expect frame: '%1' is not a byte (two hex "
                                              "digits or *)")
                                   .arg(b));
        // checkFrame writes bytes in lower case and matchesWord compares text exactly, so 0A has
        // to become 0a here.
        b = b.toLower();
    }
    if (e->pattern.isEmpty() && !e->openEnd && !e->absent)
        return fail(error, QStringLiteral("expect frame %1: give the bytes (or ...)").arg(opcode));
    return true;
}

bool checkFrame(const Expectation& e, Probe& probe, quint64 since, QString* got, bool* settled) {
    // For the 'no' form the result is false even when nothing was sent: false and unsettled means
    // none so far, and the line holds once its window has passed that way. One matching frame
    // settles it as failed.
    if (e.absent) {
        const QVector<LoggedFrame> sent = probe.events().framesSince(since);
        int n = 0;
        for (const LoggedFrame& f : sent)
            n += f.opcode == e.opcode ? 1 : 0;
        *settled = n > 0;
        *got = n > 0 ? QStringLiteral("%1 frame(s) %2 sent").arg(n).arg(e.opcode)
                     : QStringLiteral("none");
        return false;
    }
    std::vector<uint8_t> bytes;
    // Not settled, because the frame may still be sent before the deadline. since plays no part in
    // this form: the last frame of the opcode counts, however old it is.
    if (!probe.lastFrame(e.opcode, &bytes)) {
        *got = QStringLiteral("no frame %1 sent").arg(e.opcode);
        return false;
    }
    QStringList values;
    for (uint8_t b : bytes)
        values << QString::asprintf("%02x", b);
    *got = values.join(' ');
    return matchesList(e.pattern, e.openEnd, values);
}

// expect [no] signal NAME [ARG...] [count N]: seen since the previous expect.

bool parseSignal(const QStringList& w, Expectation* e, QString* error) {
    if (e->absent && w.size() != 2)
        return fail(error, QStringLiteral("expect no signal: give one signal name"));
    if (!isIdentifier(w.value(1)))
        return fail(error,
                    QStringLiteral("expect signal: '%1' is not a signal name").arg(w.value(1)));
    e->name = w[1];
    e->pattern = w.mid(2);
    QString count;
    // The last two words are read as the count whenever the first of them is 'count', so
    // "pdcchange 1 count 2" leaves the argument pattern 1.
    if (takeTrailingWord(&e->pattern, "count", &count) && !parseCount(count, &e->count))
        return fail(
            error,
            QStringLiteral("expect signal: count takes a number from 0, not '%1'").arg(count));
    return true;
}

bool checkSignal(const Expectation& e, Probe& probe, quint64 since, QString* got, bool* settled) {
    // A name the controller has no signal of never turns up: said at once.
    if (!probe.controllerSignal(e.name)) {
        *got = QStringLiteral("no controller signal named '%1'").arg(e.name);
        *settled = true;
        return false;
    }
    const QVector<LoggedSignal> seen = probe.events().signalsSince(since);
    // same collects every arrival of the name, even with arguments that do not match, so the
    // message can show near misses; n counts only the matches.
    QStringList same, other;
    int n = 0;
    for (const LoggedSignal& s : seen) {
        if (s.name != e.name) {
            other << signalText(s);
            continue;
        }
        same << signalText(s);
        // With no pattern any arguments will do; with one, the number of arguments must agree too.
        if (e.pattern.isEmpty() || matchesList(e.pattern, false, s.args))
            ++n;
    }
    // As with frames, false and unsettled stands for none so far.
    if (e.absent) {
        *settled = n > 0;
        *got = n > 0 ? same.join(", ") : QStringLiteral("none");
        return false;
    }
    // With 'count 2', one arrival waits, two hold, and three settle the line as failed because
    // more arrivals cannot lower the number. 'count 0' holds at the first look that finds none.
    const bool holds = e.count < 0 ? n > 0 : n == e.count;
    *settled = e.count >= 0 && n > e.count;
    if (e.count >= 0 && !same.isEmpty())
        *got = QStringLiteral("%1 of %2").arg(n).arg(same.join(", "));
    else if (!same.isEmpty())
        *got = same.join(", ");
    else if (other.isEmpty())
        *got = QStringLiteral("no signal");
    else
        *got = QStringLiteral("no %1; seen: %2%3")
                   .arg(e.name, QStringList(other.mid(qMax(0, other.size() - 8))).join(", "),
                        other.size() > 8 ? QStringLiteral(" (last 8)") : QString());
    return holds;
}

QString unknownSignal(const Expectation& e, Probe& probe) {
    if (!probe.controllerSignal(e.name))
        return QStringLiteral("expect signal: the controller has no signal named '%1'").arg(e.name);
    return QString();
}

// expect signals NAME... [exactly]: these in this order (exactly: none between).

bool parseSignals(const QStringList& w, Expectation* e, QString* error) {
    e->pattern = w.mid(1);
    // Taken off before the names are counted, so "a exactly" is refused for having only one name.
    if (!e->pattern.isEmpty() && e->pattern.last().toLower() == "exactly") {
        e->exactly = true;
        e->pattern.removeLast();
    }
    if (e->pattern.size() < 2)
        return fail(error,
                    QStringLiteral("expect signals: give two signal names or more, in order"));
    for (const QString& n : e->pattern)
        if (!isIdentifier(n))
            return fail(error, QStringLiteral("expect signals: '%1' is not a signal name").arg(n));
    return true;
}

// Leaves settled alone: signals still to come can complete the order, and in the exact form they
// can start a new unbroken run.
bool checkSignals(const Expectation& e, Probe& probe, quint64 since, QString* got, bool*) {
    const QVector<LoggedSignal> seen = probe.events().signalsSince(since);
    if (inOrder(seen, e.pattern, e.exactly))
        return true;
    QStringList names;
    for (const LoggedSignal& s : seen)
        names << s.name;
    *got = names.isEmpty() ? QStringLiteral("no signal") : lastOf(names, 12);
    return false;
}

QString unknownSignals(const Expectation& e, Probe& probe) {
    for (const QString& n : e.pattern)
        if (!probe.controllerSignal(n))
            return QStringLiteral("expect signals: the controller has no signal named '%1'").arg(n);
    return QString();
}

// expect screen NAME: the screen the display shows, one it declares; which
// screens there are, the display says once it has loaded.

bool parseScreen(const QStringList& w, Expectation* e, QString* error) {
    if (w.size() != 2)
        return fail(error, QStringLiteral("expect screen: give one screen name"));
    // The name is not judged here; checkScreen compares it with the screens the display declares.
    e->pattern = QStringList{w[1]};
    return true;
}

bool checkScreen(const Expectation& e, Probe& probe, quint64, QString* got, bool* settled) {
    QString why;
    // Yields the display's own spelling of the name, which is why the comparison below can be
    // exact although the line may use any case.
    const QString want = declaredScreen(probe.screens(), e.pattern[0], &why);
    if (want.isEmpty()) {
        *got = why;
        *settled = true;
        return false;
    }
    *got = probe.screen();
    return *got == want;
}

// expect item NAME.PROPERTY VALUE...: a property of the window's QML item of
// that objectName. objectNames may hold dots themselves, properties do not.

bool parseItem(const QStringList& w, Expectation* e, QString* error) {
    const QString target = w.value(1);
    // The last dot separates the property: "panel.left.visible" is property visible of item
    // panel.left. The test below refuses both a missing dot (-1) and an empty item name (0).
    const int dot = target.lastIndexOf('.');
    if (dot <= 0 || !isIdentifier(target.mid(dot + 1)))
        return fail(error, QStringLiteral("expect item: '%1' is not an item's property "
                                          "(OBJECTNAME.PROPERTY)")
                               .arg(target));
    if (w.size() < 3)
        return fail(error, QStringLiteral("expect item %1: give the value").arg(target));
    // The value is the rest of the line; quotes around it keep its spaces.
    QString value = QStringList(w.mid(2)).join(' ');
    // The size test keeps a single quote mark from counting as both ends. A pair with nothing
    // between gives the empty text, which could not be written as a word otherwise.
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
        value = value.mid(1, value.size() - 2);
    e->name = target.left(dot);
    e->property = target.mid(dot + 1);
    e->pattern = QStringList{value};
    return true;
}

bool checkItem(const Expectation& e, Probe& probe, quint64, QString* got, bool* settled) {
    QVariant v;
    QString why;
    if (!probe.itemValue(e.name, e.property, &v, &why)) {
        *got = why;
        *settled = true;
        return false;
    }
    *got = valueText(v);
    // A star inside a longer pattern compares as text, so 1* matches 12. A lone star and patterns
    // without one go to matchesWord, which also knows bools and numbers.
    if (e.pattern[0] != QLatin1String("*") && e.pattern[0].contains('*'))
        return matchesText(e.pattern[0], *got);
    return matchesWord(e.pattern[0], v);
}

// expect image FILE.png [display|window|ITEM] [tolerance LEVELS PERCENT%]: the
// picture against a golden PNG, taken when the line is due unless it has
// `within`.

bool parseImage(const QStringList& words, Expectation* e, QString* error) {
    QStringList w = words.mid(1);
    PictureCheck c;
    // Read from the back, since the target before it is optional. "tolerance 48 0.25%" spells out
    // the defaults: 48 levels and a share of 0.0025.
    if (w.size() >= 3 && w[w.size() - 3].toLower() == QLatin1String("tolerance")) {
        const QString levels = w[w.size() - 2];
        QString percent = w.last();
        const bool hasSign = percent.endsWith('%');
        // The sign has to go before isDecimal sees the number; hasSign remembers whether it was
        // there, as it is required.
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
    // Without a second word the target stays at PictureCheck's default, the display.
    if (w.size() == 2)
        c.target = w[1];
    e->picture = c;
    // withinGiven is needed because 'within 1' gives the same 1000 ms as the default, and only the
    // default may be replaced by a single look.
    if (!e->withinGiven)
        e->withinMs = 0;
    return true;
}

bool checkImage(const Expectation& e, Probe& probe, quint64, QString* got, bool* settled) {
    return probe.pictureMatches(e.picture, got, settled);
}

// expect [no] error TEXT... [count N]: an error line written since the
// previous expect; `*` in TEXT stands for anything.

bool parseError(const QStringList& w, Expectation* e, QString* error) {
    QStringList words = w.mid(1);
    QString count;
    // In the 'no' form 'count' is not split off and stays part of the text.
    if (!e->absent && takeTrailingWord(&words, "count", &count) && !parseCount(count, &e->count))
        return fail(
            error,
            QStringLiteral("expect error: count takes a number from 0, not '%1'").arg(count));
    // Words are joined by single spaces, so a longer gap in an error line can be matched only with
    // a star.
    QString text = words.join(' ');
    static const QString kTags = QStringLiteral("[HMI][LOG_ERR] ");
    // Logged errors are kept without these tags, so a line copied with them is cut to the same
    // form.
    if (text.startsWith(kTags))
        text.remove(0, kTags.size());
    if (text.isEmpty())
        return fail(error, QStringLiteral("expect error: give the line's text"));
    e->pattern = QStringList{text};
    return true;
}

bool checkError(const Expectation& e, Probe& probe, quint64 since, QString* got, bool* settled) {
    const QVector<LoggedError> lines = probe.events().errorsSince(since);
    QStringList texts;
    int n = 0;
    for (const LoggedError& l : lines) {
        if (matchesText(e.pattern[0], l.text))
            ++n;
        texts << l.text;
    }
    // A counted line fails for good once n exceeds the count. The 'no' form never returns true; it
    // stays unsettled until a matching line appears.
    if (e.absent || e.count >= 0) {
        *settled = e.absent ? n > 0 : n > e.count;
        *got = QStringLiteral("%1 matching of %2 error line(s)").arg(n).arg(texts.size());
        return !e.absent && n == e.count;
    }
    // One match is enough when no count is given; otherwise the last three lines are shown to help
    // find a misspelt text.
    if (n > 0)
        return true;
    *got = texts.isEmpty() ? QStringLiteral("no error line")
                           : QStringLiteral("error lines: ") +
                                 QStringList(texts.mid(qMax(0, texts.size() - 3))).join(" | ");
    return false;
}

} // namespace

// The table each kind's handling is looked up in: every Expectation::What needs a row, or
// expectKind ends the program. The two rows with a null word are chosen by expectKindOf's own
// rules, and the bool says whether the kind has a 'no' form. A null last entry means that no name
// is tested before the line runs. Being static, the table lets callers keep references to its
// rows.
const QVector<ExpectKind>& expectKinds() {
    static const QVector<ExpectKind> kinds{
        {Expectation::Value, nullptr, false, parseValue, checkValue, unknownValue},
        {Expectation::Call, nullptr, false, parseCall, checkCall, unknownCall},
        {Expectation::Vehicle, "vehicle", false, parseVehicle, checkVehicle, unknownVehicle},
        {Expectation::Frame, "frame", true, parseFrame, checkFrame, nullptr},
        {Expectation::Signal, "signal", true, parseSignal, checkSignal, unknownSignal},
        {Expectation::Signals, "signals", false, parseSignals, checkSignals, unknownSignals},
        {Expectation::Screen, "screen", false, parseScreen, checkScreen, nullptr},
        {Expectation::Item, "item", false, parseItem, checkItem, nullptr},
        {Expectation::Image, "image", false, parseImage, checkImage, nullptr},
        {Expectation::Error, "error", true, parseError, checkError, nullptr},
    };
    return kinds;
}

const ExpectKind& expectKind(Expectation::What what) {
    for (const ExpectKind& k : expectKinds())
        if (k.what == what)
            return k;
    qFatal("expectation kind %d has no row in expectKinds()", int(what));
}

const ExpectKind* expectKindOf(const QStringList& words, bool absent) {
    const QString first = words.value(0);
    // Tested before the kind words, so "frame(1) 2" is a call and not a frame line.
    if (!absent && first.contains('('))
        return &expectKind(Expectation::Call);
    const QString word = first.toLower();
    // A kind word wins over a controller property of the same name. After 'no', a kind without
    // that form gives null, as does an unknown or missing word; otherwise whatever is left counts
    // as a property.
    for (const ExpectKind& k : expectKinds())
        if (k.word != nullptr && word == QLatin1String(k.word))
            return absent && !k.absentForm ? nullptr : &k;
    return absent ? nullptr : &expectKind(Expectation::Value);
}

bool parseExpectSeconds(const QString& text, qint64* ms) {
    // Rounded and not cut off, because 1.001 * 1000 comes out just below 1001 in floating point.
    // ms is written only when the text is valid.
    if (!isDecimal(text, 7, 3))
        return false;
    *ms = static_cast<qint64>(std::llround(text.toDouble() * 1000.0));
    return true;
}

bool takeTrailingWord(QStringList* words, const char* name, QString* value) {
    // Compares the last word but one in any case, so name has to be given in lower case. Without a
    // match neither words nor value changes.
    if (words->size() < 2 || (*words)[words->size() - 2].toLower() != QLatin1String(name))
        return false;
    *value = words->last();
    *words = words->mid(0, words->size() - 2);
    return true;
}

} // namespace host
