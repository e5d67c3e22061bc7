/*
 * Turns hmi-host's command line into an Options value before a Qt application exists, and picks
 * out the arguments that Qt itself should get. Both jobs build on the Declared table:
 * parseOptions() registers its members with a QCommandLineParser, and qtArguments() uses their
 * names to step over values that belong to the host. parseOptions() checks in a fixed order:
 * syntax, help, version, stray words, empty values, the rules of single options and last two
 * options naming one file. The first check that fails writes its reason to *message and ends the
 * parse, and *out is written only on Run.
 */
#include "app/options.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <iterator>

#include "commands/command_table.h"
#include "commands/commands.h"
#include "transport/control_path.h"

namespace host {

namespace {

// Options of QGuiApplication and QCoreApplication: accepted so that the
// parser does not refuse them; Qt reads them from argv itself.
const char* const kQtValueOptions[] = {
    "platform",    "platformpluginpath", "platformtheme", "qmljsdebugger", "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "display",       "geometry",      "session",
    "style",       "stylesheet"};
// These take no value, so qtArguments() passes on the word alone and judges the next argument by
// itself. A name moved between the two tables changes which words reach Qt.
const char* const kQtFlagOptions[] = {"reverse", "nograb", "dograb", "sync"};

// Each function that needs the options makes its own Declared. The parser looks values up by an
// option's names, so the same members serve to register an option and to read it back. Help and
// version are ordinary options here, so parseOptions() decides when they apply and what they
// return.
struct Declared {
    QCommandLineOption help = QCommandLineOption({"h", "help", "?"}, "Shows this text.");
    QCommandLineOption version = QCommandLineOption({"v", "version"}, "Shows the version.");
    QCommandLineOption plugin{
        "plugin",
        "The plug-in to load (default: the installed one, found from hmi-host's own folder).",
        "PATH"};
    QCommandLineOption scenario{"scenario", "Plays the timed commands of FILE.", "FILE"};
    QCommandLineOption record{"record", "Writes this session as a scenario that plays back.",
                              "FILE"};
    QCommandLineOption trace{"trace", "Prints every command, read and notification at the platform "
                                      "boundary."};
    QCommandLineOption traceFormat{"trace-format", "Trace lines as text (default) or json.",
                                   "text|json"};
    QCommandLineOption offscreen{"offscreen",
                                 "Runs without a window (the default without a display)."};
    QCommandLineOption screenshotDir{"screenshot-dir",
                                     "Writes the scenario's screenshots as DIR/NAME.png.", "DIR"};
    QCommandLineOption dumpState{"dump-state", "Writes the final state as JSON at the end.",
                                 "FILE"};
    QCommandLineOption junit{"junit", "Writes the expectations' results as JUnit XML.", "FILE"};
    QCommandLineOption coverage{"coverage",
                                "Writes which parts of the controller's interface and which "
                                "opcodes this run touched as JSON (for hmi-cov).",
                                "FILE"};
    QCommandLineOption failFast{"fail-fast", "Ends the run at the first failed expectation."};
    QCommandLineOption control{"control",
                               "Takes commands on the local socket PATH (a bare name lives in "
                               "$XDG_RUNTIME_DIR, or without it in the private folder "
                               "/tmp/hmi-host-runtime-UID) and stays up until 'quit' or a "
                               "signal.",
                               "PATH"};
    QCommandLineOption panel{
        "panel",
        "Serves the vehicle panel to browsers: the page on PORT, its channel on PORT + 1 "
        "(0: any free ports), on loopback unless ADDRESS says otherwise (then only with the "
        "access token printed at start) and stays up until 'quit' or a signal.",
        "[ADDRESS:]PORT"};
    QCommandLineOption panelTokenFile{
        "panel-token-file", "The panel's access token is the text of FILE (also on loopback).",
        "FILE"};
    QCommandLineOption failAttach{
        "fail-attach", "Makes core, video or common refuse to attach (repeatable).", "SERVICE"};
    QCommandLineOption virtualTime{
        "virtual-time", "Runs on a virtual clock, offscreen: timers fire at their exact deadlines "
                        "and the waits between them take no time; with --control the clock "
                        "moves only by 'advance' and 'settle' (after the scenario's end, "
                        "with --scenario)."};
    QCommandLineOption exitAtEnd{"exit-at-end", "Quits when the scenario ends, also in a window."};
    QCommandLineOption log{"log", "Prints the plug-in's trace lines too."};
    QCommandLineOption qml{"qml",
                           "Shows the screens of DIR/Display.qml instead of the built-in ones and "
                           "reloads them when a file in DIR changes (with --virtual-time: loads "
                           "them once).",
                           "DIR"};
    QCommandLineOption exportQml{
        "export-qml", "Copies the built-in screens into DIR as a starting point and exits.", "DIR"};
};

// The parser reports an unknown option without its dashes. This finds the word as it was typed,
// without its value: for the name "foo", the argument "-foo=3" gives "-foo".
QString unknownOption(const QStringList& arguments, const QString& name) {
    for (const QString& a : arguments) {
        QString bare = a.section('=', 0, 0);
        if (bare == "-" + name || bare == "--" + name)
            return bare;
    }
    // Reached when no argument matches the name as a whole word; two dashes are then assumed.
    return "--" + name;
}

// N is deduced from the array, so a table can grow without a length to keep in step. The
// comparison is exact and case-sensitive.
template <std::size_t N> bool listed(const char* const (&names)[N], const QString& name) {
    return std::any_of(std::begin(names), std::end(names),
                       [&name](const char* n) { return name == QLatin1String(n); });
}

// One file for the sake of comparing: the file a path leads to, or where it
// would be made; nothing for a pipe or device, which several may share.
QString fileIdentity(const QString& path) {
    const QFileInfo info(path);
    // exists() follows links, so a link to a file has the identity of its target. A folder, pipe
    // or device exists but is no regular file and gets the empty identity.
    if (info.exists())
        return info.isFile() ? info.canonicalFilePath() : QString();
    // For a file not made yet only the folder can be resolved. If /w/link leads to /w/out, the
    // paths /w/link/r.xml and /w/out/r.xml both become /w/out/r.xml.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    // canonicalFilePath() is empty for a folder that does not exist; the path is then compared as
    // text, with "." and ".." tidied away.
    return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath())
                            : folder + '/' + info.fileName();
}

} // namespace

