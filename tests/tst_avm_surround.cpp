// Surround view: touch forwarding, the view, failure and switch reads, and the
// view notification, through the controller's QML-facing methods.

#include <QQmlEngine>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <climits>

#include "plugin_fixture.h"
#include "signal_recorder.h"

using fixture::bytes;
using fixture::hex;

namespace {

// Narrows one function's records to a single opcode, keeping their order, so that a count is not
// disturbed by calls for other opcodes.
std::vector<sim::Record> calls(const std::string& function, unsigned opcode) {
    std::vector<sim::Record> out;
    for (const sim::Record& r : sim::records(function))
        if (r.opcode == opcode)
            out.push_back(r);
    return out;
}

// Calls by name through the meta-object, as QML does, so a method that is no longer invokable
// fails here. INT_MIN stays in place when the call fails, and no expected value in these tests
// equals it.
int invokeInt(QObject* o, const char* method) {
    int r = INT_MIN;
    if (!QMetaObject::invokeMethod(o, method, Q_RETURN_ARG(int, r)))
        qWarning("cannot invoke %s", method);
    return r;
}

} // namespace

// All tests share one controller, started once in initTestCase(). Qt Test calls init() before each
// test function and again before each data row, which resets the simulated services and the
// recorder but not the view value stored in the controller.
class tst_AvmSurround : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void startupReads();
    void touchPayload_data();
    void touchPayload();
    void touchWithoutClient();
    void reads_data();
    void reads();
    void readsAlwaysAskTheService();
    void viewNotification_data();
    void viewNotification();
    void sameViewNotifiedTwice();

private:
    // Leaves the bridge without its RPC client for the rest of the current test; the next init()
    // attaches it again.
    void detachCoreRpc();

    QQmlEngine* m_engine = nullptr;
    CACCtrl* m_ctrl = nullptr;
    SignalRecorder* m_rec = nullptr;
    // Starts at -1 so that the 0 expected by startupReads() can only come from the controller.
    int m_viewBeforeStart = -1;
    QStringList m_startTrail;
};

void tst_AvmSurround::initTestCase() {
    sim::reset();
    // Before startApp nothing has been read.
    m_viewBeforeStart = CMultileton<CACCtrl>::instance()->getAvmViewData();

    // Let the ignition poll end at once so that it stays out of the records.
    sim::setReply(sim::codes::kIgnition, bytes({1}));
    // The three start-up reads, in order: view, failure, switch.
    sim::pushReply(sim::codes::kAvmState, bytes({9, 9, 4, 9, 9}));
    // Each pushed reply serves one read, and byte 2 carries the value. The distinct 4, 5 and 6
    // show which read got which reply: the view must end up as 4.
    sim::pushReply(sim::codes::kAvmState, bytes({9, 9, 5, 9, 9}));
    sim::pushReply(sim::codes::kAvmState, bytes({9, 9, 6, 9, 9}));
    m_engine = new QQmlEngine(this);
    m_ctrl = fixture::startPlugin(*m_engine);
    QVERIFY(m_ctrl != nullptr);
    // Saved now because init() clears the records before the first test can look at them.
    m_startTrail = fixture::callTrail();
    QTimer* ignition = m_ctrl->findChild<QTimer*>();
    QVERIFY(ignition != nullptr);
    // Runs the event loop until the poll has stopped, so no late ignition read lands in a test's
    // records.
    QTRY_VERIFY(!ignition->isActive());
    // Created after start-up, so signals emitted while the plugin starts are not recorded.
    m_rec = new SignalRecorder(m_ctrl);
}

void tst_AvmSurround::init() {
    sim::reset();
    // Re-attach after a test that ran without the core RPC client.
    m_ctrl->registerCallBack();
    // Clearing comes after registerCallBack(), so that whatever attaching records or logs is not
    // counted against the test.
    sim::clearRecords();
    sim::clearLog();
    m_rec->clear();
}

void tst_AvmSurround::detachCoreRpc() {
    sim::setAttach(sim::Service::CoreRpc, false);
    // Switching attachment off is not enough by itself: the bridge has to register again to lose
    // its client. The traces of that attempt are then cleared, leaving only what the test causes.
    m_ctrl->registerCallBack();
    sim::clearRecords();
    sim::clearLog();
}

