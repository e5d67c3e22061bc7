// hmi-cov: merges the coverage files of hmi-host runs (--coverage FILE) and
// reports, per topic, what was covered of the plug-in's interface, the total,
// and the names never touched; optionally as an HTML page and a merged file.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>

#include "base/output.h"
#include "coverage.h"
#include "plugin_universe.h"

namespace {

int fail(int code, const QString& message) {
    std::fprintf(stderr, "hmi-cov: %s\n", qPrintable(message));
    return code;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("hmi-cov"));
    QCoreApplication::setApplicationVersion(QStringLiteral(AC_PROJECT_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Merges hmi-host coverage files and reports what of the plug-in's "
                       "interface they touched."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption html(QStringLiteral("html"),
                                  QStringLiteral("Also write the report as an HTML page."),
                                  QStringLiteral("FILE"));
    const QCommandLineOption merged(QStringLiteral("merged"),
                                    QStringLiteral("Also write the merged coverage file."),
                                    QStringLiteral("FILE"));
    parser.addOption(html);
    parser.addOption(merged);
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("Coverage files of runs."),
                                 QStringLiteral("FILE..."));
    if (!parser.parse(app.arguments()))
        return fail(64, parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty())
        return fail(64, QStringLiteral("give one coverage file or more"));

    coverage::Coverage all;
    for (const QString& path : files) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return fail(66, QStringLiteral("%1: %2").arg(path, f.errorString()));
        coverage::Coverage one;
        QString why;
        if (!coverage::Coverage::fromJson(f.readAll(), &one, &why))
            return fail(65, QStringLiteral("%1: %2").arg(path, why));
        all.merge(one);
    }
    const coverage::Universe universe = coverage::pluginUniverse();
    const QVector<coverage::TopicReport> rows = coverage::report(all, universe);
    QString why;
    if (parser.isSet(merged) && !host::saveWhole(parser.value(merged), all.toJson(), &why))
        return fail(73, QStringLiteral("%1: %2").arg(parser.value(merged), why));
    if (parser.isSet(html) &&
        !host::saveWhole(parser.value(html), coverage::reportHtml(rows, all, universe).toUtf8(),
                         &why))
        return fail(73, QStringLiteral("%1: %2").arg(parser.value(html), why));
    QTextStream out(stdout);
    out << coverage::reportText(rows);
    out.flush();
    return out.status() == QTextStream::Ok ? 0 : 74;
}
