#include "session/player.h"

#include <cstdio>
#include <limits>

#include "app/unix_signals.h"
#include "session/session.h"

namespace host {

Player::Player(Session* session, const Scenario& scenario)
    : m_session(session), m_scenario(scenario) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Player::runDue);
}

void Player::boot() {
    QVector<ScenarioEvent> later;
    for (const ScenarioEvent& e : m_scenario.events) {
        if (e.atMs == 0 &&
            (e.command.kind == Command::Vehicle || e.command.kind == Command::Boot)) {
            QString error;
            if (!m_session->execute(e.command, m_session->console(), &error))
                m_session->lineFailed(e, error);
        } else {
            later.push_back(e);
        }
    }
    m_scenario.events = later;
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
    while (!m_ended && !m_waiting && stopSignal() == 0 && m_next < m_scenario.events.size() &&
           m_scenario.events[m_next].atMs <= elapsed())
        runEvent(m_scenario.events[m_next++]);
    m_inRunDue = false;
    if (m_ended || m_waiting || stopSignal() != 0)
        return;
    const qint64 due =
        m_next < m_scenario.events.size() ? m_scenario.events[m_next].atMs : m_scenario.endMs;
    if (m_next >= m_scenario.events.size() && elapsed() >= m_scenario.endMs) {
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