void tst_AvmSurround::startupReads() {
    QCOMPARE(m_viewBeforeStart, 0);
    // The surround-view reads come last, after the bridge has attached.
    QVERIFY2(m_startTrail.size() >= 3, qPrintable(m_startTrail.join(' ')));
    const QStringList tail = m_startTrail.mid(m_startTrail.size() - 3);
    // All three reads use the same opcode, so the trail proves their number and position but not
    // which is which; the value 4 checked below identifies the view read as the first.
    QCOMPARE(tail, QStringList({fixture::readCall(sim::codes::kAvmState),
                                fixture::readCall(sim::codes::kAvmState),
                                fixture::readCall(sim::codes::kAvmState)}));
    QVERIFY2(m_startTrail.indexOf("core_rpc_reg_callback_signal") >= 0,
             qPrintable(m_startTrail.join(' ')));
    // Relies on running before the tests that change the view. Qt Test runs the slots in
    // declaration order, so startupReads() has to stay first.
    QCOMPARE(m_ctrl->getAvmViewData(), 4);
}

void tst_AvmSurround::touchPayload_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("click");
    QTest::addColumn<QString>("payload");

    // The payload is x and y as 16-bit values, low byte first, then one click byte. Here 300 is
    // 0x012c, giving 2c 01, and 20 gives 14 00.
    QTest::newRow("plain") << 300 << 20 << 1 << "2c 01 14 00 01";
    // Values are cut, not clamped: 70000 is 0x11170 and keeps 0x1170, sent as 70 11, while 257 is
    // 0x101 and keeps 01.
    QTest::newRow("negative and oversized") << -1 << 70000 << 257 << "ff ff 70 11 01";
    QTest::newRow("zero") << 0 << 0 << 0 << "00 00 00 00 00";
    QTest::newRow("16-bit edge") << 65535 << 65536 << 255 << "ff ff 00 00 ff";
    // In 16 bits -300 is 0xfed4 and -2 is 0xfffe; 256 has no bit set in its low byte, so click
    // becomes 00.
    QTest::newRow("small negatives") << -300 << -2 << 256 << "d4 fe fe ff 00";
    // INT_MIN has only its top bit set, so its low 16 bits are zero; those of INT_MAX are all
    // ones.
    QTest::newRow("int limits") << INT_MIN << INT_MAX << -1 << "00 00 ff ff ff";
}

void tst_AvmSurround::touchPayload() {
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, click);
    QFETCH(QString, payload);

    QVERIFY(QMetaObject::invokeMethod(m_ctrl, "setAVMPositionData", Q_ARG(int, x), Q_ARG(int, y),
                                      Q_ARG(int, click)));

    const std::vector<sim::Record> sent = sim::records("core_rpc_send_command");
    // One touch must give exactly one command, neither split nor repeated.
    QCOMPARE(int(sent.size()), 1);
    QCOMPARE(sent[0].opcode, 1885u);
    QCOMPARE(sent[0].value, 0); // channel
    QCOMPARE(hex(sent[0].bytes), payload);
    QVERIFY2(fixture::errorLines().isEmpty(), qPrintable(fixture::errorLines().join("")));
}

void tst_AvmSurround::touchWithoutClient() {
    detachCoreRpc();
    // The invocation itself must still succeed without a client; the touch is dropped with one
    // error line and no service call.
    QVERIFY(QMetaObject::invokeMethod(m_ctrl, "setAVMPositionData", Q_ARG(int, 300), Q_ARG(int, 20),
                                      Q_ARG(int, 1)));
    QCOMPARE(fixture::errorLines(), QStringList("CACLib::setAVMPositionData(),m_rpc_info = 0\n"));
    QCOMPARE(fixture::callTrail(), QStringList());
}

