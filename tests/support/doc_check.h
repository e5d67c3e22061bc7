#ifndef DOC_CHECK_H
#define DOC_CHECK_H

// Checks the project's Markdown pages against the tree they describe: every
// relative link and anchor resolves, every script a command runs and every repo
// path in code exists, every `cmake --target` is a target of the build, and every
// option given to hmi-host or hmi-ctl is one the program takes.
//
// Commands are the lines of ```sh blocks, the lines of other blocks that start
// with "$ ", and inline code spans whose first word is a script path or one of
// the two programs. Repo paths are the words of code spans and of shell and
// CMake blocks that start with one of the checkout's folders; those with
// placeholders (<name>, FILE) are skipped, and a '*' in the last part must match
// at least one entry.

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

namespace doccheck {

// The anchor a heading gets: lower case, punctuation dropped, spaces as '-'.
QString slug(const QString& heading);
// The anchors of a page's headings, duplicates numbered as "name-1", "name-2".
QSet<QString> anchors(const QString& markdown);

struct Link {
    int line = 0;
    QString target; // as written, e.g. "docs/x.md#part" or "#part"
};
QVector<Link> links(const QString& markdown);

struct Command {
    int line = 0;
    QStringList words; // prompt, environment assignments and comments removed
};
QVector<Command> commands(const QString& markdown);

struct CodeWord {
    int line = 0;
    QString word;
};
// Every word of every code span, and of the blocks that run commands or are CMake.
QVector<CodeWord> codeWords(const QString& markdown);

// The long options ("--name") that a program's --help text lists.
QSet<QString> helpOptions(const QString& helpText);
// The lines of one group of a --help text: those after the line `header`, up
// to the next empty line (pytest lists a plug-in's options so).
QString helpSection(const QString& helpText, const QString& header);

struct Tree {
    QString root;                         // the source tree
    QSet<QString> targets;                // CMake targets defined in it
    QMap<QString, QSet<QString>> options; // program name -> its long options
};
QSet<QString> cmakeTargets(const QString& root);

// Problems of one page, each "PAGE:LINE: message". page is relative to the root.
QStringList checkLinks(const QString& page, const QString& markdown, const QString& root);
QStringList checkPaths(const QString& page, const QString& markdown, const Tree& tree);
QStringList checkOptions(const QString& page, const QString& markdown, const Tree& tree);
// The table of exit codes under the line "Exit codes of `PROGRAM`:" against the
// codes the program ends with (128 standing for 128 + N, the end by a signal):
// a code with no row, a row with a code the program never ends with. A cell may
// hold several codes ("129, 130, 143", codes of 128 + N) or "128 + N".
QStringList checkExitCodes(const QString& page, const QString& markdown, const QString& program,
                           const QVector<int>& codes);

} // namespace doccheck

#endif
