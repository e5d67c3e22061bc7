#ifndef HOST_JUNIT_H
#define HOST_JUNIT_H

// --junit FILE: the run's expectations as JUnit XML, the format CI servers
// show. A scenario is a test suite, each expect line a test case.

#include <QString>
#include <QVector>

namespace host {

struct TestCaseResult {
    enum State { Passed, Failed, Error, Skipped };
    QString name; // "expect iPDCZoneCStatus 14", "expect screen camera (2)"
    State state = Skipped;
    QString message; // why it failed, or why it did not run
    double seconds = 0;
};

struct TestSuiteResult {
    QString name; // the scenario's file name without .scn, or "control"
    QString file;
    double seconds = 0;
    QVector<TestCaseResult> cases;
};

QByteArray junitXml(const QVector<TestSuiteResult>& suites);

// Makes the names of one suite's cases unique and stable: a name that repeats
// gets its occurrence, "expect screen camera (2)", the first keeps its own.
// Line numbers are no part of a name, so inserting a line renames nothing.
void numberRepeats(QVector<TestCaseResult>* cases);

} // namespace host

#endif
