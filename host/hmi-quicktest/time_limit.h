#ifndef HOST_HMI_QUICKTEST_TIME_LIMIT_H
#define HOST_HMI_QUICKTEST_TIME_LIMIT_H

// The time limit of each test function (each row of a data-driven one, with
// its init() and cleanup()). Qt's QTEST_FUNCTION_TIMEOUT bounds C++ test
// functions only; a Quick Test function runs inside Qt Quick Test's event
// loop, so the runner watches it itself, from QtTest's own account of which
// function runs (a logger), and ends the run when one goes on too long:
//
// - waiting (wait(), tryCompare(), SignalSpy.wait(), ...) the event loop
//   runs, and the limit records a failure for the function, closes the logs
//   as a finished run would and ends the process with the failures' count;
// - running JavaScript that never lets events through, the engine is
//   interrupted first, which unwinds the script, and then the same happens;
// - stuck in C++ (a blocking call), only the message and the end remain:
//   the logs are not closed and -o files are not written.
//
// The rest of the run does not run: a function that hung leaves the screens,
// the plug-in and the vehicle in a state no later test could trust.

#include <QObject>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class QJSEngine;

namespace quicktest {

class TimeLimit : public QObject {
    Q_OBJECT
public:
    // finish(code) writes the run's outputs and returns the exit code to end
    // the process with; abandon() removes what they wrote so far. limitText
    // names the limit in the failure: "2 s (--test-timeout 2)".
    TimeLimit(std::chrono::milliseconds limit, QString limitText, std::function<int(int)> finish,
              std::function<void()> abandon);
    ~TimeLimit() override;

    // From the first engine on; engine is the one of the file that runs now.
    void watch(QJSEngine* engine);

    // Once Qt Quick Test has returned: the watch ends. True with *message set
    // when a function was interrupted after its deadline and Qt Quick Test
    // ended the run before the failure could be taken (a file whose tests
    // already counted as done): such a run must not pass.
    bool stop(QString* message);

    // What QtTest reports, on the thread that runs the tests.
    void functionEntered(const char* function);
    void rowEntered(const char* tag);
    void functionLeft();

private:
    void watchdog();
    void takeOverdue();
    void expire(quint64 generation);
    void end(int code);
    QString runningName() const;
    QString failureText() const;

    const std::chrono::milliseconds m_limit;
    const QString m_limitText;
    const std::function<int(int)> m_finish;
    const std::function<void()> m_abandon;
    bool m_loggerAdded = false;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    QJSEngine* m_engine = nullptr;
    bool m_running = false;
    bool m_interrupted = false;
    bool m_overdue = false;
    quint64 m_generation = 0;
    QString m_function;
    QString m_tag;
    std::chrono::steady_clock::time_point m_deadline;
    std::thread m_thread;
};

// The limit given by --test-timeout (seconds) or by QTEST_FUNCTION_TIMEOUT
// (milliseconds, as for C++ tests), else Qt's own default of 5 minutes. False
// with *error set when the value is no positive number.
bool parseSeconds(const QString& text, std::chrono::milliseconds* limit, QString* error);
bool parseEnvironmentLimit(const QByteArray& text, std::chrono::milliseconds* limit,
                           QString* error);

} // namespace quicktest

#endif
