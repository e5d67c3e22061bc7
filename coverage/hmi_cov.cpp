// hmi-cov: merges the coverage files of hmi-host runs (--coverage FILE) and
// reports, per topic, what was covered of the plug-in's interface, the total,
// and the names never touched; optionally as an HTML page and a merged file.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/output.h"
#include "coverage.h"
#include "plugin_universe.h"

namespace {

// Prints to stderr, so that stdout carries nothing but the report, and hands the exit code back so
// that main can leave with one return statement.
int fail(int code, const QString& message) {
    std::fprintf(stderr, "hmi-cov: %s\n", qPrintable(message));
    return code;
}

// Far above any run's file; a bound on what one input may take of memory.
constexpr qint64 kMaxInput = qint64(16) * 1024 * 1024;

// One file for the sake of comparing: the file a path leads to, or its folder
// and name where it would be made; nothing for a pipe or device, which several
// may share.
QString identity(const QString& path) {
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0)
        return S_ISREG(st.st_mode) ? QStringLiteral("%1:%2").arg(st.st_dev).arg(st.st_ino)
                                   : QString();
    const QFileInfo info(path);
    if (::stat(QFile::encodeName(info.absolutePath()).constData(), &st) == 0)
        return QStringLiteral("%1:%2/%3").arg(st.st_dev).arg(st.st_ino).arg(info.fileName());
    return info.absoluteFilePath();
}

// An input's bytes; a pipe, device or folder is refused without waiting on it
// (a pipe with no writer would hang, /dev/zero never ends), and so is a file
// beyond kMaxInput. The exit code, or 0.
int readInput(const QString& path, QByteArray* bytes, QString* why) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return 66;
    }
    struct stat st = {};
    QFile f;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *why = QStringLiteral("not a regular file");
        return 66;
    }
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *why = f.errorString();
        return 66;
    }
    // Read one byte more than allowed: a file that grew meanwhile shows too.
    *bytes = st.st_size > kMaxInput ? QByteArray() : f.read(kMaxInput + 1);
    if (st.st_size > kMaxInput || bytes->size() > kMaxInput) {
        *why = QStringLiteral("larger than %1 MiB, which no coverage file is")
                   .arg(kMaxInput / 1024 / 1024);
        return 65;
    }
    if (f.error() != QFileDevice::NoError) {
        *why = f.errorString();
        return 66;
    }
    return 0;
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

    // An output over an input would lose it, two outputs on one file one of them.
    const QList<QPair<QString, QString>> outputs = {
        {QStringLiteral("html"), parser.value(html)},
        {QStringLiteral("merged"), parser.value(merged)}};
    for (int o = 0; o < outputs.size(); ++o) {
        const QString out = identity(outputs[o].second);
        if (outputs[o].second.isEmpty() || out.isEmpty())
            continue;
        for (const QString& input : files)
            if (identity(input) == out)
                return fail(64,
                            QStringLiteral("--%1 names the input %2").arg(outputs[o].first, input));
        for (int p = 0; p < o; ++p)
            if (!outputs[p].second.isEmpty() && identity(outputs[p].second) == out)
                return fail(64, QStringLiteral("--%1 and --%2 name the same file %3")
                                    .arg(outputs[p].first, outputs[o].first, outputs[o].second));
    }

    coverage::Coverage all;
    for (const QString& path : files) {
        QByteArray bytes;
        QString why;
        if (const int code = readInput(path, &bytes, &why))
            return fail(code, QStringLiteral("%1: %2").arg(path, why));
        coverage::Coverage one;
        if (!coverage::Coverage::fromJson(bytes, &one, &why))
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