// Compares each entry with the ones before it and stops at the first pair. The later option comes
// first in the text: scenario "a" and record "./a" give "--record and --scenario name the same
// file ./a".
QString sameFileNamedTwice(const QList<QPair<QString, QString>>& named) {
    for (int j = 1; j < named.size(); ++j) {
        const QString b = fileIdentity(named[j].second);
        // An empty path is an option not given, and an empty identity is something that may be
        // shared. Without these two tests, two absent options would count as one file.
        for (int i = 0; i < j && !b.isEmpty() && !named[j].second.isEmpty(); ++i) {
            if (!named[i].second.isEmpty() && fileIdentity(named[i].second) == b)
                return QStringLiteral("--%1 and --%2 name the same file %3")
                    .arg(named[j].first, named[i].first, named[j].second);
        }
    }
    return QString();
}

// Walks the arguments once and copies only Qt's. From hmi-host --plugin x.so -platform offscreen
// -reverse it keeps hmi-host -platform offscreen -reverse.
QStringList qtArguments(const QStringList& arguments) {
    QStringList qt;
    // first() below needs a list that is not empty; no arguments give an empty result.
    if (arguments.isEmpty())
        return qt;
    qt << arguments.first();
    Declared d;
    const QList<QCommandLineOption> ours = {
        d.plugin,     d.scenario, d.record,   d.traceFormat, d.screenshotDir,
        d.dumpState,  d.junit,    d.control,  d.panel,       d.panelTokenFile,
        d.failAttach, d.qml,      d.exportQml};
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--"))
            break; // what follows is no option of anyone's
        // A word without a dash is neither kind of option here. The value of a Qt option does not
        // get this far, as the branch below takes it together with its option.
        if (!a.startsWith('-'))
            continue;
        // With "name=value" the value sits in the same word, so the next argument must not be
        // taken for it.
        const bool inlineValue = a.contains('=');
        const QString name = a.section('=', 0, 0).remove(QRegularExpression("^--?"));
        const bool qtValue = listed(kQtValueOptions, name);
        if (qtValue || listed(kQtFlagOptions, name)) {
            qt << a;
            // A value option at the very end goes to Qt alone; the bound keeps the index inside
            // the list.
            if (qtValue && !inlineValue && i + 1 < arguments.size())
                qt << arguments[++i];
            continue;
        }
        // Skip the value of one of our options, which may look like Qt's.
        const bool oursWithValue = std::any_of(
            ours.begin(), ours.end(), [&name](const auto& o) { return o.names().contains(name); });
        // In "--record -style" the second word is a file name. Stepping over it keeps it from
        // reaching Qt as an option. At the end of the list the step only ends the loop.
        if (oursWithValue && !inlineValue)
            ++i;
    }
    return qt;
}

