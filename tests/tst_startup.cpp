// Start-up order: what the plug-in asks of each service, and what it logs,
// with all services present and with each one missing. Every case runs in a
// child process, because the controller is created once per process.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "plugin_fixture.h"

namespace {

// Child: configure the simulator, start the plug-in, print what happened.
int runChild(const QString& missing) {
    sim::reset();
    // The names are looked up as substrings, so "video,core,common" turns off all three and an
    // empty string none. This has to happen before startPlugin(), which makes the attach calls.
    if (missing.contains("video"))
        sim::setAttach(sim::Service::Video, false);
    if (missing.contains("core"))
        sim::setAttach(sim::Service::CoreRpc, false);
    if (missing.contains("common"))
        sim::setAttach(sim::Service::Common, false);
    sim::setReverseStatus(1);

    QQmlEngine engine;
    CACCtrl* ctrl = fixture::startPlugin(engine);

    QJsonObject out;
    // The trail and the errors are copied before the properties are read below, so nothing those
    // reads might record can get into them.
    out["trail"] = QJsonArray::fromStringList(fixture::callTrail());
    out["errors"] = QJsonArray::fromStringList(fixture::errorLines());
    out["published"] = ctrl != nullptr;
    out["hostCalls"] = fixture::hostReport().calls;
    out["hostResult"] = fixture::hostReport().result;
    // Without a controller these keys are left out, and the parent then reads the missing
    // "ignition" as 0, not as the -1 it expects.
    if (ctrl != nullptr) {
        out["cvbs"] = ctrl->property("iCVBSStatus").toInt();
        out["ignition"] = ctrl->getIgnitionDate();
    }
    // The parent parses all of stdout as one JSON document, so nothing else may be printed there.
    // The text leaves the stdio buffer at the latest when main() returns.
    std::fputs(QJsonDocument(out).toJson(QJsonDocument::Compact).constData(), stdout);
    return 0;
}

// Child: a host that passes no QML context, then one that passes its own.
int runNullContextChild() {
    sim::reset();
    // The callback captures nothing, so what it writes must be static. The address of datum is
    // what the host hands in and expects to get back.
    static int datum;
    static fixture::HostReport report;
    CreateAppControl(
        nullptr, QStringLiteral("acCtrl"),
        [](void* loaderData, int result) {
            // A count rather than a flag, so that a second report to the host would show up.
            ++report.calls;
            report.loaderData = loaderData;
            report.result = result;
        },
        &datum);

    QJsonObject out;
    out["trail"] = QJsonArray::fromStringList(fixture::callTrail());
    out["errors"] = QJsonArray::fromStringList(fixture::errorLines());
    out["hostCalls"] = report.calls;
    out["hostResult"] = report.result;
    // Compared here because an address from this process would mean nothing to the parent.
    out["loaderData"] = report.loaderData == &datum;

    // The second start happens in the same process on purpose: it shows that the refused call left
    // nothing behind that blocks a proper one. Its result comes from the fixture's own report, not
    // from the one above.
    QQmlEngine engine;
    CACCtrl* ctrl = fixture::startPlugin(engine);
    out["publishedAfter"] = ctrl != nullptr;
    out["hostResultAfter"] = fixture::hostReport().result;
    std::fputs(QJsonDocument(out).toJson(QJsonDocument::Compact).constData(), stdout);
    return 0;
}

// The defaults stand for a run that gave no exit code: the pipe or the fork failed, or the child
// was ended by a signal.
struct ChildRun {
    bool exited = false;
    int exitCode = -1;
    QByteArray out;
};

// Runs this program again with args and collects its stdout. Plain fork and
// exec rather than QProcess: under qemu-user, Qt's pidfd fork fails and
// QProcess then signals pid -1, which is every process. A cross build starts
// the child through the same emulator (AC_TEST_EMULATOR).
ChildRun runSelf(const QStringList& args) {
    // Owns the bytes that argv points into, so it must stay alive and unchanged until the exec.
    QList<QByteArray> words;
    const QByteArray emulator = qgetenv("AC_TEST_EMULATOR");
    if (!emulator.isEmpty())
        words << emulator;
    words << QFile::encodeName(QCoreApplication::applicationFilePath());
    for (const QString& a : args)
        words << a.toLocal8Bit();
    std::vector<char*> argv;
    for (QByteArray& w : words)
        argv.push_back(w.data());
    // execvp() finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);

    ChildRun run;
    int fds[2];
    if (pipe(fds) != 0)
        return run;
    const pid_t pid = fork();
    // Between fork and exec the child makes only plain system calls. If the exec fails, _exit()
    // leaves without flushing the stdio buffers copied from the parent, which would print their
    // text twice, and the parent sees exit code 127.
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    // The parent must drop its own write end, or the read loop below would never see the end of
    // the output.
    close(fds[1]);
    if (pid > 0) {
        char buf[4096];
        ssize_t n;
        // Read to the end before waiting: a child whose output fills the pipe would block in its
        // write while the parent blocked in waitpid().
        while ((n = read(fds[0], buf, sizeof buf)) > 0)
            run.out.append(buf, static_cast<int>(n));
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
            run.exited = true;
            run.exitCode = WEXITSTATUS(status);
        }
    }
    close(fds[0]);
    return run;
}

