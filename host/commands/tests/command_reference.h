#ifndef COMMAND_REFERENCE_H
#define COMMAND_REFERENCE_H

// Reads the scenario language's reference page (docs/scenario-commands.md) and
// compares it with the host's command table, so that the page cannot drift
// from the language it documents.
//
// The page's tables headed | Command | Recorded | What it does | are the
// listing, grouped under the `## ` heading above them; all prose is free. A row
// gives each form of one command in backticks in its first cell (`\|` for a
// bar), yes or no, and the command's help with what its placeholders stand for.

#include <QStringList>
#include <QVector>

#include <vector>

#include "commands/command_table.h"

namespace commandref {

struct Row {
    QString group; // the heading above the table
    QStringList usages;
    QString recorded; // "yes" or "no"
    QString help;
    int line = 0; // 1-based line in the page
};

struct Page {
    QVector<Row> rows;
    QStringList problems; // rows that could not be read, with their line
};

Page parse(const QString& markdown);

// The row the page should have for spec, as markdown.
QString rowFor(const host::CommandSpec& spec);

// Every difference between the page and the table, and every problem of the
// page; empty when they agree.
QStringList mismatches(const Page& page, const std::vector<host::CommandSpec>& table);

} // namespace commandref

#endif
