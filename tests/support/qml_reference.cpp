/*
 * Reads the tables of a Markdown page into entries and compares them, in both directions, with the
 * properties and methods a class declares to Qt. parse() works line by line and turns the rows of
 * four known kinds of table into entries, collecting faults of form as it goes. mismatches() takes
 * that Page, starts from its problems and adds the differences from the meta-object. Names are
 * compared as text, so signatures() must build them exactly as meta::ownMethods() does.
 */
#include "qml_reference.h"

#include <QHash>
#include <QMetaProperty>
#include <QRegularExpression>

#include "meta_signature.h"

namespace reference {

namespace {

// Indexed by the numeric value of Kind, so the order must follow the enumerators; actual[] in
// mismatches() is indexed the same way.
const char* const kKindNames[] = {"property", "signal", "slot", "method"};

QString kindName(Kind k) {
    return QString::fromLatin1(kKindNames[static_cast<int>(k)]);
}

// Cells of a table row; a '|' inside backticks belongs to the cell.
QStringList cellsOf(const QString& line) {
    // The outer bars go first, since each would add an empty cell: "| `a|b` | x |" gives the two
    // cells "`a|b`" and "x".
    QString s = line.trimmed();
    if (s.startsWith('|'))
        s.remove(0, 1);
    if (s.endsWith('|'))
        s.chop(1);
    QStringList cells;
    QString cell;
    bool code = false;
    for (const QChar c : s) {
        if (c == '`')
            code = !code;
        if (c == '|' && !code) {
            cells << cell.trimmed();
            cell.clear();
        } else {
            cell += c;
        }
    }
    // The last cell has no bar after it. Adding it here also means that the result has at least
    // one cell.
    cells << cell.trimmed();
    return cells;
}

bool isSeparator(const QStringList& cells) {
    // Each cell needs at least one dash, with an optional colon at either end, so a row with an
    // empty cell is no separator.
    static const QRegularExpression dashes(QStringLiteral("^:?-+:?$"));
    for (const QString& c : cells)
        if (!dashes.match(c).hasMatch())
            return false;
    return true;
}

// The text between the first pair of backticks, or "" when there is none.
QString code(const QString& cell) {
    const int a = cell.indexOf('`');
    const int b = a < 0 ? -1 : cell.indexOf('`', a + 1);
    return b < 0 ? QString() : cell.mid(a + 1, b - a - 1).trimmed();
}

QString simplified(const QString& s) {
    return s.simplified();
}

// "int f(double x, bool b = true)" -> {"int f(double x,bool b)", "int f(double x)"}.
bool signatures(const QString& text, bool withReturn, QStringList* out, QString* error) {
    // Group 1 is the optional return type, group 2 the name and group 3 the parameters. White
    // space must separate type and name, so "Foo* f()" matches and "Foo *f()" does not.
    static const QRegularExpression shape(
        QStringLiteral("^(?:([A-Za-z_][\\w:<>*& ]*?)\\s+)?([A-Za-z_]\\w*)\\s*\\((.*)\\)$"));
    const QRegularExpressionMatch m = shape.match(text.trimmed());
    if (!m.hasMatch()) {
        *error = QStringLiteral("'%1' is not a signature").arg(text);
        return false;
    }
    const QString ret = simplified(m.captured(1));
    if (withReturn && ret.isEmpty()) {
        *error = QStringLiteral("'%1' has no return type").arg(text);
        return false;
    }
    if (!withReturn && !ret.isEmpty()) {
        *error =
            QStringLiteral("'%1': signals and slots are written without a return type").arg(text);
        return false;
    }
    QStringList params;
    int firstDefault = -1;
    const QString list = m.captured(3).trimmed();
    if (!list.isEmpty()) {
        const QStringList parts = list.split(',');
        for (const QString& part : parts) {
            QString p = part;
            const int eq = p.indexOf('=');
            if (eq >= 0) {
                p.truncate(eq);
                // size() is the index of the current parameter, because it has not been appended
                // yet.
                if (firstDefault < 0)
                    firstDefault = params.size();
            } else if (firstDefault >= 0) {
                *error =
                    QStringLiteral("'%1': a parameter without default follows one with").arg(text);
                return false;
            }
            p = simplified(p);
            if (!p.contains(' ')) {
                *error = QStringLiteral("'%1': parameter '%2' has no name").arg(text, p);
                return false;
            }
            params << p;
        }
    }
    const QString head = (withReturn ? ret + ' ' : QString()) + m.captured(2) + '(';
    // One text for each way to call: "f(int a = 0, int b = 1)" has firstDefault 0, so n runs 2, 1,
    // 0 and gives three. Without defaults the loop runs once. Qt lists methods with default
    // arguments in the same way, so both sides match.
    const int shortest = firstDefault < 0 ? params.size() : firstDefault;
    for (int n = params.size(); n >= shortest; --n)
        *out << head + QStringList(params.mid(0, n)).join(',') + ')';
    return true;
}

struct Layout {
    Kind kind;
    QStringList columns;
};

bool layoutOf(const QStringList& header, Layout* out) {
    static const QVector<Layout> layouts = {
        {Kind::Property, {"Property", "Type", "Access", "Notify", "Values", "What a screen shows"}},
        {Kind::Signal, {"Signal", "When", "What a screen does"}},
        {Kind::Slot, {"Slot", "What it does"}},
        {Kind::Method, {"Method", "What it does"}},
    };
    for (const Layout& l : layouts) {
        // The first column alone decides, so a table whose other columns are wrong is still
        // recognised and parse() can report it.
        if (!header.isEmpty() && header[0] == l.columns[0]) {
            *out = l;
            return true;
        }
    }
    return false;
}

} // namespace

Page parse(const QString& markdown) {
    Page page;
    const QStringList lines = markdown.split('\n');
    // inTable says that a header row has been seen, listing that it belongs to a known kind;
    // layout has a meaning only while listing is true.
    bool inTable = false;
    bool listing = false;
    Layout layout{Kind::Property, {}};
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        const QString line = lines[i].trimmed();
        if (!line.startsWith('|')) {
            inTable = false;
            continue;
        }
        const QStringList cells = cellsOf(line);
        if (!inTable) {
            // A header row; the listing tables are known by their first column.
            inTable = true;
            listing = layoutOf(cells, &layout);
            if (listing && cells != layout.columns)
                page.problems << QStringLiteral("line %1: a %2 table has the columns %3, not %4")
                                     .arg(lineNo)
                                     .arg(kindName(layout.kind), cells.join(" | "),
                                          layout.columns.join(" | "));
            continue;
        }
        if (!listing || isSeparator(cells))
            continue;
        const QString first = code(cells.value(0));
        if (first.isEmpty()) {
            page.problems << QStringLiteral("line %1: the first cell names no member in backticks")
                                 .arg(lineNo);
            continue;
        }
        // Must come before the loop below, which uses the cell index for layout.columns as well.
        if (cells.size() != layout.columns.size()) {
            page.problems << QStringLiteral("line %1: `%2` has %3 cells, not %4")
                                 .arg(lineNo)
                                 .arg(first)
                                 .arg(cells.size())
                                 .arg(layout.columns.size());
            continue;
        }
        // An empty cell is reported, but this alone does not drop the row, so its member is not
        // also called missing.
        for (int c = 1; c < cells.size(); ++c)
            if (cells[c].isEmpty())
                page.problems << QStringLiteral("line %1: `%2` says nothing under '%3'")
                                     .arg(lineNo)
                                     .arg(first, layout.columns[c]);
        QStringList names;
        if (layout.kind == Kind::Property) {
            names << first;
        } else {
            QString error;
            if (!signatures(first, layout.kind == Kind::Method, &names, &error)) {
                page.problems << QStringLiteral("line %1: %2").arg(lineNo).arg(error);
                continue;
            }
        }
        // A row with default arguments gives several entries with the same line. mid(1) drops the
        // name, so cell 0 is now the second column: a property has Type, Access and Notify at 0, 1
        // and 2.
        for (const QString& n : names)
            page.entries.push_back(Entry{layout.kind, n, cells.mid(1), lineNo});
    }
    return page;
}

