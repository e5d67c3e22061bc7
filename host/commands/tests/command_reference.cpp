/*
 * Turns the page's markdown into rows and compares them with the command table in both directions.
 * parse() walks the lines, remembering the last heading and whether a table is open, and sets
 * aside the rows it cannot read as problems. mismatches() starts its result with those problems,
 * finds each row's command by the first word of its first form, and ends with the commands that no
 * row named. rowFor() writes the row a command should have, escaping the bars that the reader
 * unescapes, so that a report can show the text expected on the page.
 */
#include "command_reference.h"

#include <QRegularExpression>
#include <QSet>

namespace commandref {

namespace {

QString escaped(QString text) {
    return text.replace('|', QLatin1String("\\|"));
}

// The cells of a table row, split at bars that are not escaped.
QStringList cells(const QString& line) {
    QStringList out;
    QString cell;
    // Starts behind the leading bar and adds a cell only when its closing bar comes: "| a\|b | yes
    // | x |" gives "a|b", "yes" and "x". A row without its last bar loses its last cell and is
    // reported by its count.
    for (int i = 1; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '|') {
            cell += '|';
            ++i;
        } else if (line[i] == '|') {
            out << cell.trimmed();
            cell.clear();
        } else {
            cell += line[i];
        }
    }
    return out;
}

} // namespace

Page parse(const QString& markdown) {
    Page page;
    static const QRegularExpression kCode(QStringLiteral("`([^`]+)`"));
    QString group;
    bool inTable = false;
    const QStringList lines = markdown.split('\n');
    for (int n = 0; n < lines.size(); ++n) {
        const QString line = lines[n].trimmed();
        if (line.startsWith(QLatin1String("## "))) {
            group = line.mid(3).trimmed();
            inTable = false;
            continue;
        }
        // Any line without a leading bar ends the table, so a new one must begin with its own
        // header row before its rows count.
        if (!line.startsWith('|')) {
            inTable = false;
            continue;
        }
        const QStringList c = cells(line);
        // value(0) is an empty string when the line is a lone bar, which has no cells.
        if (c.value(0) == QLatin1String("Command")) {
            inTable = true;
            continue;
        }
        if (!inTable || line.startsWith(QLatin1String("|-")) ||
            line.startsWith(QLatin1String("| -")))
            continue;
        // The indexes 0 to 2 below rely on this check.
        if (c.size() != 3) {
            page.problems
                << QStringLiteral("line %1: a row of %2 cells, not 3").arg(n + 1).arg(c.size());
            continue;
        }
        Row r;
        r.group = group;
        r.line = n + 1;
        auto it = kCode.globalMatch(c[0]);
        while (it.hasNext())
            r.usages << it.next().captured(1);
        r.recorded = c[1];
        r.help = c[2];
        if (r.usages.isEmpty())
            page.problems << QStringLiteral("line %1: no command in backticks").arg(n + 1);
        else
            page.rows << r;
    }
    return page;
}

QString rowFor(const host::CommandSpec& spec) {
    QStringList forms;
    for (const QString& u : host::usages(spec))
        forms << '`' + escaped(u) + '`';
    return QStringLiteral("| %1 | %2 | %3 |")
        .arg(forms.join(QLatin1String("<br>")), spec.recorded ? "yes" : "no",
             escaped(host::fullHelp(spec)));
}

QStringList mismatches(const Page& page, const std::vector<host::CommandSpec>& table) {
    QStringList out = page.problems;
    QSet<QString> seen;
    for (const Row& r : page.rows) {
        // parse() keeps only rows with at least one form, so usages[0] exists.
        const QString name = r.usages[0].section(' ', 0, 0);
        const QString at = QStringLiteral("line %1: ").arg(r.line);
        const host::CommandSpec* spec = nullptr;
        for (const host::CommandSpec& s : table)
            if (s.name == name)
                spec = &s;
        if (spec == nullptr) {
            out << at + QStringLiteral("not in the table: %1").arg(name);
            continue;
        }
        if (seen.contains(name))
            out << at + QStringLiteral("%1 twice on the page").arg(name);
        // Only names found in the table get here. A repeated row is reported above and still
        // compared in full.
        seen.insert(name);
        const QString want = QStringLiteral(" (the table's row: %1)").arg(rowFor(*spec));
        if (r.group != host::groupTitle(spec->kind))
            out << at + QStringLiteral("%1 under '%2', not '%3'")
                            .arg(name, r.group, host::groupTitle(spec->kind));
        if (r.usages != host::usages(*spec))
            out << at + QStringLiteral("%1: forms differ").arg(name) + want;
        if (r.recorded != (spec->recorded ? "yes" : "no"))
            out << at + QStringLiteral("%1: recorded differs").arg(name) + want;
        if (r.help != host::fullHelp(*spec))
            out << at + QStringLiteral("%1: help differs").arg(name) + want;
    }
    for (const host::CommandSpec& s : table)
        if (!seen.contains(s.name))
            out << QStringLiteral("not on the page: %1 under '%2': %3")
                       .arg(s.name, host::groupTitle(s.kind), rowFor(s));
    return out;
}

} // namespace commandref
