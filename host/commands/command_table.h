#ifndef HOST_COMMAND_TABLE_H
#define HOST_COMMAND_TABLE_H

// The command language's one table: each command is one entry with its name,
// the forms of its arguments, its help, whether a recording keeps it and its
// handler. The parser, the recorder, --help, the control socket's `help` and
// the scenario reference page all read it.

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <vector>

#include "commands/args.h"
#include "commands/commands.h"

namespace host {

struct CommandSpec {
    using Handler = bool (*)(const QStringList& words, Args& args, Command* out);

    QString name; // lower case, as matched
    Command::Kind kind = Command::Vehicle;
    QStringList forms; // the arguments of each form, "" for none
    QString help;      // one sentence
    bool recorded = false;
    Handler handler = nullptr;
    // Placeholders of the forms that stand for one of a list of names.
    QVector<QPair<QString, QStringList>> values;
};

const std::vector<CommandSpec>& commandTable();
// The entry of a command's name in any case, or nullptr.
const CommandSpec* findCommand(const QString& name);

// "name arguments" of each form of spec.
QStringList usages(const CommandSpec& spec);
// The help and what each placeholder of names stands for.
QString fullHelp(const CommandSpec& spec);
// The heading of the table's group that a kind of command belongs to.
QString groupTitle(Command::Kind kind);
// The command list of --help and of `help`: a line for each form, then the help.
QStringList commandHelp();

} // namespace host

#endif