// A value that is missing or not an array gives an empty list.
QStringList strings(const QJsonValue& v) {
    QStringList out;
    for (const QJsonValue& e : v.toArray())
        out << e.toString();
    return out;
}

// Compared letter for letter with the logged lines, so the spelling and the final newline have to
// stay as the plug-in writes them.
const QString kIgnitionNoHandle = "CACLib::acGetIgnitinoState(),m_rpc_info = 0\n";
const QString kIgnitionRet1 = "CACLib::acGetIgnitinoState(),ret = 1\n";

} // namespace

class tst_Startup : public QObject {
    Q_OBJECT
private slots:
    void startupOrder_data();
    void startupOrder();
    void nullContext();
};

void tst_Startup::startupOrder_data() {
    QTest::addColumn<QString>("missing");
    QTest::addColumn<QStringList>("trail");
    QTest::addColumn<QStringList>("errors");

    const QStringList video = {"app_v4l_register_callback", "app_v4l_get_reverse_status"};
    const QStringList core = {"core_rpc_reg_callback_signal",
                              fixture::readCall(sim::codes::kPdcStatus)};
    const QStringList common = {
        "app_common_register_callback:45", "app_common_register_callback:52",
        "app_common_register_callback:53", "app_common_register_callback:54",
        "app_common_register_callback:55"};
    // The same read is expected three times in a row; the comparison counts repeats, so dropping
    // or adding one fails the row. Without the core service a single avmGetAvmView() error line
    // stands in their place.
    const QStringList avm = {fixture::readCall(sim::codes::kAvmState),
                             fixture::readCall(sim::codes::kAvmState),
                             fixture::readCall(sim::codes::kAvmState)};
    // These calls open the trail in every row, since an attach that is refused is recorded too.
    // What a missing service removes is the later calls made through it.
    const QStringList attach = {"connectionACCtrl", "app_v4l_attach", "core_rpc_attach",
                                "app_common_attach"};

    // The constructor's ignition read always fails: the bridge is not attached yet.
    const QStringList ctorErrors = {kIgnitionNoHandle, kIgnitionRet1};

    QTest::newRow("all services") << ""
                                  << attach + QStringList{fixture::readCall(sim::codes::kCoding)} +
                                         video + core + common + avm
                                  << ctorErrors;
    QTest::newRow("no video") << "video"
                              << attach + QStringList{fixture::readCall(sim::codes::kCoding)} +
                                     core + common + avm
                              << ctorErrors +
                                     QStringList{"CACLib::registerCallBack(),m_app_v4l = 0\n"};
    // The core service also carries the coding read, so that entry between the attach calls and
    // the video calls goes as well.
    QTest::newRow("no core rpc") << "core" << attach + video + common
                                 << ctorErrors +
                                        QStringList{
                                            "CACLib::getCoreRPCCodingData(),m_rpc_info = 0\n",
                                            "CACLib::registerCallBack(),m_rpc_info = 0\n",
                                            "CACLib::avmGetAvmView(),m_rpc_info = 0\n"};
    QTest::newRow("no common settings")
        << "common"
        << attach + QStringList{fixture::readCall(sim::codes::kCoding)} + video + core + avm
        << ctorErrors + QStringList{"CACLib::registerCallBack(),m_AppCommon = 0\n"};
    QTest::newRow("no service") << "video,core,common" << attach
                                << ctorErrors +
                                       QStringList{
                                           "CACLib::getCoreRPCCodingData(),m_rpc_info = 0\n",
                                           "CACLib::registerCallBack(),m_app_v4l = 0\n",
                                           "CACLib::registerCallBack(),m_rpc_info = 0\n",
                                           "CACLib::registerCallBack(),m_AppCommon = 0\n",
                                           "CACLib::avmGetAvmView(),m_rpc_info = 0\n"};
}

