// Scenario files as the host reads them: times, comments, and the messages that
// point at the line in error.

#include <QtTest>

#include "scenario.h"

class tst_HostScenario : public QObject {
    Q_OBJECT
private slots:
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
    void commandKinds();
};

void tst_HostScenario::accepted_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVector<qint64>>("times");
    QTest::addColumn<qint64>("endMs");
    // "+0.5" counts from the line before, 1000 + 500 = 1500, while 2.25 is absolute again. The end
    // line is stored as an event too, so 2250 appears both in the times and as endMs.
    QTest::newRow("absolute and relative times")
        << "1 show climate\n+0.5 show parking\n2.25 end\n"
        << QVector<qint64>{1000, 1500, 2250} << qint64(2250);
    // With no end line the scenario runs on for 1000 ms after its last event: 500 + 1000 = 1500.
    QTest::newRow("a second after the last line without end")
        << "0.5 reverse on\n"
        << QVector<qint64>{500} << qint64(1500);
    // Spaces or a tab may stand before the time, and a # cuts off the rest of a line that holds a
    // command. The relative time counts from 0 here: 1125, and the end is 1125 + 1000.
    QTest::newRow("comments and blank lines")
        << "# a comment\n\n   0 reverse on   # engage\n\t+1.125 reverse off\n"
        << QVector<qint64>{0, 1125} << qint64(2125);
    // Only a time earlier than the line above is refused; an equal one is kept as an event of its
    // own.
    QTest::newRow("same time twice") << "1 sensor fl 30\n1 sensor fl 20\n"
                                     << QVector<qint64>{1000, 1000} << qint64(2000);
    QTest::newRow("attach at time 0") << "0 attach video fail\n"
                                      << QVector<qint64>{0} << qint64(1000);
}

void tst_HostScenario::accepted() {
    QFETCH(QString, text);
    QFETCH(QVector<qint64>, times);
    QFETCH(qint64, endMs);
    host::Scenario s;
    QString error;
    // The name "t.scn" is only a label for messages, since the text itself is handed in. On
    // failure the parser's own message is printed.
    QVERIFY2(host::parseScenario(text, "t.scn", &s, &error), qPrintable(error));
    QVector<qint64> got;
    for (const host::ScenarioEvent& e : s.events)
        got << e.atMs;
    QCOMPARE(got, times);
    QCOMPARE(s.endMs, endMs);
}

// Each row compares the whole message, so file label, line number and wording are all fixed here;
// rewording a message in the parser means changing its row too.
void tst_HostScenario::refused_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("unknown command") << "1 fly away"
                                     << "t.scn:1: unknown command 'fly'";
    QTest::newRow("not a time") << "soon reverse on"
                                << "t.scn:1: 'soon' is not a time in seconds";
    QTest::newRow("negative time") << "-1 reverse on"
                                   << "t.scn:1: '-1' is not a time in seconds";
    QTest::newRow("time without command") << "\n2"
                                          << "t.scn:2: a time needs a command after it";
    // The message gives both times in seconds with three decimals, whatever form the file used.
    QTest::newRow("time runs backwards")
        << "2 reverse on\n1 reverse off"
        << "t.scn:2: time 1.000 lies before the line above (2.000)";
    QTest::newRow("attach after the start") << "1 attach video fail"
                                            << "t.scn:1: 'attach' only works at time 0";
    // The error points at the line that follows, not at the end line itself.
    QTest::newRow("nothing after end") << "1 end\n2 reverse on"
                                       << "t.scn:2: nothing may follow 'end'";
    QTest::newRow("distance is not a number")
        << "0 sensor fl far"
        << "t.scn:1: sensor: 'far' is not a number from 0 to 10000";
    QTest::newRow("unknown sensor")
        << "0 sensor xx 10"
        << "t.scn:1: sensor: 'xx' is not one of fl|flm|frm|fr|rl|rlm|rrm|rr";
    QTest::newRow("screenshot outside the folder")
        << "1 screenshot ../x"
        << "t.scn:1: screenshot: '../x' is not a plain file name";
    // A tap without coordinates is a valid form, so the message names both ways out.
    QTest::newRow("tap with only X") << "1 tap display 10"
                                     << "t.scn:1: tap: give both X and Y, or neither";
    QTest::newRow("missing argument") << "1 reverse"
                                      << "t.scn:1: reverse takes 1 argument(s)";
    QTest::newRow("coding beyond 7") << "0 coding 8"
                                     << "t.scn:1: coding: '8' is not a number from 0 to 7";
}

void tst_HostScenario::refused() {
    QFETCH(QString, text);
    QFETCH(QString, error);
    host::Scenario s;
    QString got;
    // Only the result and the message are checked; what a failed parse leaves in the scenario is
    // not fixed by this test.
    QVERIFY(!host::parseScenario(text, "t.scn", &s, &got));
    QCOMPARE(got, error);
}

void tst_HostScenario::commandKinds() {
    // Vehicle lines are recorded as written, host lines drive the window, and
    // attach results only exist before the plug-in starts.
    const QVector<QPair<QString, host::Command::Kind>> rows = {
        {"reverse on", host::Command::Vehicle},        {"notify 1576 5", host::Command::Vehicle},
        {"clamp crank", host::Command::Vehicle},       {"show system", host::Command::Host},
        {"screenshot a display", host::Command::Host}, {"attach core fail", host::Command::Boot}};
    for (const auto& row : rows) {
        host::Command c;
        QString error;
        // parseCommand gets the words without a time, which is parseScenario's part of the line.
        QVERIFY2(host::parseCommand(host::splitWords(row.first), &c, &error), qPrintable(error));
        // The rows run in one loop without data tags, so the command is printed to tell which one
        // failed.
        QVERIFY2(c.kind == row.second, qPrintable(row.first));
    }
}

QTEST_APPLESS_MAIN(tst_HostScenario)
#include "tst_host_scenario.moc"
