/*
 * Compares what the Markdown pages say with the checkout and the programs: links, paths, scripts,
 * CMake targets, options and exit codes. lines() numbers a page's lines and tells which are inside
 * a fence; links(), commands() and codeWords() pick out what can be checked, and the check
 * functions compare that with the disk and with the sets in Tree. Each check returns its problems
 * as text, and an empty list means it found none. helpOptions(), helpSection() and cmakeTargets()
 * extract such facts from help texts and CMake files.
 */
#include "doc_check.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace doccheck {
namespace {

// Programs whose options the docs name; the run scripts pass theirs on to hmi-host.
QString optionOwner(const QString& program) {
    // Only the last part of the path counts, so build/bin/hmi-ctl is hmi-ctl. The name returned is
    // the key into Tree::options, and an empty one means that the options are not checked.
    const QString base = program.section('/', -1);
    if (base == QLatin1String("hmi-host") || base == QLatin1String("run-default.sh") ||
        base == QLatin1String("run-demo.sh"))
        return QStringLiteral("hmi-host");
    if (base == QLatin1String("hmi-ctl"))
        return base;
    if (base == QLatin1String("pytest") || base == QLatin1String("pytest-3"))
        return QStringLiteral("pytest");
    return QString();
}

// A path relative to the checkout that is not in a build folder.
bool isRepoPath(const QString& word) {
    // Decides by the text alone, without looking at the disk. A slash is required, so
    // tests/support/a.cpp qualifies and a bare README.md does not.
    if (!word.contains('/') || word.startsWith('/') || word.startsWith('$') ||
        word.startsWith('~') || word.startsWith(QLatin1String("./")) ||
        word.startsWith(QLatin1String("../")) || word.startsWith(QLatin1String("build")))
        return false;
    return true;
}

// Whether the path's first folder is one of the checkout's; prose like "heat/vent"
// is no path.
bool inTree(const QString& root, const QString& path) {
    // The disk decides here. The .git folder exists in a checkout too, but paths into it are not
    // the project's.
    const QString top = path.section('/', 0, 0);
    return !top.isEmpty() && top != QLatin1String(".git") && QFileInfo(root + '/' + top).isDir();
}

struct Line {
    int number;
    QString text;
    bool inFence;
    QString lang; // of the fence the line is in
};

// Fence lines are left out of the result, but the numbers come from the raw page, so messages
// still point to the right line.
QVector<Line> lines(const QString& markdown) {
    QVector<Line> out;
    const QStringList raw = markdown.split('\n');
    bool fence = false;
    QString lang;
    for (int i = 0; i < raw.size(); ++i) {
        const QString t = raw[i].trimmed();
        if (t.startsWith(QLatin1String("```"))) {
            fence = !fence;
            // The info string's first word; the marks after it say whether the suite runs it.
            lang = fence ? t.mid(3).section(' ', 0, 0, QString::SectionSkipEmpty) : QString();
            continue;
        }
        out.append({i + 1, raw[i], fence, lang});
    }
    return out;
}

// Returns the given capture group of each match; group 0 is the whole match.
QStringList matches(const QRegularExpression& re, const QString& text, int group) {
    QStringList out;
    auto it = re.globalMatch(text);
    while (it.hasNext())
        out << it.next().captured(group);
    return out;
}

// Pages are searched line by line, so a code span broken over two lines is not found.
const QRegularExpression kSpan(QStringLiteral("`([^`]+)`"));

QStringList spans(const QString& text) {
    return matches(kSpan, text, 1);
}

// Reduces a typed line to program and arguments: "$ QT_DEBUG=1 build/bin/hmi-host --offscreen & #
// x" becomes build/bin/hmi-host and --offscreen. Words are split at white space only; quotes are
// not interpreted.
QStringList shellWords(QString text) {
    text = text.trimmed();
    if (text.startsWith(QLatin1String("$ ")))
        text = text.mid(2);
    const int comment = text.indexOf(QRegularExpression(QStringLiteral("(^|\\s)#")));
    if (comment >= 0)
        text.truncate(comment);
    // Inside a Markdown table a pipe is written as \| and is restored here.
    text.replace(QLatin1String("\\|"), QLatin1String("|"));
    QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // Leading variable assignments go, because callers take the first word for the program.
    while (!words.isEmpty() &&
           words.first().contains(QRegularExpression(QStringLiteral("^[A-Z_]+="))))
        words.removeFirst();
    if (!words.isEmpty() && words.last() == QLatin1String("&"))
        words.removeLast();
    return words;
}

// In a shell block any script path starts a command; in prose only a script's.
bool isCommand(const QStringList& words, bool shell) {
    if (words.isEmpty())
        return false;
    const QString& first = words.first();
    // These programs count as commands in prose as well, wherever they lie.
    if (!optionOwner(first).isEmpty() || first == QLatin1String("cmake"))
        return true;
    return isRepoPath(first) &&
           (shell || first.endsWith(QLatin1String(".sh")) || first.endsWith(QLatin1String(".py")));
}

bool isShell(const QString& lang) {
    return lang == QLatin1String("sh") || lang == QLatin1String("bash");
}

// The lookbehind refuses dashes that follow a word character or another dash, so a--b holds no
// option. The match ends before "=", so --record=FILE gives --record.
const QRegularExpression kLongOption(QStringLiteral("(?<![\\w-])--[a-z][a-z0-9-]*"));

QStringList longOptions(const QString& word) {
    return matches(kLongOption, word, 0);
}

QString where(const QString& page, int line) {
    return page + ':' + QString::number(line) + QStringLiteral(": ");
}

// A path word as the page writes it: trailing punctuation of the prose dropped.
QString pathOf(QString word) {
    while (!word.isEmpty() && QStringLiteral(",.;:)'\"").contains(word.back()))
        word.chop(1);
    return word;
}

// Brackets, $, % and similar signs, or a word of two or more capitals, mark a path as a pattern
// for the reader, such as tests/NAME.cpp. checkPaths() does not look for those on disk.
bool hasPlaceholder(const QString& path) {
    return path.contains(QRegularExpression(QStringLiteral("[<>{}\\[\\]$%…|]|\\b[A-Z]{2,}\\b")));
}

bool pathExists(const QString& root, const QString& path) {
    const QFileInfo info(root + '/' + path);
    if (!path.contains('*'))
        return path.endsWith('/') ? info.isDir() : info.exists();
    const QDir dir(root + '/' + path.section('/', 0, -2));
    return !dir.entryList({path.section('/', -1)}, QDir::AllEntries | QDir::NoDotAndDotDot)
                .isEmpty();
}

} // namespace

