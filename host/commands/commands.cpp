/*
 * Turns one line of the command language into a runnable Command. splitWords cuts the line, then
 * parseCommand finds the first word in the command table, copies that entry's kind and recording
 * flag, and lets the entry's handler read the arguments. A ramp step takes the same path: it adds
 * its number to the base words and parses them afresh.
 */
#include "commands/commands.h"

#include <cmath>

#include "commands/command_table.h"
#include "commands/handlers.h"
#include "commands/words.h"

namespace host {

Stage::~Stage() = default;
SessionControl::~SessionControl() = default;
Source::~Source() = default;

QStringList screenNames() {
    return {QStringLiteral("climate"), QStringLiteral("parking"), QStringLiteral("camera"),
            QStringLiteral("surround"), QStringLiteral("system")};
}

QStringList declaredScreens(const QVariant& list) {
    QStringList names;
    for (const QVariant& entry : list.toList()) {
        // A text entry is taken whole as the name. An empty list gives an invalid value whose text
        // is empty, so the test below drops it.
        const QVariant name = entry.canConvert<QVariantList>() && entry.type() != QVariant::String
                                  ? entry.toList().value(0)
                                  : entry;
        if (!name.toString().isEmpty())
            names << name.toString();
    }
    return names;
}

QString declaredScreen(const QStringList& declared, const QString& name, QString* error) {
    for (const QString& d : declared)
        if (d.compare(name, Qt::CaseInsensitive) == 0)
            return d;
    *error = declared.isEmpty()
                 ? QStringLiteral("the display declares no screens (a 'screens' list on its root "
                                  "item), so it cannot show '%1'")
                       .arg(name)
                 : QStringLiteral("'%1' is not a screen the display declares (%2)")
                       .arg(name, declared.join('|'));
    return QString();
}

bool serviceByName(const QString& name, sim::Service* out) {
    // In the order of the names the attach command takes.
    static const sim::Service kServices[] = {sim::Service::CoreRpc, sim::Service::Video,
                                             sim::Service::Common};
    // The position in services() is used as the index into kServices, so both lists must keep the
    // same order and length.
    const int i = handlers::services().indexOf(name.toLower());
    if (i < 0)
        return false;
    *out = kServices[i];
    return true;
}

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
        // A '#' ends a word even without a space before it: "speed 50#x" gives speed and 50.
        while (p != end && !isSpace(p->unicode()) && *p != '#')
            ++p;
        words.append(QString(start, static_cast<int>(p - start)));
    }
}

qint64 Ramp::atMs(qint64 k) const {
    // Multiplying first keeps the fractions: 1000 ms in 3 steps gives 0, 333, 666 and 1000, so the
    // last step lands on durationMs.
    return durationMs * k / count;
}

bool Ramp::step(qint64 k, Command* out, QString* error) const {
    // Rounds the distance from the start: 10 to 0 in 4 steps gives 10, 7, 5, 2 and 0, since halves
    // round away from zero.
    const int value = from + static_cast<int>(std::llround(double(to - from) * k / count));
    return parseCommand(base + QStringList{QString::number(value)}, out, error);
}

bool parseCommand(const QStringList& words, Command* out, QString* error) {
    if (words.isEmpty()) {
        *error = QStringLiteral("empty command");
        return false;
    }
    out->words = words;
    const CommandSpec* spec = findCommand(words[0]);
    if (spec == nullptr) {
        *error = QStringLiteral("unknown command '%1'").arg(words[0]);
        return false;
    }
    out->kind = spec->kind;
    out->recorded = spec->recorded;
    // Handlers have no error parameter; their messages reach the caller through args.
    Args args(words, error);
    return spec->handler(words, args, out);
}

} // namespace host
