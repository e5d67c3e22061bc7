#include "session/player.h"

#include <cstdio>
#include <limits>

#include "base/unix_signals.h"
#include "session/session.h"

namespace host {

Player::Player(Session* session, const Scenario& scenario)
    : m_session(session), m_scenario(scenario) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Player::runDue);
}

namespace {
// The vehicle as the plug-in finds it: the vehicle lines at time 0.
bool runsAtBoot(const ScenarioLine& l) {
    return l.atMs == 0 && (l.kind == Command::Vehicle || l.kind == Command::Boot);
}
} // namespace

void Player::boot() {
    // Times never go back: the lines at 0 come first.
    const QVector<ScenarioLine>& lines = m_scenario.lines; // read only: shared, never copied
    for (int i = 0; i < lines.size() && lines[i].atMs == 0; ++i) {
        const ScenarioLine& l = lines[i];
        if (!runsAtBoot(l))
            continue;
        ScenarioEvent e;
        QString error;
        if (!m_scenario.event(l, &e, &error) ||
            !m_session->execute(e.command, m_session->console(), &error))
            m_session->lineFailed(e, error);
    }
    m_booted = true;
}

void Player::play(bool openEnded) {
    m_clock.start();
    if (openEnded)
        return;
    runDue();
}

void Player::runEvent(const ScenarioEvent& e) {
    notePlaying(m_scenario.file, e.line);
    switch (e.command.kind) {
    case Command::Expect: {
        m_waiting = true;
        const qint64 started = elapsed();
        m_expect = m_session->submit(
            e.command, m_session->console(), [this, e, started](bool ok, const QString& msg) {
                m_session->reports()->expectSettled(e.line, ok, msg,
                                                    (elapsed() - started) / 1000.0);
                if (!ok)
                    m_session->lineFailed(e, msg);
                m_waiting = false;
                if (!m_inRunDue && !m_ended)
                    QMetaObject::invokeMethod(this, &Player::runDue, Qt::QueuedConnection);
            });
        break;
    }
    case Command::Generator: {
        // A ramp runs beside the lines after it.
        Task* ramp = m_session->submit(e.command, m_session->console(),
                                       [this, e](bool ok, const QString& msg) {
                                           if (!ok)
                                               m_session->lineFailed(e, msg);
                                       });
        m_ramps.removeAll(QPointer<Task>());
        m_ramps.append(ramp);
        break;
    }
    default:
        // Through the same path as a control client's lines, so that the
        // look-back point of the expect lines after it moves alike. A command
        // that is not expect or ramp settles before submit returns: e is
        // still there.
        m_session->submit(e.command, m_session->console(), [this, &e](bool ok, const QString& msg) {
            if (!ok)
                m_session->lineFailed(e, msg);
        });
        break;
    }
}

void Player::runDue() {
    // A stop signal ends the host: nothing more of the scenario is played, also
    // when it came while the lines of one moment run (screenshots at time 0).
    m_inRunDue = true;
    const QVector<ScenarioLine>& lines = m_scenario.lines; // read only: shared, never copied
    while (!m_ended && !m_waiting && stopSignal() == 0 && m_next < lines.size() &&
           lines[m_next].atMs <= elapsed()) {
        const ScenarioLine& l = lines[m_next++];
        if (m_booted && runsAtBoot(l))
            continue;
        // The command is made now, from the line's text.
        ScenarioEvent e;
        QString error;
        if (m_scenario.event(l, &e, &error))
            runEvent(e);
        else
            m_session->lineFailed(e, error);
    }
    m_inRunDue = false;
    if (m_ended || m_waiting || stopSignal() != 0)
        return;
    const qint64 due = m_next < lines.size() ? lines[m_next].atMs : m_scenario.endMs;
    if (m_next >= lines.size() && elapsed() >= m_scenario.endMs) {
        m_session->end();
        return;
    }
    // Later times than a timer takes are reached in steps.
    m_timer.start(
        static_cast<int>(qBound<qint64>(0, due - elapsed(), std::numeric_limits<int>::max())));
}

bool Player::end() {
    if (m_ended)
        return false;
    m_ended = true;
    m_timer.stop();
    // What the scenario started ends with it.
    if (m_expect != nullptr)
        m_expect->cancel();
    for (const QPointer<Task>& ramp : m_ramps)
        if (ramp != nullptr)
            ramp->cancel();
    m_ramps.clear();
    if (!m_scenario.file.isEmpty())
        std::printf("scenario %s finished after %s s\n", m_scenario.file.toUtf8().constData(),
                    formatTime(elapsed()).toUtf8().constData());
    std::fflush(stdout);
    return true;
}

} // namespace host
