/*
 * Starts bash under setsid, waits for it in up to two phases and turns the first failure into a
 * message. The stays-up phase comes first, and its time counts towards the deadline of the second.
 * Each later check runs only while the problem text is empty, so a report names one cause.
 */
#include "doc_run.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

#include <csignal>
#include <sys/types.h>

namespace docrun {
namespace {

// The group is the block's: setsid made bash its leader.
void stop(QProcess& p, qint64 group) {
    ::kill(-static_cast<pid_t>(group), SIGTERM);
    if (!p.waitForFinished(5000))
        ::kill(-static_cast<pid_t>(group), SIGKILL);
    p.waitForFinished(5000);
}

QString tail(const QByteArray& output) {
    QStringList lines = QString::fromUtf8(output).split('\n');
    // The empty piece after a final newline counts too: 100 printed lines split into 101, leaving
    // "..." and the last 39 with text.
    if (lines.size() > 40)
        lines = QStringList{QStringLiteral("...")} + lines.mid(lines.size() - 40);
    return lines.join('\n');
}

} // namespace

QString run(const QString& where, const QString& script, const QString& dir,
            const QProcessEnvironment& env, const Limits& limits) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setWorkingDirectory(dir);
    p.setProcessEnvironment(env);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(QStringLiteral("setsid"),
            {QStringLiteral("-w"), QStringLiteral("bash"), QStringLiteral("-c"), script});
    if (!p.waitForStarted(10000))
        return where + QStringLiteral(": bash did not start: ") + p.errorString();
    // setsid forks only if it already leads a group; otherwise this pid stays bash's and is the
    // group id.
    const qint64 group = p.processId();
    QElapsedTimer clock;
    clock.start();

    QString problem;
    // After its SIGTERM the block must still end with exit code 0, or the checks below report it.
    if (limits.upMs > 0) {
        if (p.waitForFinished(limits.upMs))
            problem = QStringLiteral("%1: marked stays-up, but ended after %2 s with exit code %3")
                          .arg(where)
                          .arg(clock.elapsed() / 1000.0, 0, 'f', 1)
                          .arg(p.exitCode());
        else
            ::kill(-static_cast<pid_t>(group), SIGTERM);
    }
    // With 60000 ms allowed and 2000 spent staying up, about 58000 remain; the floor of 1 avoids
    // -1, which waits without limit.
    if (problem.isEmpty() &&
        !p.waitForFinished(qMax(1, limits.deadlineMs - static_cast<int>(clock.elapsed())))) {
        stop(p, group);
        problem = QStringLiteral("%1: did not end within %2 s; stopped")
                      .arg(where)
                      .arg(limits.deadlineMs / 1000);
    } else if (problem.isEmpty() && p.exitStatus() != QProcess::NormalExit) {
        problem = where + QStringLiteral(": bash ended by a signal");
    } else if (problem.isEmpty() && p.exitCode() != 0) {
        problem = QStringLiteral("%1: failed with exit code %2").arg(where).arg(p.exitCode());
    }
    if (problem.isEmpty())
        return QString();
    // What a failed block left in the background.
    ::kill(-static_cast<pid_t>(group), SIGKILL);
    return problem + QStringLiteral("; it printed:\n") + tail(p.readAll());
}

} // namespace docrun
