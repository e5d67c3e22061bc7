#ifndef DOC_BLOCKS_H
#define DOC_BLOCKS_H

// The fenced blocks of the project's Markdown pages and what each is: a shell
// example the suite runs as typed, a shell command marked with why the suite
// cannot run it, or a listing (a file, output, a transcript, a grammar).
//
// The info string of a fence is a language and then marks:
//   ```sh                  runs in the suite as typed
//   ```sh stays-up         runs; its last command keeps running until stopped
//   ```sh builds|bench|car|root|installed|interactive|syntax   not run, for that reason
//   ```scn                 a whole scenario, which the suite plays
//   ```qml file=PATH       a file the page's later shell blocks use, written first
// A block without an info string, or with a language or mark not listed
// here, is a fault of the page.

#include <QString>
#include <QStringList>
#include <QVector>

namespace docblocks {

struct Block {
    int line = 0;      // of the opening fence, 1-based
    QString lang;      // the info string's first word
    QStringList marks; // its other words, "file=PATH" included
    QString text;      // the lines between the fences, the fence's indent removed
    QString file;      // from "file=PATH", else empty
    bool isShell() const;
    bool runs() const;    // a shell block the suite runs
    bool staysUp() const; // ... whose last command stays up
    bool plays() const;   // a scenario the suite plays
};

QVector<Block> blocks(const QString& markdown);

// The guides of the checkout at root: README.md, docs/*.md and the folders'
// README.md files, relative to root.
QStringList guides(const QString& root);

// The marks a shell block may carry instead of running, each with why.
struct Reason {
    const char* mark;
    const char* why;
};
QVector<Reason> reasons();

// Problems of one page's blocks, each "PAGE:LINE: message".
QStringList problems(const QString& page, const QVector<Block>& blocks);

// The bash script that runs a shell block as typed: each command in turn, the
// first that fails named as "PAGE:LINE: ... ended with exit code N"; then
// every program the block sent to the background waited for, each failing the
// same way. A SIGTERM to the script's process group stops the program in the
// foreground, whose exit code then decides.
QString script(const QString& page, const Block& block);

// What plays a scenario block, saved as `file` in the page's folder: the
// build's hmi-host, offscreen on the virtual clock, as a shell block at the
// scenario's line.
Block playing(const Block& scenario, const QString& file);

} // namespace docblocks

#endif
