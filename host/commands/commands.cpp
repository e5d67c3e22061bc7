#include "commands/commands.h"

#include <QRegularExpression>

#include "commands/command_table.h"

namespace host {

Stage::~Stage() = default;
SessionControl::~SessionControl() = default;
Source::~Source() = default;

QStringList screenNames() {
    return {QStringLiteral("climate"), QStringLiteral("parking"), QStringLiteral("camera"),
            QStringLiteral("surround"), QStringLiteral("system")};
}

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

QStringList splitWords(const QString& line) {
    QString text = line;
    const int hash = text.indexOf('#');
    if (hash >= 0)
        text.truncate(hash);
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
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
    Args args(words, error);
    return spec->handler(words, args, out);
}

} // namespace host