// Builds the anchor of a heading: "Exit codes: hmi-ctl" gives exit-codes-hmi-ctl. Each space
// becomes a hyphen and other signs are dropped, so "A & B" gives a--b with two hyphens.
QString slug(const QString& heading) {
    QString out;
    for (const QChar c : heading.trimmed().toLower()) {
        if (c.isLetterOrNumber() || c == '-' || c == '_')
            out += c;
        else if (c == ' ')
            out += '-';
    }
    return out;
}

QSet<QString> anchors(const QString& markdown) {
    static const QRegularExpression heading(QStringLiteral("^#{1,6}\\s+(.*?)\\s*#*\\s*$"));
    QSet<QString> out;
    QMap<QString, int> seen;
    for (const Line& l : lines(markdown)) {
        // A shell comment in a block starts with # like a heading and must not become an anchor.
        if (l.inFence)
            continue;
        const auto m = heading.match(l.text);
        if (!m.hasMatch())
            continue;
        const QString base = slug(m.captured(1));
        // The first heading of a name gets the plain anchor, repeats get a number: usage, usage-1,
        // usage-2. The map starts a new name at 0.
        const int n = seen[base]++;
        out.insert(n == 0 ? base : base + '-' + QString::number(n));
    }
    return out;
}

QVector<Link> links(const QString& markdown) {
    // Matches from the closing bracket on, so the link's text does not matter and images are
    // included. An optional title in quotes is left out of the target.
    static const QRegularExpression link(QStringLiteral("\\]\\(([^)\\s]+)(?:\\s+\"[^\"]*\")?\\)"));
    QVector<Link> out;
    for (const Line& l : lines(markdown)) {
        if (l.inFence)
            continue;
        QString text = l.text;
        // Empties the code spans, so that a link shown as code is not followed. A link whose text
        // is a code span is still found, since its brackets stay.
        text.replace(kSpan, QStringLiteral("``"));
        auto it = link.globalMatch(text);
        while (it.hasNext())
            out.append({l.number, it.next().captured(1)});
    }
    return out;
}