void tst_AvmSurround::reads_data() {
    QTest::addColumn<QString>("which");
    QTest::addColumn<bool>("attached");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QStringList>("errors");
    // Suffixes of the module 2000 traces the read writes after its entry line.
    QTest::addColumn<QStringList>("traces");

    const QStringList none;
    for (const char* which : {"view", "failure", "switch"}) {
        const QString w = QString::fromLatin1(which);
        const bool view = w == "view";
        // 200 is above 127, so a read that treated the byte as signed would return -56 and fail.
        QTest::addRow("%s byte 2 = 200", which)
            << w << true << 0 << 200 << none
            << (view ? QStringList{"---viewsData = 200\n", "---m_getAvmViewsState = 200\n"} : none);
        // reads() still supplies a reply holding 200 here, so the expected 0 shows that a nonzero
        // result makes the controller ignore the bytes.
        QTest::addRow("%s rejected", which)
            << w << true << 3 << 0 << none
            << (view ? QStringList{"---core rpc get failed! ret = 3\n",
                                   "---m_getAvmViewsState = 0\n"}
                     : none);
        // Only the view read reports the missing client as an error; the other two return 0
        // silently.
        QTest::addRow("%s without client", which)
            << w << false << 0 << 0
            << (view ? QStringList("CACLib::avmGetAvmView(),m_rpc_info = 0\n") : none)
            << (view ? QStringList{"---m_rpc_info = (nil)!\n", "---m_getAvmViewsState = 0\n"}
                     : none);
    }
}

void tst_AvmSurround::reads() {
    QFETCH(QString, which);
    QFETCH(bool, attached);
    QFETCH(int, result);
    QFETCH(int, expected);
    QFETCH(QStringList, errors);
    QFETCH(QStringList, traces);

    // The view is read by start-up only; QML reads the others fresh.
    auto read = [&]() {
        // The getter only returns the stored view, so the service read has to be triggered first.
        // It is called directly on the controller.
        if (which == "view") {
            m_ctrl->avmGetAvmView();
            return invokeInt(m_ctrl, "getAvmViewData");
        }
        return invokeInt(m_ctrl, which == "failure" ? "getAvmfailureData" : "getAvmswitchData");
    };

    // A good value first, so that the row shows the fallback overwriting it.
    sim::setReply(sim::codes::kAvmState, bytes({0, 0, 77, 0, 0}));
    QCOMPARE(read(), 77);

    if (attached) {
        sim::setReply(sim::codes::kAvmState, bytes({1, 2, 200, 4, 5}), result);
        // Drops the record and traces of the priming read, so that only the second read is
        // checked; detachCoreRpc() does the same in the other branch.
        sim::clearRecords();
        sim::clearLog();
    } else {
        detachCoreRpc();
    }
    QCOMPARE(read(), expected);

    const std::vector<sim::Record> got = calls("core_rpc_get_info", sim::codes::kAvmState);
    QCOMPARE(int(got.size()), attached ? 1 : 0);
    if (attached) {
        // In the bytes compared next, 4d is the 77 of the priming read, still in the buffer when
        // the second request goes out.
        QCOMPARE(got[0].value, 0);
        // The reply buffer is also the request area.
        QCOMPARE(hex(got[0].bytes), QString("00 00 4d 00 00"));
    }
    QCOMPARE(fixture::errorLines(), errors);

    // The view read traces in the bridge and in the controller, both under the
    // name avmGetAvmView; the failure and switch reads write none.
    const QRegularExpression traced("^\\[func avmGetAvmView\\]---\\[line \\d+\\](.*)$",
                                    QRegularExpression::DotMatchesEverythingOption);
    // Collects only the text after the source line number, so moving code does not break the
    // comparison. The dot also matches newlines, which is why the expected suffixes end in one.
    QStringList seen;
    for (const QString& line : fixture::debugLines(2000, 4)) {
        const QRegularExpressionMatch m = traced.match(line);
        if (m.hasMatch())
            seen << m.captured(1);
    }
    if (which == "view") {
        // The entry line has nothing after its prefix, so its captured suffix is a bare newline.
        QVERIFY2(!seen.isEmpty() && seen.first() == "\n", qPrintable(seen.join("")));
        seen.removeFirst(); // the entry line
        // The null handle prints as the platform's %p of a null pointer.
        if (!attached && !seen.isEmpty())
            seen[0].replace(QRegularExpression("= (0x0|0|\\(nil\\))!"), "= (nil)!");
    }
    QCOMPARE(seen, traces);
}