// Works in a local Options and copies it to *out as the last step, so a caller's value is
// unchanged unless the result is Run. *message is left alone on Version and is empty on Run.
ParseResult parseOptions(const QStringList& arguments, Options* out, QString* message) {
    Declared d;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Demo HMI host: loads libacCtrl.so, shows the climate, parking, camera, surround-view "
        "and system screens, and a panel that drives the simulated vehicle.\n"
        "Qt's own options (-platform NAME, -qmljsdebugger=..., -reverse, ...) go to Qt.");
    // Qt's options are single-dash words (-platform offscreen).
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(
        {d.help,        d.version,   d.plugin,        d.scenario,       d.record,     d.trace,
         d.traceFormat, d.offscreen, d.screenshotDir, d.dumpState,      d.junit,      d.coverage,
         d.failFast,    d.control,   d.panel,         d.panelTokenFile, d.failAttach, d.virtualTime,
         d.exitAtEnd,   d.log,       d.qml,           d.exportQml});
    for (const char* name : kQtValueOptions) {
        QCommandLineOption o(QString::fromLatin1(name), QStringLiteral("Qt's option."),
                             QStringLiteral("VALUE"));
        // Qt's options are accepted but kept out of the list that --help prints; the description
        // above names a few of them instead.
        o.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(o);
    }
    for (const char* name : kQtFlagOptions) {
        QCommandLineOption o(QString::fromLatin1(name), QStringLiteral("Qt's option."));
        o.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(o);
    }

    // parse() hands a failure back, where process() would print it and end the program. That
    // leaves the wording and the exit code to the host.
    if (!parser.parse(arguments)) {
        if (!parser.unknownOptionNames().isEmpty()) {
            *message = QStringLiteral("unknown option '%1' (see --help)")
                           .arg(unknownOption(arguments, parser.unknownOptionNames().first()));
        } else {
            // What remains are errors such as a missing value. Qt's sentence is fitted to the
            // host's one-line style: "Missing value after '--plugin'." becomes "missing value
            // after '--plugin' (see --help)".
            QString text = parser.errorText();
            if (text.endsWith('.'))
                text.chop(1);
            if (!text.isEmpty())
                text[0] = text[0].toLower();
            *message = text + QStringLiteral(" (see --help)");
        }
        return ParseResult::Error;
    }
    // Tested ahead of the checks below, so --help works beside a stray word or an empty value. A
    // syntax error still comes first.
    if (parser.isSet(d.help)) {
        // The help text names the program through the application object.
        int argc = 1;
        // The application object keeps references to argc and argv, so both must outlive it. It is
        // gone at the end of this block, which leaves the caller free to make the real one.
        char name[] = "hmi-host";
        char* argv[] = {name, nullptr};
        QCoreApplication app(argc, argv);
        *message = parser.helpText() +
                   QStringLiteral("\nCommands of scenario lines, the vehicle panel and live "
                                  "control:\n") +
                   commandHelp().join('\n') + '\n';
        return ParseResult::Help;
    }
    if (parser.isSet(d.version))
        return ParseResult::Version;
    // The host takes options only, so a scenario given without --scenario is refused rather than
    // ignored.
    if (!parser.positionalArguments().isEmpty()) {
        *message = QStringLiteral("unexpected argument '%1' (see --help)")
                       .arg(parser.positionalArguments().first());
        return ParseResult::Error;
    }

    // An empty value is a variable left unset ("--junit $OUT"), never a
    // request for the default: a run of nothing must not pass.
    const QList<const QCommandLineOption*> valued = {
        &d.plugin,         &d.scenario,   &d.record,   &d.traceFormat, &d.screenshotDir,
        &d.dumpState,      &d.junit,      &d.coverage, &d.control,     &d.panel,
        &d.panelTokenFile, &d.failAttach, &d.qml,      &d.exportQml};
    for (const QCommandLineOption* option : valued) {
        // values() lists each occurrence, so one empty value among several is refused too. An
        // option that was not given has an empty list and passes. A null QString equals an empty
        // one, so both forms are found.
        if (!parser.values(*option).contains(QString()))
            continue;
        const QString name = option->names().constFirst();
        *message = name == QLatin1String("control")
                       ? QStringLiteral("--control needs a socket path or name")
                       : QStringLiteral("--%1 needs a value (%2), not an empty one")
                             .arg(name, option->valueName());
        return ParseResult::Error;
    }

    Options o;
    // value() gives the last occurrence, or an empty string for an option not given. As empty
    // values were refused above, an empty field means from here on that the option was absent.
    o.plugin = parser.value(d.plugin);
    o.scenario = parser.value(d.scenario);
    o.record = parser.value(d.record);
    o.screenshotDir = parser.value(d.screenshotDir);
    o.dumpState = parser.value(d.dumpState);
    o.junit = parser.value(d.junit);
    o.coverage = parser.value(d.coverage);
    o.trace = parser.isSet(d.trace);
    o.offscreen = parser.isSet(d.offscreen);
    o.exitAtEnd = parser.isSet(d.exitAtEnd);
    o.virtualTime = parser.isSet(d.virtualTime);
    o.failFast = parser.isSet(d.failFast);
    o.log = parser.isSet(d.log);
    o.qmlDir = parser.value(d.qml);
    o.exportQml = parser.value(d.exportQml);
    // Qt's own option, read here as well so that the host knows the platform asked for.
    // qtArguments() still passes it on.
    o.platform = parser.value(QStringLiteral("platform"));
    if (parser.isSet(d.traceFormat)) {
        // Case is folded for the comparison, so "JSON" is accepted, while the message below quotes
        // the value as typed. Without the option, traceFormat keeps the default that Options gives
        // it.
        const QString format = parser.value(d.traceFormat).toLower();
        if (format != "text" && format != "json") {
            *message = QStringLiteral("--trace-format takes text or json, not '%1'")
                           .arg(parser.value(d.traceFormat));
            return ParseResult::Error;
        }
        o.traceFormat = format == "json" ? TraceFormat::Json : TraceFormat::Text;
    }
    if (parser.isSet(d.control)) {
        o.control = parser.value(d.control);
        if (o.control.isEmpty()) {
            *message = QStringLiteral("--control needs a socket path or name");
            return ParseResult::Error;
        }
        // From here on o.control holds what controlSocketPath() makes of the argument, not the
        // text that was typed.
        o.control = controlSocketPath(o.control);
    }
    if (parser.isSet(d.panel)) {
        o.panel = parser.value(d.panel);
        if (o.panel.isEmpty()) {
            *message = QStringLiteral("--panel needs a port, or an address and a port");
            return ParseResult::Error;
        }
    }
    if (parser.isSet(d.panelTokenFile)) {
        o.panelTokenFile = parser.value(d.panelTokenFile);
        // Relies on the block above having filled o.panel; moved ahead of it, this test would
        // refuse each use of the token file.
        if (o.panelTokenFile.isEmpty() || o.panel.isEmpty()) {
            *message = QStringLiteral("--panel-token-file needs a file, and --panel");
            return ParseResult::Error;
        }
    }
    // The option is repeatable, so each occurrence is checked in turn. Only whether
    // serviceByName() knows the name matters here: s is dropped, and the name is kept in lower
    // case.
    for (const QString& service : parser.values(d.failAttach)) {
        sim::Service s = sim::Service::CoreRpc;
        if (!serviceByName(service, &s)) {
            *message =
                QStringLiteral("--fail-attach takes core, video or common, not '%1'").arg(service);
            return ParseResult::Error;
        }
        o.failAttach << service.toLower();
    }
    // An output must not replace the scenario it plays, nor another output.
    *message = sameFileNamedTwice({{"scenario", o.scenario},
                                   {"record", o.record},
                                   {"dump-state", o.dumpState},
                                   {"junit", o.junit}});
    // An empty text means that no two of these options share a file, so *message doubles as the
    // result of the check.
    if (!message->isEmpty())
        return ParseResult::Error;
    *out = o;
    return ParseResult::Run;
}

} // namespace host
