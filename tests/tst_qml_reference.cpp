// The controller's QML reference page (docs/qml-reference.md) against the
// controller's real meta-object, taken from the plug-in loaded by path as the
// host loads it; and the check itself against doctored copies of the page.

#include <QFile>
#include <QLibrary>
#include <QQmlContext>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QtTest>

#include "qml_reference.h"

namespace {
using CreateFn = void (*)(void*, const QString&, void (*)(void*, int), void*);
// The create function is given a callback, but this test learns what it needs from the context
// property, so the result is dropped.
void started(void*, int) {}
} // namespace

// initTestCase() supplies the two sides, m_meta from the running controller and m_page from disk.
// pageMatchesController() runs the check on the page as it is. The doctored rows then show that
// the same check reports deviations, without which an empty problem list would prove little.
class tst_QmlReference : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void pageMatchesController();
    void checkCatchesDoctoredPage_data();
    void checkCatchesDoctoredPage();

private:
    QLibrary m_plugin{QStringLiteral(AC_PLUGIN_PATH)};
    QQmlEngine m_engine;
    // Points into the plug-in's static data, so it is valid only while m_plugin stays loaded.
    const QMetaObject* m_meta = nullptr;
    QString m_page;
};

void tst_QmlReference::initTestCase() {
    QVERIFY2(m_plugin.load(), qPrintable(m_plugin.errorString()));
    auto create = reinterpret_cast<CreateFn>(m_plugin.resolve("CreateAppControl"));
    QVERIFY(create != nullptr);
    create(m_engine.rootContext(), QStringLiteral("acCtrl"), started, nullptr);
    QObject* controller = m_engine.rootContext()->contextProperty("acCtrl").value<QObject*>();
    QVERIFY(controller != nullptr);
    m_meta = controller->metaObject();
    QCOMPARE(m_meta->className(), "CACCtrl");

    QFile f(QStringLiteral(AC_QML_REFERENCE));
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
    m_page = QString::fromUtf8(f.readAll());
}

void tst_QmlReference::pageMatchesController() {
    const reference::Page page = reference::parse(m_page);
    const QStringList problems = reference::mismatches(page, m_meta);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    // 38 properties, 49 signals (one a default-argument entry), 19 slots, 50 methods.
    int counts[4] = {};
    // The entry's kind is the index, so the enum order property, signal, slot, method matters and
    // the array needs a place for each kind. The expected numbers have to change whenever an entry
    // is added to or removed from the page.
    for (const reference::Entry& e : page.entries)
        ++counts[static_cast<int>(e.kind)];
    QCOMPARE(counts[0], 38);
    QCOMPARE(counts[1], 49);
    QCOMPARE(counts[2], 19);
    QCOMPARE(counts[3], 50);
}

// The expected column holds fragments, not whole messages: one ends in "(line " to leave the
// number open. A renamed property gives two problems, the page's entry unknown to the controller
// and the controller's own missing from the page.
void tst_QmlReference::checkCatchesDoctoredPage_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("renamed property")
        << "^\\| `iACStatus` \\|"
        << "| `iAcStatus` |"
        << QStringList{"not in the controller: property iAcStatus (line ",
                       "missing from the page: property iACStatus"};
    // Parameter names are part of the comparison: the types stay int, int here and the row still
    // has to fail.
    QTest::newRow("renamed signal parameter")
        << "`pdcchange\\(int m_pdcRearSystemStatus, int m_pdcFrontSystemStatus\\)`"
        << "`pdcchange(int rear, int front)`"
        << QStringList{"missing from the page: signal "
                       "pdcchange(int m_pdcRearSystemStatus,int m_pdcFrontSystemStatus)"};
    QTest::newRow("wrong return type")
        << "`int getBswSysInfo\\(\\)`"
        << "`void getBswSysInfo()`"
        << QStringList{"not in the controller: method void getBswSysInfo()",
                       "missing from the page: method int getBswSysInfo()"};
    QTest::newRow("read-only property said to be a command")
        << "^\\| `iCVBSStatus` \\| int \\| read-only \\|"
        << "| `iCVBSStatus` | int | command |"
        << QStringList{"property iCVBSStatus: the page says command, the controller's property is "
                       "read-only"};
    QTest::newRow("wrong type") << "^\\| `bHMIStatus` \\| bool \\|"
                                << "| `bHMIStatus` | int |"
                                << QStringList{"property bHMIStatus: the page says type int"};
    QTest::newRow("wrong notify signal")
        << "^(\\| `iDriverHeatStatus` \\| int \\| command \\| )`acSeatInfoStatusChanged`"
        << "\\1`acInfoStatusChanged`"
        << QStringList{"property iDriverHeatStatus: the page says NOTIFY acInfoStatusChanged, the "
                       "controller acSeatInfoStatusChanged"};
    // moc lists a signal with a default argument twice, as ignitionStateChange(bool) and
    // ignitionStateChange(). Without "= true" the page covers just the first.
    QTest::newRow("default argument dropped")
        << "`ignitionStateChange\\(bool canState = true\\)`"
        << "`ignitionStateChange(bool canState)`"
        << QStringList{"missing from the page: signal ignitionStateChange()"};
    // The dot does not match a line break, so the pattern takes one row with its newline and
    // leaves no blank line in the table.
    QTest::newRow("row removed") << "^\\| `lineVerSolt\\(int kind\\)` \\|.*\\n"
                                 << ""
                                 << QStringList{
                                        "missing from the page: slot lineVerSolt(int kind)"};
    QTest::newRow("row listed twice")
        << "^(\\| `int getIgnitionDate\\(\\)` \\|.*\\n)"
        << "\\1\\1" << QStringList{"listed twice: method int getIgnitionDate()"};
    // Group 1 runs greedily to the bar before the last cell; the replacement keeps it and leaves
    // that cell blank.
    QTest::newRow("meaning left empty")
        << "^(\\| `iMaxStatus` \\|.*\\|)[^|]+\\|$"
        << "\\1 |" << QStringList{"`iMaxStatus` says nothing under 'What a screen shows'"};
    QTest::newRow("signal written with a return type")
        << "^\\| `pdcOn\\(\\)` \\|"
        << "| `void pdcOn()` |"
        << QStringList{"signals and slots are written without a return type",
                       "missing from the page: signal pdcOn()"};
}

void tst_QmlReference::checkCatchesDoctoredPage() {
    QFETCH(QString, pattern);
    QFETCH(QString, replacement);
    QFETCH(QStringList, expected);
    // Multiline mode lets ^ and $ match at each table row, not only at the ends of the page.
    const QRegularExpression re(pattern, QRegularExpression::MultilineOption);
    QVERIFY(re.isValid());
    // The doctoring must hit exactly one place of the real page.
    QCOMPARE(m_page.count(re), 1);
    QString doctored = m_page;
    doctored.replace(re, replacement);
    QVERIFY(doctored != m_page);

    const QStringList problems = reference::mismatches(reference::parse(doctored), m_meta);
    // Each fragment must occur in some problem; further problems are allowed, since one edit can
    // cause several.
    for (const QString& want : expected)
        QVERIFY2(!problems.filter(want).isEmpty(),
                 qPrintable(QStringLiteral("no '%1' in:\n%2").arg(want, problems.join('\n'))));
}

QTEST_MAIN(tst_QmlReference)
#include "tst_qml_reference.moc"
