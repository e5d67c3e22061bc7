#ifndef HOST_REPORTS_H
#define HOST_REPORTS_H

// The run's verdict: a JUnit row for every expect and every failed line, the
// state dump, the count of failed lines and the exit code. Outputs are
// written whole at the end or not at all.

#include <QString>
#include <QVariantMap>

#include <functional>
#include <map>

#include "base/exit_codes.h"
#include "commands/scenario.h"
#include "outputs/junit.h"

class QObject;

namespace host {

// The state dump: the controller's properties and argument-less int queries
// read through its meta-object, the screens' own hmiState(), then the rest.
QVariantMap controllerState(QObject* controller);
// False when the screens have no hmiState().
// hmi.pages: which pop-up pages the controller has open, from its queries.
QVariantMap pageState(const QVariantMap& queries);
bool displayState(QObject* display, QVariant* hmi);

class Reports {
public:
    Reports(const QString& junitPath, const QString& dumpPath, const Scenario& scenario);

    // Refuses now a report or dump that could not be written at the end.
    bool open(QString* error);

    // A scenario line that failed (an expect's row is settled by expectSettled).
    void lineFailed(const ScenarioEvent& e, const QString& message);
    void expectSettled(int line, bool ok, const QString& message, double seconds);
    // An expect given over the control socket.
    void addControlResult(const TestCaseResult& result);
    // An output that could not be written: said at once, and the exit code.
    void writeFailed(const QString& what, const QString& path, const QString& why);
    void outputFailed() { m_writeFailed = true; }

    int errors() const { return m_errors; }
    // Failed scenario lines and expectations that failed anywhere.
    int failures() const { return m_errors + m_controlFailures; }

    // Writes the JUnit report and the state dump; returns the exit code:
    // 74 for an output not written, 1 for a failure, kExitNotRun when an
    // expectation never ran (said on stderr), else 0.
    int finish(double seconds, const std::function<QVariantMap()>& dumpState);

private:
    QVector<TestSuiteResult> suites(double seconds) const;
    std::map<int, TestCaseResult> scenarioRows() const;

    QString m_junit;
    QString m_dump;
    Scenario m_scenario; // its expect lines are named when the report is written
    // Results by suite; scenario lines are keyed by line number. An expect
    // line has a row once it settled; until then it was not reached.
    std::map<int, TestCaseResult> m_scenarioResults;
    QVector<TestCaseResult> m_controlResults;
    int m_errors = 0;
    int m_controlFailures = 0; // expectations of clients that did not hold
    bool m_writeFailed = false;
};

} // namespace host

#endif
