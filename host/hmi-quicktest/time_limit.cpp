#include "time_limit.h"

#include <QJSEngine>
#include <QTimer>
#include <QtTest/QTestData>
#include <QtTest/private/qabstracttestlogger_p.h>
#include <QtTest/private/qtestlog_p.h>
#include <QtTest/private/qtestresult_p.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace quicktest {

namespace {

using Clock = std::chrono::steady_clock;

// After the deadline, how long the test thread has to take the failure from
// its event loop before the script is interrupted, and then before the run
// is ended from here.
constexpr std::chrono::milliseconds kGrace{1000};
constexpr std::chrono::milliseconds kLastGrace{5000};

// A logger that writes nothing: it tells the limit which function runs.
class Watcher : public QAbstractTestLogger {
public:
    explicit Watcher(TimeLimit* limit) : QAbstractTestLogger("/dev/null"), m_limit(limit) {}
    void enterTestFunction(const char* function) override { m_limit->functionEntered(function); }
    void leaveTestFunction() override { m_limit->functionLeft(); }
    void enterTestData(QTestData* data) override {
        m_limit->rowEntered(data != nullptr ? data->dataTag() : nullptr);
    }
    void addIncident(IncidentTypes, const char*, const char*, int) override {}
    void addBenchmarkResult(const QBenchmarkResult&) override {}
    void addMessage(MessageTypes, const QString&, const char*, int) override {}

private:
    TimeLimit* m_limit;
};

} // namespace

TimeLimit::TimeLimit(std::chrono::milliseconds limit, QString limitText,
                     std::function<int(int)> finish, std::function<void()> abandon)
    : m_limit(limit), m_limitText(std::move(limitText)), m_finish(std::move(finish)),
      m_abandon(std::move(abandon)) {
    m_thread = std::thread([this] { watchdog(); });
}

TimeLimit::~TimeLimit() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        m_engine = nullptr;
    }
    m_wake.notify_all();
    m_thread.join();
}

void TimeLimit::watch(QJSEngine* engine) {
    // QtTest owns its loggers from here and deletes them when logging stops.
    if (!m_loggerAdded) {
        QTestLog::addLogger(new Watcher(this));
        m_loggerAdded = true;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_engine = engine;
        m_running = false; // a function the last file left unfinished is gone with it
        m_overdue = false;
    }
    // Runs whenever the test thread's event loop does, waits in tests
    // included; it goes with the engine, before the application.
    auto* look = new QTimer(engine);
    connect(look, &QTimer::timeout, this, &TimeLimit::takeOverdue);
    look->start(50);
}

void TimeLimit::takeOverdue() {
    quint64 generation = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_running || !m_overdue)
            return;
        generation = m_generation;
    }
    expire(generation);
}

void TimeLimit::functionEntered(const char* function) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_overdue = false;
    m_function = QString::fromUtf8(function);
    m_tag.clear();
    m_running = true;
    ++m_generation;
    m_deadline = Clock::now() + m_limit;
}

void TimeLimit::rowEntered(const char* tag) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_overdue = false;
    m_tag = QString::fromUtf8(tag);
    ++m_generation;
    m_deadline = Clock::now() + m_limit;
}

void TimeLimit::functionLeft() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_overdue = false;
    m_running = false;
    ++m_generation;
}

void TimeLimit::watchdog() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stop) {
        if (!m_running || Clock::now() < m_deadline) {
            m_wake.wait_for(lock, std::chrono::milliseconds(100));
            continue;
        }
        const quint64 generation = m_generation;
        const auto overdue = m_deadline;
        // The test thread takes it from its own timer (nothing is posted to
        // it from here, which could outlive its event loop).
        m_overdue = true;
        // Waiting on the event loop: the failure is taken at once.
        if (m_wake.wait_until(lock, overdue + kGrace,
                              [&] { return m_stop || m_generation != generation; }))
            continue;
        // A script that lets no events through is unwound; the test thread
        // then takes the failure in Qt Quick Test's event loop.
        if (m_engine != nullptr) {
            m_engine->setInterrupted(true);
            m_interrupted = true;
        }
        if (m_wake.wait_until(lock, overdue + kGrace + kLastGrace,
                              [&] { return m_stop || m_generation != generation; }))
            continue;
        std::fprintf(stderr,
                     "hmi-quicktest: %s did not finish within %s and cannot be stopped; the "
                     "run ends without its reports\n",
                     qPrintable(runningName()), qPrintable(m_limitText));
        // The test thread is stuck and touches the outputs no more.
        m_abandon();
        std::fflush(nullptr);
        std::_Exit(1);
    }
}

void TimeLimit::expire(quint64 generation) {
    QString name;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_running || !m_overdue || generation != m_generation)
            return; // the function ended before its deadline came through
        name = runningName();
        ++m_generation; // the watchdog stands down
        m_running = false;
    }
    const QByteArray message = failureText().toUtf8();
    // Recorded as QtTest records any failure, and the run is closed as a
    // finished one is: the totals, the reports.
    const bool logOnStdout = QTestLog::loggerUsingStdout();
    QTestResult::addFailure(message.constData(), nullptr, 0);
    QTestResult::finishedCurrentTestData();
    QTestResult::finishedCurrentTestDataCleanup();
    QTestResult::finishedCurrentTestFunction();
    QTestLog::stopLogging();
    if (!logOnStdout)
        std::fprintf(stderr, "hmi-quicktest: %s %s\n", qPrintable(name), message.constData());
    end(std::min(std::max(QTestLog::failCount(), 1), 127));
}

bool TimeLimit::stop(QString* message) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
    m_engine = nullptr;
    m_wake.notify_all();
    if (!m_interrupted || !m_running)
        return false;
    *message = runningName() + QLatin1Char(' ') + failureText();
    return true;
}

QString TimeLimit::runningName() const {
    return m_function + QLatin1Char('(') + m_tag + QLatin1Char(')');
}

QString TimeLimit::failureText() const {
    return QStringLiteral("did not finish within %1; the rest of the run does not run")
        .arg(m_limitText);
}

void TimeLimit::end(int code) {
    code = m_finish(code);
    std::fflush(nullptr);
    // Not exit(): the test's own stack is still below, and the plug-in's and
    // the vehicle's threads run.
    std::_Exit(code);
}

bool parseSeconds(const QString& text, std::chrono::milliseconds* limit, QString* error) {
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    // Whole milliseconds, at least one; at most a day, which no test needs.
    if (!ok || !std::isfinite(seconds) || seconds < 0.001 || seconds > 86400) {
        *error = QStringLiteral("--test-timeout needs a number of seconds from 0.001 to 86400, "
                                "not '%1'")
                     .arg(text);
        return false;
    }
    *limit = std::chrono::milliseconds(std::llround(seconds * 1000));
    return true;
}

bool parseEnvironmentLimit(const QByteArray& text, std::chrono::milliseconds* limit,
                           QString* error) {
    bool ok = false;
    const qlonglong ms = text.trimmed().toLongLong(&ok);
    if (!ok || ms < 1 || ms > 86400000) {
        *error = QStringLiteral("QTEST_FUNCTION_TIMEOUT needs whole milliseconds from 1 to "
                                "86400000, not '%1'")
                     .arg(QString::fromLocal8Bit(text));
        return false;
    }
    *limit = std::chrono::milliseconds(ms);
    return true;
}

} // namespace quicktest
