#ifndef HOST_LINE_RUNNER_H
#define HOST_LINE_RUNNER_H

// One live client's lines as the session's one executor runs them: each line
// is checked as text, parsed as a scenario line without its time and
// submitted; an expectation's verdict goes into the JUnit report. The control
// socket and the browser panel both run their clients' lines through it.

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <functional>

#include "commands/commands.h"
#include "commands/tasks.h"
#include "elapsed_clock.h"
#include "outputs/junit.h"

namespace host {

class Session;

class LineRunner {
public:
    using Answer = std::function<void(bool ok, const QString& message)>;

    // source gets the answer's data lines and trace switches.
    LineRunner(Session* session, Source* source) : m_session(session), m_source(source) {}
    ~LineRunner();
    LineRunner(const LineRunner&) = delete;
    LineRunner& operator=(const LineRunner&) = delete;

    // Runs one line; answer is called once, at once or when the command
    // settles on the event loop.
    void run(const QByteArray& raw, const Answer& answer);
    // The session ends: a pending expectation goes into the report as not finished.
    void endPending();
    // The client is gone: what it still runs is cancelled.
    void cancel();

private:
    Session* m_session;
    Source* m_source;
    QPointer<Task> m_task;
    TestCaseResult m_pendingExpect; // the expectation m_task waits on, if any
    ElapsedClock m_clock;           // since the command m_task runs began
};

} // namespace host

#endif
