/*
 * Turns finished test suites into a JUnit XML report held in memory as bytes. junitXml first adds
 * up the totals over the suites, then walks suites and cases once more to write the elements,
 * taking its figures from the small helpers above it. numberRepeats is a separate step that
 * changes case names in place; junitXml does not call it, so it has to run on the cases beforehand
 * for the numbers to show in the report.
 */
#include "outputs/junit.h"

#include <QHash>
#include <QXmlStreamWriter>

namespace host {

namespace {
int count(const TestSuiteResult& s, TestCaseResult::State state) {
    int n = 0;
    for (const TestCaseResult& c : s.cases)
        n += c.state == state ? 1 : 0;
    return n;
}

// XML 1.0 has no form for most control characters.
QString clean(QString text) {
    // text is a by-value copy, so the caller's string stays as it was. Each replaced character
    // becomes one '?', which keeps the length; a carriage return is replaced too.
    for (QChar& c : text)
        if (c.unicode() < 0x20 && c != '\n' && c != '\t')
            c = QChar('?');
    return text;
}

// Fixed notation with three decimals and a point in any locale: 1.5 gives "1.500", never an
// exponent.
QString seconds(double s) {
    return QString::number(s, 'f', 3);
}
} // namespace

// The first case of a name keeps it and later ones get their position: "a", "b", "a", "a" becomes
// "a", "b", "a (2)", "a (3)". The count goes by the name before the suffix is added, and order is
// kept.
void numberRepeats(QVector<TestCaseResult>* cases) {
    QHash<QString, int> seen;
    for (TestCaseResult& c : *cases) {
        const int n = ++seen[c.name];
        if (n > 1)
            c.name += QStringLiteral(" (%1)").arg(n);
    }
}

QByteArray junitXml(const QVector<TestSuiteResult>& suites) {
    QByteArray out;
    QXmlStreamWriter x(&out);
    x.setAutoFormatting(true);
    x.writeStartDocument();
    x.writeStartElement(QStringLiteral("testsuites"));
    // Summed before any suite is written, because a stream writer takes an element's attributes
    // only before its first child.
    int tests = 0, failures = 0, errors = 0;
    double total = 0;
    for (const TestSuiteResult& s : suites) {
        tests += s.cases.size();
        failures += count(s, TestCaseResult::Failed);
        errors += count(s, TestCaseResult::Error);
        // The suite's own time, not the sum of its cases' times.
        total += s.seconds;
    }
    x.writeAttribute(QStringLiteral("name"), QStringLiteral("hmi-host"));
    x.writeAttribute(QStringLiteral("tests"), QString::number(tests));
    x.writeAttribute(QStringLiteral("failures"), QString::number(failures));
    x.writeAttribute(QStringLiteral("errors"), QString::number(errors));
    // The skipped count goes on each suite only: the Jenkins xUnit format has
    // no such attribute on <testsuites>, and several readers refuse it there.
    x.writeAttribute(QStringLiteral("time"), seconds(total));
    for (const TestSuiteResult& s : suites) {
        x.writeStartElement(QStringLiteral("testsuite"));
        x.writeAttribute(QStringLiteral("name"), s.name);
        x.writeAttribute(QStringLiteral("tests"), QString::number(s.cases.size()));
        x.writeAttribute(QStringLiteral("failures"),
                         QString::number(count(s, TestCaseResult::Failed)));
        x.writeAttribute(QStringLiteral("errors"),
                         QString::number(count(s, TestCaseResult::Error)));
        x.writeAttribute(QStringLiteral("skipped"),
                         QString::number(count(s, TestCaseResult::Skipped)));
        x.writeAttribute(QStringLiteral("time"), seconds(s.seconds));
        if (!s.file.isEmpty())
            x.writeAttribute(QStringLiteral("file"), s.file);
        for (const TestCaseResult& c : s.cases) {
            x.writeStartElement(QStringLiteral("testcase"));
            x.writeAttribute(QStringLiteral("classname"), s.name);
            x.writeAttribute(QStringLiteral("name"), clean(c.name));
            x.writeAttribute(QStringLiteral("time"), seconds(c.seconds));
            // A state other than these three leaves nullptr, and the testcase is written without a
            // child element.
            const char* element = c.state == TestCaseResult::Failed    ? "failure"
                                  : c.state == TestCaseResult::Error   ? "error"
                                  : c.state == TestCaseResult::Skipped ? "skipped"
                                                                       : nullptr;
            if (element != nullptr) {
                x.writeStartElement(QString::fromLatin1(element));
                x.writeAttribute(QStringLiteral("message"), clean(c.message));
                // A failure or error repeats its message as the element's text; a skipped case has
                // it in the attribute only.
                if (c.state != TestCaseResult::Skipped)
                    x.writeCharacters(clean(c.message));
                x.writeEndElement();
            }
            x.writeEndElement();
        }
        x.writeEndElement();
    }
    x.writeEndElement();
    x.writeEndDocument();
    return out;
}

} // namespace host
