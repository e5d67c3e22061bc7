/*
 * Splits a Markdown page into its fenced blocks, judges their languages and marks, and turns the
 * runnable ones into bash scripts. blocks() does the parsing, and problems() and script() work on
 * its result, both through commands(), which cuts a block into command lines. playing() wraps a
 * scenario as a shell block, so that it can go through script() as well. Line numbers are carried
 * from the fence onward, so that each message points into the page.
 */
#include "doc_blocks.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>

namespace docblocks {
namespace {

// Languages that are shown and not run. problems() accepts a language added here and names it in
// its message about unknown ones.
const QStringList kListings = {QStringLiteral("console"), QStringLiteral("text"),
                               QStringLiteral("cmake"),   QStringLiteral("qml"),
                               QStringLiteral("python"),  QStringLiteral("json")};

// The one mark that leaves a shell block runnable. It is not among reasons(), so it is tested for
// separately.
const char kStaysUp[] = "stays-up";

bool isReason(const QString& mark) {
    for (const Reason& r : reasons())
        if (mark == QLatin1String(r.mark))
            return true;
    return false;
}

// One command line of a block: continued lines joined, with the page line it starts on.
struct Command {
    int line;
    QString text;
};

// Only a backslash at the end joins lines, so each line of a loop or here-document counts as a
// command of its own.
QVector<Command> commands(const Block& block) {
    QVector<Command> out;
    const QStringList raw = block.text.split('\n');
    QString pending;
    int start = 0;
    for (int i = 0; i < raw.size(); ++i) {
        if (pending.isEmpty())
            start = block.line + 1 + i;
        const QString& l = raw[i];
        if (l.endsWith('\\')) {
            // Backslash and newline are kept, so bash gets the continued command as it stands on
            // the page.
            pending += l + '\n';
            continue;
        }
        const QString whole = pending + l;
        pending.clear();
        const QString t = whole.trimmed();
        if (!t.isEmpty() && !t.startsWith('#'))
            out.append({start, whole});
    }
    // A block whose last line ends in a backslash still yields its command.
    if (!pending.isEmpty())
        out.append({start, pending});
    return out;
}

bool inBackground(const QString& command) {
    QString code = command;
    // The comment goes first, so that "server & # keep" is seen as a background command. A #
    // inside a word, as in ${x#y}, starts no comment.
    const int comment = code.indexOf(QRegularExpression(QStringLiteral("(^|\\s)#")));
    if (comment >= 0)
        code.truncate(comment);
    code = code.trimmed();
    return code.endsWith('&') && !code.endsWith(QLatin1String("&&"));
}

} // namespace

bool Block::isShell() const {
    return lang == QLatin1String("sh") || lang == QLatin1String("bash");
}

// Any mark but stays-up keeps a block from running, an unknown one included.
bool Block::runs() const {
    if (!isShell())
        return false;
    for (const QString& m : marks)
        if (m != QLatin1String(kStaysUp))
            return false;
    return true;
}

bool Block::plays() const {
    return lang == QLatin1String("scn") && marks.isEmpty();
}

bool Block::staysUp() const {
    return runs() && marks.contains(QLatin1String(kStaysUp));
}

QVector<Block> blocks(const QString& markdown) {
    QVector<Block> out;
    const QStringList raw = markdown.split('\n');
    for (int i = 0; i < raw.size(); ++i) {
        const QString t = raw[i].trimmed();
        if (!t.startsWith(QLatin1String("```")))
            continue;
        // For a fence inside a list item, this is how far the block is indented.
        const int indent = raw[i].indexOf('`');
        Block b;
        b.line = i + 1;
        // For "```sh stays-up" this gives the language sh and the one mark stays-up. Without an
        // info string value(0) is empty, which problems() reports.
        const QStringList info = t.mid(3).split(' ', Qt::SkipEmptyParts);
        b.lang = info.value(0);
        b.marks = info.mid(1);
        for (const QString& m : qAsConst(b.marks))
            if (m.startsWith(QLatin1String("file=")))
                b.file = m.mid(5);
        QStringList body;
        // Moves the outer loop's index on to the closing fence, so that fence is not taken for an
        // opening one. A fence left open runs to the end of the page.
        for (++i; i < raw.size() && !raw[i].trimmed().startsWith(QLatin1String("```")); ++i) {
            int lead = 0;
            // Takes off at most the fence's indent: under a fence indented by 3, a line with 5
            // spaces keeps 2, and a line with 1 loses just that one.
            while (lead < indent && lead < raw[i].size() && raw[i][lead] == ' ')
                ++lead;
            body << raw[i].mid(lead);
        }
        b.text = body.join('\n');
        out.append(b);
    }
    return out;
}

QStringList guides(const QString& root) {
    QStringList out{QStringLiteral("README.md")};
    // Only the pages directly in docs are taken. The other folders are searched to any depth, but
    // just for README.md.
    for (const QString& f : QDir(root + "/docs").entryList({"*.md"}, QDir::Files))
        out << "docs/" + f;
    for (const QString& folder : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // Build trees inside the checkout are not the project.
        if (folder.startsWith(QLatin1String("build")) || folder == QLatin1String("docs"))
            continue;
        QDirIterator it(root + '/' + folder, {QStringLiteral("README.md")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString page = QDir(root).relativeFilePath(it.next());
            if (!page.contains(QLatin1String("/node_modules/")))
                out << page;
        }
    }
    return out;
}

// The single list of reasons. isReason() reads it, so a mark added here is accepted on the pages
// at once.
QVector<Reason> reasons() {
    return {
        {"builds", "configures, builds, tests or packages the project as a whole, or writes into "
                   "the checkout: minutes of CPU and folders of its own; CI runs these itself"},
        {"bench", "needs the Release build of the benchmarks that bench/run.sh makes"},
        {"car", "needs the car, its SDK or a capture made on it"},
        {"root", "needs root and the test users"},
        {"installed", "needs the installed Debian packages: a project of your own built against "
                      "them"},
        {"interactive", "waits for a person: keys typed into it, or a window to look at"},
        {"syntax", "a form with placeholders to fill in, not a command"},
    };
}

QStringList problems(const QString& page, const QVector<Block>& blocks) {
    QStringList out;
    for (const Block& b : blocks) {
        const QString at = page + ':' + QString::number(b.line) + QStringLiteral(": ");
        if (b.lang.isEmpty()) {
            out << at + QStringLiteral("a block without an info string: ```sh runs it in the "
                                       "suite, ```sh REASON says why it cannot run, ```text "
                                       "and the other listings are not commands");
            continue;
        }
        if (b.lang == QLatin1String("scn")) {
            if (!b.marks.isEmpty())
                out << at + QStringLiteral("a scenario takes no marks, not %1")
                                .arg(b.marks.join(' '));
            continue;
        }
        if (!b.isShell() && !kListings.contains(b.lang)) {
            out << at + QStringLiteral("unknown language '%1' (sh, bash, scn, %2)")
                            .arg(b.lang, kListings.join(QStringLiteral(", ")));
            continue;
        }
        if (b.isShell()) {
            // Collects the known marks only, so an unknown one is reported once and does not also
            // count towards the limit of one.
            QStringList marks;
            for (const QString& m : b.marks)
                if (m != QLatin1String(kStaysUp) && !isReason(m))
                    out << at + QStringLiteral("unknown mark '%1' of a shell block").arg(m);
                else
                    marks << m;
            if (marks.size() > 1)
                out << at + QStringLiteral("one mark at most, not %1").arg(marks.join(' '));
            // Such a block, for instance one of comments only, would give a script that does
            // nothing and exits with 0, a pass that shows nothing.
            if (b.runs() && commands(b).isEmpty())
                out << at + QStringLiteral("a shell block without a command");
            continue;
        }
        // The path must be relative and have no ".." as one of its parts. A name such as a..b is
        // allowed, because whole parts are compared.
        for (const QString& m : b.marks) {
            if (!m.startsWith(QLatin1String("file=")))
                out << at + QStringLiteral("unknown mark '%1' of a listing").arg(m);
            else if (b.file.isEmpty() || b.file.startsWith('/') ||
                     b.file.split('/').contains(QStringLiteral("..")))
                out << at + QStringLiteral("file= needs a path inside the page's folder, not '%1'")
                                .arg(b.file);
        }
    }
    return out;
}

Block playing(const Block& scenario, const QString& file) {
    Block b;
    b.line = scenario.line - 1; // its command is then on the scenario's fence line
    b.lang = QStringLiteral("sh");
    b.text = QStringLiteral("build/bin/hmi-host --offscreen --virtual-time --scenario ") + file;
    return b;
}

QString script(const QString& page, const Block& block) {
    // The trap keeps bash itself alive on SIGTERM, so that it can still read and report the
    // foreground program's exit code. Bash resets a trapped signal to its default in the programs
    // it starts, so they do stop. An empty trap would be inherited and they would ignore the
    // signal.
    QString out = QStringLiteral("set -o pipefail\ntrap : TERM\n__bg=()\n");
    for (const Command& c : commands(block)) {
        const QString at = page + ':' + QString::number(c.line);
        out += c.text + '\n';
        if (inBackground(c.text)) {
            // $! holds the process id only until the next background command, so it is stored at
            // once, together with the page line.
            out += QStringLiteral("__bg+=(\"$!:%1\")\n").arg(at);
            continue;
        }
        // $? has to be saved first, since the test after it overwrites it.
        out += QStringLiteral("__s=$?; if [ \"$__s\" -ne 0 ]; then echo \"%1: the command ended "
                              "with exit code $__s\" >&2; exit \"$__s\"; fi\n")
                   .arg(at);
    }
    // Waits in the order of starting. An entry such as "4711:docs/a.md:12" is cut at its first
    // colon: the front is the process id for wait, the rest is the place for the message.
    out += QStringLiteral(
        "for __j in \"${__bg[@]}\"; do\n"
        "    wait \"${__j%%:*}\"; __s=$?\n"
        "    if [ \"$__s\" -ne 0 ]; then echo \"${__j#*:}: the command sent to the background "
        "ended with exit code $__s\" >&2; exit \"$__s\"; fi\n"
        "done\n"
        "exit 0\n");
    return out;
}

} // namespace docblocks