QVector<Command> commands(const QString& markdown) {
    QVector<Command> out;
    QString pending;
    int pendingLine = 0;
    for (const Line& l : lines(markdown)) {
        if (l.inFence) {
            // In a block that is not shell, such as a console transcript, only lines with a "$ "
            // prompt are commands. A pending command lets its continuation lines through, which
            // have no prompt.
            if (!isShell(l.lang) && !l.text.trimmed().startsWith(QLatin1String("$ ")) &&
                pending.isEmpty())
                continue;
            QString text = l.text;
            // A command spread over several lines is reported at its first.
            if (pending.isEmpty())
                pendingLine = l.number;
            if (text.trimmed().endsWith('\\')) {
                // The backslash gives way to a space, so the words on both sides stay apart.
                pending += text.trimmed().chopped(1) + ' ';
                continue;
            }
            const QStringList words = shellWords(pending + text);
            pending.clear();
            if (isCommand(words, true))
                out.append({pendingLine, words});
            continue;
        }
        // In prose each code span is taken on its own, and most kinds of word are turned away by
        // isCommand().
        for (const QString& span : spans(l.text)) {
            const QStringList words = shellWords(span);
            if (isCommand(words, false))
                out.append({l.number, words});
        }
    }
    return out;
}

QVector<CodeWord> codeWords(const QString& markdown) {
    QVector<CodeWord> out;
    for (const Line& l : lines(markdown)) {
        // Other blocks show files and output, whose paths are examples.
        const bool code = isShell(l.lang) || l.lang == QLatin1String("cmake") ||
                          l.text.trimmed().startsWith(QLatin1String("$ "));
        // In a fence the whole line is searched, in prose only its code spans. Splitting at "="
        // and "(" as well frees the path in file=tests/a.qml.
        const QStringList parts =
            l.inFence ? (code ? QStringList{l.text} : QStringList()) : spans(l.text);
        for (const QString& part : parts)
            for (const QString& w :
                 part.split(QRegularExpression(QStringLiteral("[\\s=(]+")), Qt::SkipEmptyParts))
                out.append({l.number, w});
    }
    return out;
}

QSet<QString> helpOptions(const QString& helpText) {
    QSet<QString> out;
    for (const QString& line : helpText.split('\n')) {
        // For "  -h, --help  Show this" the line starts with a dash once trimmed, the part before
        // the two spaces is "-h, --help", and --help is kept. Short options are not collected.
        const QString t = line.trimmed();
        if (!t.startsWith('-'))
            continue; // descriptions may name options of other programs
        // The option column ends at the first run of two spaces.
        for (const QString& o : longOptions(t.section(QStringLiteral("  "), 0, 0)))
            out.insert(o);
    }
    return out;
}

// Returns the lines after the header up to the next blank one. The flag is set after the line has
// been handled, so the header itself is left out. Without the header the result is empty.
QString helpSection(const QString& helpText, const QString& header) {
    QStringList out;
    bool in = false;
    for (const QString& line : helpText.split('\n')) {
        if (in && line.trimmed().isEmpty())
            break;
        if (in)
            out << line;
        in = in || line.trimmed() == header;
    }
    return out.join('\n');
}