void tst_Startup::startupOrder() {
    QFETCH(QString, missing);
    QFETCH(QStringList, trail);
    QFETCH(QStringList, errors);

    // For the row with all services the second argument is an empty string, which is still passed
    // on and turns nothing off.
    const ChildRun child = runSelf({"--child", missing});
    QVERIFY(child.exited);
    QCOMPARE(child.exitCode, 0);
    const QByteArray& out = child.out;
    // Output that is not valid JSON gives an empty object, and the check below then shows the raw
    // text.
    const QJsonObject o = QJsonDocument::fromJson(out).object();
    QVERIFY2(!o.isEmpty(), out.constData());

    QCOMPARE(strings(o["trail"]), trail);
    QCOMPARE(strings(o["errors"]), errors);
    QVERIFY(o["published"].toBool());
    QCOMPARE(o["hostCalls"].toInt(), 1);
    // The host is told 1 in every row: a missing service costs error lines, not the start of the
    // plug-in.
    QCOMPARE(o["hostResult"].toInt(), 1);
    QCOMPARE(o["ignition"].toInt(), -1);
}

// A host bug, not a crash: nothing is started or published, one error line,
// and the host is told once, with 0.
void tst_Startup::nullContext() {
    const ChildRun child = runSelf({"--null-context"});
    QVERIFY2(child.exited, "the child did not exit normally");
    QCOMPARE(child.exitCode, 0);
    const QJsonObject o = QJsonDocument::fromJson(child.out).object();
    QVERIFY2(!o.isEmpty(), child.out.constData());

    QCOMPARE(strings(o["trail"]), QStringList{});
    QCOMPARE(strings(o["errors"]), QStringList{"CreateAppControl(),context = 0\n"});
    QCOMPARE(o["hostCalls"].toInt(), 1);
    QCOMPARE(o["hostResult"].toInt(), 0);
    QVERIFY(o["loaderData"].toBool());
    // A later call with a context starts the plug-in as usual.
    QVERIFY(o["publishedAfter"].toBool());
    QCOMPARE(o["hostResultAfter"].toInt(), 1);
}

// Written out instead of using a QTest main macro, because the child modes must be picked before
// qExec() sees arguments it does not know. A child runs one scenario, prints its JSON and never
// enters the test class.
int main(int argc, char** argv) {
    if (argc >= 2 && qstrcmp(argv[1], "--null-context") == 0) {
        QCoreApplication app(argc, argv);
        return runNullContextChild();
    }
    if (argc >= 2 && qstrcmp(argv[1], "--child") == 0) {
        QCoreApplication app(argc, argv);
        return runChild(argc >= 3 ? QString::fromLocal8Bit(argv[2]) : QString());
    }
    // Has to exist before the tests run, as runSelf() asks it for the path of this program.
    QCoreApplication app(argc, argv);
    tst_Startup t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_startup.moc"
