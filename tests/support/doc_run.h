#ifndef DOC_RUN_H
#define DOC_RUN_H

// Runs a shell block's script (docblocks::script) with bash in a process
// group of its own, so that a deadline or the end of a block that stays up
// stops every program the block started, and says what went wrong.

#include <QProcessEnvironment>
#include <QString>

namespace docrun {

struct Limits {
    int deadlineMs = 60000; // the whole block, ended by SIGTERM then SIGKILL
    int upMs = 0;           // > 0: the block stays up; still running then, it gets SIGTERM
};

// "" when the block ran as it should, else what happened, naming `where`
// (PAGE:LINE of the block), with the end of what it printed.
QString run(const QString& where, const QString& script, const QString& dir,
            const QProcessEnvironment& env, const Limits& limits);

} // namespace docrun

#endif