QStringList mismatches(const Page& page, const QMetaObject* mo) {
    QStringList out = page.problems;

    // What the class itself declares, by kind.
    QHash<QString, QMetaProperty> properties;
    QStringList actual[4];
    for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
        properties.insert(QString::fromLatin1(mo->property(i).name()), mo->property(i));
        actual[int(Kind::Property)] << QString::fromLatin1(mo->property(i).name());
    }
    actual[int(Kind::Signal)] = meta::ownMethods(mo, QMetaMethod::Signal, false);
    actual[int(Kind::Slot)] = meta::ownMethods(mo, QMetaMethod::Slot, false);
    actual[int(Kind::Method)] = meta::ownMethods(mo, QMetaMethod::Method, true);

    QHash<QString, int> seen; // "kind name" -> first line
    for (const Entry& e : page.entries) {
        // The kind is part of the key, so that a property and a method may share a name.
        const QString key = kindName(e.kind) + ' ' + e.name;
        if (seen.contains(key)) {
            out << QStringLiteral("listed twice: %1 (lines %2 and %3)")
                       .arg(key)
                       .arg(seen.value(key))
                       .arg(e.line);
            continue;
        }
        // Recorded before the lookup, so a second row for an unknown name is reported as a
        // duplicate.
        seen.insert(key, e.line);
        if (!actual[int(e.kind)].contains(e.name)) {
            out << QStringLiteral("not in the controller: %1 (line %2)").arg(key).arg(e.line);
            continue;
        }
        if (e.kind != Kind::Property)
            continue;
        const QMetaProperty p = properties.value(e.name);
        const QString type = e.cells.value(0).remove('`').trimmed();
        const QString access = e.cells.value(1);
        const QString notify = code(e.cells.value(2));
        if (type != QLatin1String(p.typeName()))
            out << QStringLiteral("%1: the page says type %2, the controller %3")
                       .arg(key, type, QLatin1String(p.typeName()));
        // The second test catches both directions: "read-only" on a writable property (true ==
        // true) and "command" or "store" on one that is not writable (false == false).
        if (access != "read-only" && access != "command" && access != "store")
            out << QStringLiteral("%1: access '%2' is not read-only, command or store")
                       .arg(key, access);
        else if ((access == "read-only") == p.isWritable())
            out << QStringLiteral("%1: the page says %2, the controller's property is %3")
                       .arg(key, access, p.isWritable() ? "writable" : "read-only");
        // Both sides are empty when there is no signal: code() returns "" for a cell without
        // backticks, such as a dash.
        const QString actualNotify =
            p.hasNotifySignal() ? QString::fromLatin1(p.notifySignal().name()) : QString();
        if (notify != actualNotify)
            out << QStringLiteral("%1: the page says NOTIFY %2, the controller %3")
                       .arg(key, notify.isEmpty() ? "none" : notify,
                            actualNotify.isEmpty() ? "none" : actualNotify);
    }
    // The reverse pass, for what the class declares but no entry names. A row that parse()
    // rejected made no entry, so its member shows up here too.
    for (int k = 0; k < 4; ++k)
        for (const QString& name : actual[k]) {
            const QString key = kindName(static_cast<Kind>(k)) + ' ' + name;
            if (!seen.contains(key))
                out << QStringLiteral("missing from the page: %1").arg(key);
        }
    return out;
}

} // namespace reference
