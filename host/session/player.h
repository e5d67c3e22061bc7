#ifndef HOST_PLAYER_H
#define HOST_PLAYER_H

// The player: the session's clock and the scenario on it. Runs each line at
// its time through the session, holds the lines after an expect until it
// settles, lets ramps run beside them, and ends the scenario after its tail.

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVector>

#include "commands/scenario.h"
#include "commands/tasks.h"
#include "elapsed_clock.h"

namespace host {

class Session;

class Player : public QObject {
public:
    Player(Session* session, const Scenario& scenario);

    const Scenario& scenario() const { return m_scenario; }
    // Milliseconds since play(), 0 before.
    qint64 elapsed() const { return m_clock.isValid() ? m_clock.elapsed() : 0; }
    bool playing() const { return m_clock.isValid(); }

    // Runs the vehicle lines at time 0 now, before the plug-in loads: they
    // describe the vehicle it finds, and are not played again.
    void boot();
    // Starts the clock; plays the lines unless there are none to wait for.
    void play(bool openEnded);
    // Stops the scenario and what it started; false when it had ended already.
    bool end();
    void stop() { m_timer.stop(); }

private:
    void runDue();
    void runEvent(const ScenarioEvent& e);

    Session* m_session;
    Scenario m_scenario;
    int m_next = 0;
    bool m_ended = false;
    bool m_booted = false; // the vehicle lines at time 0 have run
    ElapsedClock m_clock;
    QTimer m_timer;
    bool m_waiting = false; // the scenario waits for an expect
    bool m_inRunDue = false;
    QPointer<Task> m_expect;
    QVector<QPointer<Task>> m_ramps;
};

} // namespace host

#endif
