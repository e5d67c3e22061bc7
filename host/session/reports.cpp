/*
 * Collects results while the session runs and turns them into the report, the dump and the exit
 * code at its end. Scenario results sit in a map keyed by line number and control results in a
 * list; finish() combines both through suites(), and scenarioRows() adds the expects that never
 * settled. The free functions read the controller and the display for the state dump, which
 * finish() gets through a callback.
 */
#include "session/reports.h"

#include <QFileInfo>
#include <QJSValue>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaMethod>
#include <QMetaProperty>

#include <cstdio>

#include "base/error_line.h"
#include "base/output.h"

namespace host {

// The controller must not be null. Both loops start at the class's own offset, so inherited
// members such as objectName stay out of the dump.
QVariantMap controllerState(QObject* controller) {
    QVariantMap out;
    const QMetaObject* mo = controller->metaObject();
    QVariantMap properties;
    for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        properties[QString::fromLatin1(p.name())] = p.read(controller);
    }
    out["controller"] = properties;
    // Every query QML can make without arguments, as QML would make it.
    QVariantMap queries;
    for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (m.methodType() != QMetaMethod::Method || m.parameterCount() != 0 ||
            m.returnType() != QMetaType::Int || !m.name().startsWith("get"))
            continue;
        int value = 0;
        // A query that cannot be invoked is left out instead of being reported as 0, which
        // pageState() would read as a page shown.
        if (m.invoke(controller, Qt::DirectConnection, Q_RETURN_ARG(int, value)))
            queries[QString::fromLatin1(m.name())] = value;
    }
    out["queries"] = queries;
    return out;
}

QVariantMap pageState(const QVariantMap& queries) {
    // The controller's page statuses: 0 shown, 1 hidden. Items of a page read
    // hidden while another screen is up; the controller keeps the page open.
    const std::pair<const char*, const char*> kPages[] = {
        {"adjustment", "getAdjustmentPageStatus"},
        {"driverTemp", "getDriverTempPageStatus"},
        {"passengerTemp", "getPassengerTempPageStatus"},
        {"driverSeat", "getDriverSeatPageStatus"},
        {"passengerSeat", "getPassengerSeatPageStatus"}};
    QVariantMap pages;
    for (const auto& page : kPages) {
        // A query missing from the map leaves its page out, so unknown differs from closed. A
        // status of 0 gives true and 1 gives false.
        const QVariant status = queries.value(QLatin1String(page.second));
        if (status.isValid())
            pages[QLatin1String(page.first)] = status.toInt() == 0;
    }
    return pages;
}

bool displayState(QObject* display, QVariant* hmi) {
    if (!QMetaObject::invokeMethod(display, "hmiState", Q_RETURN_ARG(QVariant, *hmi)))
        return false;
    // A script object can arrive wrapped in a QJSValue. Unwrapping it gives plain variants, which
    // toMap() and the JSON conversion can read.
    if (hmi->userType() == qMetaTypeId<QJSValue>())
        *hmi = hmi->value<QJSValue>().toVariant();
    return true;
}

Reports::Reports(const QString& junitPath, const QString& dumpPath, const Scenario& scenario)
    : m_junit(junitPath), m_dump(dumpPath), m_scenario(scenario) {}

bool Reports::open(QString* error) {
    // Each output goes to a temporary file beside its target first, so a target
    // that cannot be made is refused now and not after the session.
    QString why;
    if (!m_dump.isEmpty() && !canCreateOutput(m_dump, &why)) {
        *error = QStringLiteral("cannot write the state dump %1: %2").arg(m_dump, why);
        return false;
    }
    if (!m_junit.isEmpty() && !canCreateOutput(m_junit, &why)) {
        *error = QStringLiteral("cannot write the JUnit report %1: %2").arg(m_junit, why);
        return false;
    }
    return true;
}

void Reports::lineFailed(const ScenarioEvent& e, const QString& message) {
    // Counted before the return below, so an expect passed in here still raises the failure count
    // although its row comes from expectSettled().
    ++m_errors;
    if (e.command.kind == Command::Expect)
        return;
    TestCaseResult r;
    r.name = e.command.words.join(' ');
    r.state = TestCaseResult::Error;
    r.message = QStringLiteral("%1:%2: %3").arg(m_scenario.file).arg(e.line).arg(message);
    // A second failure on the same line replaces this row, while m_errors has counted both.
    m_scenarioResults[e.line] = r;
}

