// The verdict of acctrl_add_scenario_test(): a project of its own registers
// scenario tests on a stand-in hmi-host that ends with a chosen status, and
// CTest's verdict on each is compared with what the function promises.

#include <QtTest>

namespace {

// Merges stdout and stderr so that the returned text can serve as the whole failure message.
// *status gets the exit code, or -1 if the program died of a signal, which includes the kill after
// 60 seconds.
QString run(const QString& program, const QStringList& args, int* status) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
    }
    *status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromLocal8Bit(p.readAll());
}

// What the stand-in host does: exit with a status, or crash.
struct Ending {
    // Used as a case label in the host script, as the value of ENDING, in the CTest name and in
    // the regular expression that selects the test, so it must be a plain word in all of them.
    const char* name;
    const char* shell;
};
const Ending kEndings[] = {
    {"passes", "exit 0"},         {"fails_expectations", "exit 1"},
    {"no_plugin", "exit 2"},      {"refused_scenario", "exit 65"},
    {"crashes", "kill -SEGV $$"},
    {"not_run", "exit 5"},
    // hmi-host refuses a report whose folder does not exist (73).
    {"junit_folder", "while [ \"$1\" != --junit ]; do shift; done; "
                     "test -d \"$(dirname \"$2\")\" && exit 0; exit 73"},
};

} // namespace

class tst_ScenarioVerdict : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void verdict_data();
    void verdict();

private:
    QTemporaryDir m_dir;
    QString m_build;
};

void tst_ScenarioVerdict::initTestCase() {
    QVERIFY(m_dir.isValid());
    const QString host = m_dir.filePath("fake-host");
    {
        QFile f(host);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write("#!/bin/sh\ncase \"$ENDING\" in\n") > 0);
        for (const Ending& e : kEndings)
            QVERIFY(f.write(QByteArray(e.name) + ") " + e.shell + " ;;\n") > 0);
        QVERIFY(f.write("esac\nexit 3\n") > 0);
        QVERIFY(f.flush());
        f.close();
        QVERIFY(f.setPermissions(f.permissions() | QFileDevice::ExeOwner));
    }
    QFile scenario(m_dir.filePath("s.scn"));
    QVERIFY(scenario.open(QIODevice::WriteOnly) && scenario.write("0 end\n") > 0);
    scenario.close();

    QString project = QStringLiteral("cmake_minimum_required(VERSION 3.16)\n"
                                     "project(verdict NONE)\n"
                                     "enable_testing()\n"
                                     "add_executable(acCtrl::hmi-host IMPORTED)\n"
                                     "set_target_properties(acCtrl::hmi-host PROPERTIES "
                                     "IMPORTED_LOCATION [[%1]])\n"
                                     "include([[%2]])\n")
                          .arg(host, QStringLiteral(AC_SCENARIO_TEST_CMAKE));
    for (const Ending& e : kEndings) {
        for (const char* mode : {"", "WILL_FAIL"})
            project += QStringLiteral("acctrl_add_scenario_test(%1%2 s.scn %3 ENVIRONMENT "
                                      "ENDING=%1)\n")
                           .arg(e.name, *mode ? "_will_fail" : "", mode);
    }
    // The report's folder is the function's to make.
    project += QStringLiteral("acctrl_add_scenario_test(junit_in_new_folder s.scn JUNIT "
                              "reports/deep/s.xml ENVIRONMENT ENDING=junit_folder)\n");
    QFile lists(m_dir.filePath("CMakeLists.txt"));
    QVERIFY(lists.open(QIODevice::WriteOnly) && lists.write(project.toUtf8()) > 0);
    lists.close();

    m_build = m_dir.filePath("build");
    int status = 0;
    const QString out = run(QStringLiteral(AC_CMAKE), {"-S", m_dir.path(), "-B", m_build}, &status);
    QVERIFY2(status == 0, qPrintable(out));
}

void tst_ScenarioVerdict::verdict_data() {
    QTest::addColumn<QString>("test");
    QTest::addColumn<bool>("passes");
    // A plain scenario test passes only when the host ends with 0.
    QTest::newRow("exit 0") << "passes" << true;
    QTest::newRow("exit 1") << "fails_expectations" << false;
    QTest::newRow("exit 65") << "refused_scenario" << false;
    // Expectations that never ran are no pass either way.
    QTest::newRow("exit 5") << "not_run" << false;
    QTest::newRow("WILL_FAIL, exit 5") << "not_run_will_fail" << false;
    QTest::newRow("JUNIT in a folder not made yet") << "junit_in_new_folder" << true;
    // A WILL_FAIL test passes only on failed expectations, never on any failure.
    QTest::newRow("WILL_FAIL, exit 1") << "fails_expectations_will_fail" << true;
    QTest::newRow("WILL_FAIL, exit 0") << "passes_will_fail" << false;
    QTest::newRow("WILL_FAIL, exit 2") << "no_plugin_will_fail" << false;
    QTest::newRow("WILL_FAIL, exit 65") << "refused_scenario_will_fail" << false;
    QTest::newRow("WILL_FAIL, crash") << "crashes_will_fail" << false;
}

void tst_ScenarioVerdict::verdict() {
    QFETCH(QString, test);
    QFETCH(bool, passes);
    int status = 0;
    // The anchors matter: without them, "passes" would also select passes_will_fail. The count is
    // checked below because CTest can end with 0 when the filter matches nothing.
    const QString out =
        run(QStringLiteral(AC_CTEST),
            {"--test-dir", m_build, "--output-on-failure", "-R", QStringLiteral("^%1$").arg(test)},
            &status);
    // Exactly the one test ran.
    QVERIFY2(out.contains(QRegularExpression(QStringLiteral("out of 1\\s"))), qPrintable(out));
    // CTest ends with 0 only if the selected test passed, so a row that expects false needs a
    // nonzero status here.
    QVERIFY2((status == 0) == passes, qPrintable(out));
}

QTEST_GUILESS_MAIN(tst_ScenarioVerdict)
#include "tst_scenario_verdict.moc"