// Searches the text of the CMake files and does not evaluate them, so a target named through a
// variable is not found.
QSet<QString> cmakeTargets(const QString& root) {
    static const QRegularExpression def(
        QStringLiteral("add_(?:custom_target|executable|library)\\s*\\(\\s*([A-Za-z0-9_.+-]+)"));
    QStringList files = {root + QStringLiteral("/CMakeLists.txt")};
    // The source folders only: build trees inside the checkout are not the project.
    const QStringList folders =
        QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    // Hidden folders are listed too, which is why .git has to be skipped by name.
    for (const QString& folder : folders) {
        if (folder.startsWith(QLatin1String("build")) || folder == QLatin1String(".git"))
            continue;
        QDirIterator it(root + '/' + folder,
                        {QStringLiteral("CMakeLists.txt"), QStringLiteral("*.cmake")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    QSet<QString> out;
    for (const QString& file : files) {
        QFile f(file);
        // A file that cannot be opened adds no targets and raises no error.
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QString& target : matches(def, QString::fromUtf8(f.readAll()), 1))
            out.insert(target);
    }
    return out;
}

QStringList checkLinks(const QString& page, const QString& markdown, const QString& root) {
    QStringList problems;
    // Links are relative to the folder of the page, not to the root of the checkout.
    const QString dir = QFileInfo(root + '/' + page).absolutePath();
    for (const Link& link : links(markdown)) {
        if (link.target.contains(QLatin1String("://")) || link.target.startsWith("mailto:"))
            continue; // not checkable offline
        const QString file = link.target.section('#', 0, 0);
        const QString anchor = link.target.section('#', 1);
        // "guide.md#build" splits into the file guide.md and the anchor build. A bare "#build" has
        // no file part and is looked up in the page as it is on disk, not in the markdown passed
        // in.
        const QString path = file.isEmpty() ? root + '/' + page : dir + '/' + file;
        if (!QFileInfo::exists(path)) {
            problems << where(page, link.line) + QStringLiteral("no file ") + link.target;
            continue;
        }
        if (anchor.isEmpty())
            continue;
        QFile f(path);
        // A target that exists but cannot be read, such as a folder, counts as one without the
        // anchor.
        if (!f.open(QIODevice::ReadOnly) ||
            !anchors(QString::fromUtf8(f.readAll())).contains(anchor))
            problems << where(page, link.line) + QStringLiteral("no anchor ") + link.target;
    }
    return problems;
}

QStringList checkPaths(const QString& page, const QString& markdown, const Tree& tree) {
    QStringList problems;
    for (const CodeWord& w : codeWords(markdown)) {
        const QString path = pathOf(w.word);
        // Words that are no path of this checkout are passed over in silence. Only what is left
        // has to exist.
        if (!isRepoPath(path) || hasPlaceholder(path) || !inTree(tree.root, path))
            continue;
        if (!pathExists(tree.root, path))
            problems << where(page, w.line) + QStringLiteral("no path ") + path;
    }
    for (const Command& c : commands(markdown)) {
        const QString& program = c.words.first();
        // The program of a command must be executable, so a script that exists without that
        // permission is reported too.
        if (isRepoPath(program) && inTree(tree.root, program) &&
            !QFileInfo(tree.root + '/' + program).isExecutable())
            problems << where(page, c.line) + QStringLiteral("no script ") + program;
        if (program != QLatin1String("cmake"))
            continue;
        // Looks up just the word after the first --target. If none follows, there is nothing to
        // compare.
        const int t = c.words.indexOf(QStringLiteral("--target"));
        if (t >= 0 && t + 1 < c.words.size() && !tree.targets.contains(c.words[t + 1]))
            problems << where(page, c.line) + QStringLiteral("no target ") + c.words[t + 1];
    }
    return problems;
}

QStringList checkOptions(const QString& page, const QString& markdown, const Tree& tree) {
    QStringList problems;
    // The options of all programs together, for options that the prose names without a program.
    QSet<QString> any;
    for (const QSet<QString>& o : tree.options)
        any.unite(o);
    for (const Command& c : commands(markdown)) {
        const QString owner = optionOwner(c.words.first());
        if (owner.isEmpty())
            continue;
        // Skips the program itself. For an owner without an entry in tree.options, value() gives
        // an empty set, so each of its options is reported.
        for (const QString& word : c.words.mid(1))
            for (const QString& o : longOptions(word))
                if (!tree.options.value(owner).contains(o))
                    problems << where(page, c.line) + owner + QStringLiteral(" takes no ") + o;
    }
    // An option named on its own ("`--record FILE`") belongs to one of the programs.
    for (const Line& l : lines(markdown)) {
        if (l.inFence)
            continue;
        for (const QString& span : spans(l.text)) {
            // Cuts at the first space and then at "=", so both `--record FILE` and `--record=FILE`
            // are looked up as --record.
            const QString first = span.section(' ', 0, 0).section('=', 0, 0);
            if (first.startsWith(QLatin1String("--")) && !any.contains(first))
                problems << where(page, l.number) + QStringLiteral("no program takes ") + first;
        }
    }
    return problems;
}

// Compares in both directions: each code in the table must be in codes, and each of codes must
// have its row. In codes, 128 stands for the whole "128 + N" family of ends by a signal.
QStringList checkExitCodes(const QString& page, const QString& markdown, const QString& program,
                           const QVector<int>& codes) {
    const QString caption = QStringLiteral("Exit codes of `%1`:").arg(program);
    const QVector<Line> all = lines(markdown);
    int i = 0;
    // The caption has to stand alone on its line, word for word and outside a fence.
    while (i < all.size() && (all[i].inFence || all[i].text.trimmed() != caption))
        ++i;
    if (i == all.size())
        return {page + QStringLiteral(": no table after \"") + caption + '"'};
    // Blank lines may stand between the caption and the table; any other text there leaves the
    // table empty, and all codes are then reported as having no row.
    for (++i; i < all.size() && all[i].text.trimmed().isEmpty(); ++i) {
    }
    QStringList problems;
    QSet<int> rows;
    static const QRegularExpression bySignal(QStringLiteral("^(\\d+) \\+ N$"));
    for (; i < all.size() && all[i].text.trimmed().startsWith('|'); ++i) {
        // The line starts with a pipe, so field 0 is empty and field 1 is the first column.
        const QString cell = all[i].text.trimmed().section('|', 1, 1).trimmed();
        if (cell == QLatin1String("Code") || cell.startsWith(QLatin1String("---")))
            continue;
        const QRegularExpressionMatch m = bySignal.match(cell);
        if (m.hasMatch()) {
            if (!codes.contains(m.captured(1).toInt()))
                problems << where(page, all[i].number) + program +
                                QStringLiteral(" never ends by a signal");
            // A "128 + N" row is entered as 128, which satisfies the check for missing rows at the
            // end.
            rows.insert(m.captured(1).toInt());
            continue;
        }
        // One cell may list several codes, as in "0, 2", and each is checked for itself.
        for (const QString& part : cell.split(',')) {
            bool ok = false;
            // A code above 128, such as 143, is accepted if codes has 128. It is entered as 143,
            // though, so the table still needs its own row for 128.
            const int code = part.trimmed().toInt(&ok);
            if (!ok)
                problems << where(page, all[i].number) + QStringLiteral("not an exit code: ") +
                                cell;
            else if (code > 128 ? !codes.contains(128) : !codes.contains(code))
                problems << where(page, all[i].number) + program +
                                QStringLiteral(" never exits with ") + QString::number(code);
            else
                rows.insert(code);
        }
    }
    // The codes left without a row are reported with the page only, as there is no line to point
    // to.
    for (int code : codes)
        if (!rows.contains(code))
            problems << page + QStringLiteral(": no row for ") + program +
                            QStringLiteral("'s exit code ") +
                            (code == 128 ? QStringLiteral("128 + N") : QString::number(code));
    return problems;
}

} // namespace doccheck