// Leaves m_errors alone: a failed row set here changes the exit code only if lineFailed() is
// called for that line as well.
void Reports::expectSettled(int line, bool ok, const QString& message, double seconds) {
    TestCaseResult& r = m_scenarioResults[line]; // named in suites()
    r.state = ok ? TestCaseResult::Passed : TestCaseResult::Failed;
    r.message =
        ok ? QString() : QStringLiteral("%1:%2: %3").arg(m_scenario.file).arg(line).arg(message);
    r.seconds = seconds;
}

// Control failures are counted apart from m_errors, so errors() leaves them out while failures()
// includes them.
void Reports::addControlResult(const TestCaseResult& result) {
    if (result.state == TestCaseResult::Failed || result.state == TestCaseResult::Error)
        ++m_controlFailures;
    m_controlResults.append(result);
}

void Reports::writeFailed(const QString& what, const QString& path, const QString& why) {
    errorLine(QStringLiteral("cannot write the %1 %2: %3").arg(what, path, why));
    m_writeFailed = true;
}

// Works on a copy, so the skipped rows added here never enter the stored results. The map's order
// puts the rows in line order.
std::map<int, TestCaseResult> Reports::scenarioRows() const {
    // Every expect of the scenario has a row in the report, run or not.
    std::map<int, TestCaseResult> rows = m_scenarioResults;
    for (const ScenarioLine& l : m_scenario.lines) {
        if (l.kind != Command::Expect)
            continue;
        auto row = rows.find(l.line);
        if (row == rows.end()) {
            TestCaseResult r;
            r.state = TestCaseResult::Skipped;
            r.message = QStringLiteral("%1:%2: not reached: the session ended first")
                            .arg(m_scenario.file)
                            .arg(l.line);
            row = rows.emplace(l.line, r).first;
        }
        ScenarioEvent e;
        QString why;
        // The expectation's own text names it (numbered in suites() where it
        // repeats); the line is in the message.
        row->second.name = m_scenario.event(l, &e, &why)
                               ? QStringLiteral("expect %1").arg(e.command.expect->text)
                               : QStringLiteral("line %1: %2").arg(l.line).arg(why);
    }
    return rows;
}

QVector<TestSuiteResult> Reports::suites(double seconds) const {
    QVector<TestSuiteResult> suites;
    if (!m_scenario.file.isEmpty()) {
        TestSuiteResult s;
        // Only the last suffix is dropped: "cold.start.txt" names the suite "cold.start".
        s.name = QFileInfo(m_scenario.file).completeBaseName();
        s.file = m_scenario.file;
        s.seconds = seconds;
        for (const auto& entry : scenarioRows())
            s.cases << entry.second;
        // Must follow the naming in scenarioRows(), because repeats are found among the finished
        // names.
        numberRepeats(&s.cases);
        suites << s;
    }
    if (!m_controlResults.isEmpty()) {
        TestSuiteResult s;
        s.name = QStringLiteral("control");
        s.seconds = seconds;
        s.cases = m_controlResults;
        numberRepeats(&s.cases);
        suites << s;
    }
    return suites;
}

// Call this after the other outputs are finished, as Session does: a write failure they report
// earlier also decides the code returned here.
int Reports::finish(double seconds, const std::function<QVariantMap()>& dumpState) {
    QString why;
    const QVector<TestSuiteResult> all = suites(seconds);
    int notRun = 0;
    for (const TestSuiteResult& s : all)
        for (const TestCaseResult& c : s.cases)
            notRun += c.state == TestCaseResult::Skipped ? 1 : 0;
    // The reason for the exit code when nothing failed outright.
    if (notRun > 0 && failures() == 0)
        errorLine(
            QStringLiteral("%1 %2 never ran: the session ended first")
                .arg(notRun)
                .arg(notRun == 1 ? QStringLiteral("expectation") : QStringLiteral("expectations")));
    if (!m_junit.isEmpty() && !saveWhole(m_junit, junitXml(all), &why))
        writeFailed(QStringLiteral("JUnit report"), m_junit, why);
    // A failed report does not stop the dump from being tried. dumpState() runs only when a dump
    // path was given.
    if (!m_dump.isEmpty() &&
        !saveWhole(m_dump, QJsonDocument(QJsonObject::fromVariantMap(dumpState())).toJson(), &why))
        writeFailed(QStringLiteral("state dump"), m_dump, why);
    // Tested after both writes, since either can set the flag. A write failure outranks failed
    // expectations, and those outrank ones that never ran.
    if (m_writeFailed)
        return kExitWriteFailed;
    return failures() > 0 ? kExitFailed : notRun > 0 ? kExitNotRun : kExitOk;
}

} // namespace host