// Four different one-shot replies are queued, so a getter that cached its value would return the
// previous number instead of the next.
void tst_AvmSurround::readsAlwaysAskTheService() {
    sim::pushReply(sim::codes::kAvmState, bytes({0, 0, 1, 0, 0}));
    sim::pushReply(sim::codes::kAvmState, bytes({0, 0, 2, 0, 0}));
    sim::pushReply(sim::codes::kAvmState, bytes({0, 0, 3, 0, 0}));
    sim::pushReply(sim::codes::kAvmState, bytes({0, 0, 4, 0, 0}));
    QCOMPARE(invokeInt(m_ctrl, "getAvmfailureData"), 1);
    QCOMPARE(invokeInt(m_ctrl, "getAvmfailureData"), 2);
    QCOMPARE(invokeInt(m_ctrl, "getAvmswitchData"), 3);
    QCOMPARE(invokeInt(m_ctrl, "getAvmswitchData"), 4);
    QCOMPARE(int(calls("core_rpc_get_info", sim::codes::kAvmState).size()), 4);

    // The view is only ever what start-up or the last notification left.
    sim::clearRecords();
    sim::setReply(sim::codes::kAvmState, bytes({0, 0, 99, 0, 0}));
    // Earlier tests decide what this value is, so it is compared with a second call and with 99,
    // the reply a service read would bring, rather than with a constant.
    const int view = invokeInt(m_ctrl, "getAvmViewData");
    QCOMPARE(invokeInt(m_ctrl, "getAvmViewData"), view);
    QVERIFY(view != 99);
    QCOMPARE(fixture::callTrail(), QStringList());
}

void tst_AvmSurround::viewNotification_data() {
    QTest::addColumn<int>("byte0");
    QTest::addColumn<bool>("worker");

    QTest::newRow("3") << 3 << false;
    // Read as a signed byte, 200 would be reported as -56.
    QTest::newRow("200 stays unsigned") << 200 << false;
    QTest::newRow("255") << 255 << false;
    QTest::newRow("0") << 0 << false;
    QTest::newRow("200 from a client thread") << 200 << true;
    QTest::newRow("7 from a client thread") << 7 << true;
}

void tst_AvmSurround::viewNotification() {
    QFETCH(int, byte0);
    QFETCH(bool, worker);

    // Only byte 0 is the view; the two trailing bytes are filler that must not affect the signal
    // or the stored value.
    sim::notifyCoreRpc(sim::codes::kAvmViewChanged, bytes({byte0, 0xAA, 0xBB}),
                       worker ? sim::Delivery::WorkerThread : sim::Delivery::CallingThread);
    // A notification from a worker thread reaches the controller through the event loop, so
    // pending deliveries have to run before the checks.
    fixture::settle();

    QCOMPARE(m_rec->calls(), QStringList(QString("avmViewsChanged(%1)").arg(byte0)));
    // The recorder is connected directly, so this is the thread the controller emitted on: the
    // owning thread, even when a worker sent the notification.
    QCOMPARE(m_rec->entries().first().thread, QThread::currentThread());
    QCOMPARE(invokeInt(m_ctrl, "getAvmViewData"), byte0);
    QCOMPARE(fixture::callTrail(), QStringList()); // nothing is read back

    const QStringList traces = fixture::debugLines(2000, 4);
    const QRegularExpression dispatch(
        QString("^\\[func notifyACCallBack\\]---\\[line \\d+\\]---data_out\\[0\\] = %1\n$")
            .arg(byte0));
    const QRegularExpression slot(QString("^\\[func solt_avmViewsDataChanged\\]---\\[line "
                                          "\\d+\\]---m_getAvmViewsState = %1\n$")
                                      .arg(byte0));
    // Looks for a match anywhere among the traces, so neither their order nor extra lines matter.
    auto has = [&](const QRegularExpression& re) {
        for (const QString& l : traces)
            if (re.match(l).hasMatch())
                return true;
        return false;
    };
    QVERIFY2(has(dispatch), qPrintable(traces.join("")));
    QVERIFY2(has(slot), qPrintable(traces.join("")));
}

// Equal views are not merged: each notification gives its own signal. There is no settle() here,
// so both signals must have been emitted by the time the calls return.
void tst_AvmSurround::sameViewNotifiedTwice() {
    sim::notifyCoreRpc(sim::codes::kAvmViewChanged, bytes({3}));
    sim::notifyCoreRpc(sim::codes::kAvmViewChanged, bytes({3}));
    QCOMPARE(m_rec->calls(), QStringList({"avmViewsChanged(3)", "avmViewsChanged(3)"}));
}

// The .moc include after this is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_AvmSurround)
#include "tst_avm_surround.moc"
