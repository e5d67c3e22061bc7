// Reverse camera and A-box: the reverse status at start-up and from video
// notifications, the live read behind iCVBSStatus, the HMI status command and
// the A-box start-mute record, with and without their service handles.

#include <QQmlComponent>
#include <QRegularExpression>
#include <QtTest>

#include <cstring>

#include "signal_recorder.h"
#include "tst_parking_common.h"

using namespace parking;

namespace {

QStringList cvbsSignals(const SignalRecorder& r) {
    QStringList out;
    for (const QString& n : r.names())
        if (n.startsWith("cvbs"))
            out << n;
    return out;
}

// The order inside both lists is checked: the on or off signal comes first and cvbsStatusChanged,
// on which QML re-reads the property, second.
const QStringList kOn = {"cvbsStatusOn", "cvbsStatusChanged"};
const QStringList kOff = {"cvbsStatusOff", "cvbsStatusChanged"};

size_t reverseReads() {
    return sim::records("app_v4l_get_reverse_status").size();
}

// Ten words from 100 to 109, so a value in the sent record names the word it came from, such as
// 108 for word 8. If the struct gains a word, the loop and the expected list in abox() have to
// grow with it.
app_com_abox_setting_status_t distinctDefaults() {
    app_com_abox_setting_status_t r;
    int32_t* words = reinterpret_cast<int32_t*>(&r);
    for (int i = 0; i < 10; ++i)
        words[i] = 100 + i;
    return r;
}

QVector<int> words(const std::vector<uint8_t>& bytes) {
    QVector<int> out(int(bytes.size() / 4));
    std::memcpy(out.data(), bytes.data(), size_t(out.size()) * 4);
    return out;
}

} // namespace

class tst_VideoReverse : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void unknownStatusAtStartUpIsSilent();
    void statusAtAttach_data();
    void statusAtAttach();
    void notification_data();
    void notification();
    void propertyReadsTheServiceEachTime();
    void withoutVideoHandle();
    void hmiStatus();
    void abox_data();
    void abox();
    void aboxWithoutSettingsHandle();

private:
    QQmlEngine m_engine;
    CACCtrl* m_ctrl = nullptr;
    QStringList m_startUpSignals;
    // Declared after m_engine and so destroyed before it, because QML objects have to go before
    // their engine.
    QScopedPointer<QObject> m_qml;
};

// The controller exists before CreateAppControl is called, so the recorder
// sees the very first start-up, here with a status the service does not define.
void tst_VideoReverse::initTestCase() {
    sim::reset();
    // Has to be set before startPlugin(), because the status is read while the plugin attaches.
    sim::setReverseStatus(7);
    CACCtrl* created = CMultileton<CACCtrl>::instance();
    {
        // The recorder lives just for the start-up, and its result is kept for
        // unknownStatusAtStartUpIsSilent(). The comparison after the block makes sure it listened
        // to the same controller that the plugin uses.
        SignalRecorder recorder(created);
        m_ctrl = fixture::startPlugin(m_engine);
        m_startUpSignals = cvbsSignals(recorder);
    }
    QCOMPARE(m_ctrl, created);

    QQmlComponent component(&m_engine);
    // The cvbs binding is evaluated when the object is created and again on the property's change
    // signal, so its value tells what a screen would show. The ons counter adds up the on signals
    // over the whole run.
    component.setData("import QtQml 2.15\n"
                      "QtObject {\n"
                      "  property int cvbs: acCtrl.iCVBSStatus\n"
                      "  property int ons: 0\n"
                      "  property int offs: 0\n"
                      "  property var c: Connections {\n"
                      "    target: acCtrl\n"
                      "    function onCvbsStatusOn() { ons++ }\n"
                      "    function onCvbsStatusOff() { offs++ }\n"
                      "  }\n"
                      "}\n",
                      QUrl());
    m_qml.reset(component.create());
    QVERIFY2(m_qml, qPrintable(component.errorString()));
}

void tst_VideoReverse::init() {
    reattach(m_ctrl, kCodingByteNoLin); // reverse off: the binding reads 0
    // The attach above reads the reverse status itself; without this line reverseReads() would
    // count those reads in the test.
    sim::clearRecords();
}

void tst_VideoReverse::unknownStatusAtStartUpIsSilent() {
    QCOMPARE(m_startUpSignals, QStringList{});
}

void tst_VideoReverse::statusAtAttach_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<int>("shown"); // what the QML binding holds afterwards
    QTest::newRow("off") << 0 << kOff << 0;
    QTest::newRow("on with signal") << 1 << kOn << 1;
    // Both 1 and 2 count as on, but the property passes the raw value through, so the binding
    // holds 2 here.
    QTest::newRow("on without signal") << 2 << kOn << 2;
    // No signal: the binding is not re-read and keeps showing off.
    QTest::newRow("undefined 7") << 7 << QStringList{} << 0;
}

void tst_VideoReverse::statusAtAttach() {
    QFETCH(int, status);
    QFETCH(QStringList, order);
    QFETCH(int, shown);
    sim::setReverseStatus(static_cast<uint8_t>(status));
    SignalRecorder recorder(m_ctrl);
    m_ctrl->registerCallBack();
    QCOMPARE(cvbsSignals(recorder), order);
    QCOMPARE(m_qml->property("cvbs").toInt(), shown);
}

// Among these rows just kind 2 leads to signals. An undefined status is treated differently from
// the attach case: 7 is silent there but sends the off signals here.
void tst_VideoReverse::notification_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<int>("shown");
    // The service already holds 1 in this row, yet shown stays 0, because without a signal the
    // binding is not evaluated again.
    QTest::newRow("kind 1 status 1 is ignored") << 1 << 1 << QStringList{} << 0;
    QTest::newRow("kind 3 status 2 is ignored") << 3 << 2 << QStringList{} << 0;
    QTest::newRow("kind 2 status 1") << 2 << 1 << kOn << 1;
    QTest::newRow("kind 2 status 2") << 2 << 2 << kOn << 2;
    QTest::newRow("kind 2 status 0") << 2 << 0 << kOff << 0;
    // Counts as off; the property then reads the service, which says 7.
    QTest::newRow("kind 2 status 7 counts as off") << 2 << 7 << kOff << 7;
}

// The service's status follows the notification, as on the car; QML re-reads
// the property on cvbsStatusChanged.
void tst_VideoReverse::notification() {
    QFETCH(int, kind);
    QFETCH(int, status);
    QFETCH(QStringList, order);
    QFETCH(int, shown);
    sim::setReverseStatus(static_cast<uint8_t>(status));
    SignalRecorder recorder(m_ctrl);
    // The QML object is shared by all rows, so its counter is compared with the value from before
    // the notification.
    const int ons = m_qml->property("ons").toInt();
    sim::notifyVideo(static_cast<uint16_t>(kind), static_cast<uint8_t>(status));
    QCOMPARE(cvbsSignals(recorder), order);
    QCOMPARE(recorder.calls().size(), order.size());
    QCOMPARE(m_qml->property("cvbs").toInt(), shown);
    QCOMPARE(m_qml->property("ons").toInt(), ons + (order == kOn ? 1 : 0));
    // The single read is the binding's, made on cvbsStatusChanged; the handler takes the status
    // from the notification and does not ask the service itself.
    QCOMPARE(reverseReads(), size_t(order.isEmpty() ? 0 : 1));
}

void tst_VideoReverse::propertyReadsTheServiceEachTime() {
    sim::setReverseStatus(2);
    SignalRecorder recorder(m_ctrl);
    QQmlComponent component(&m_engine);
    component.setData("import QtQml 2.15\n"
                      "QtObject { function twice() { return acCtrl.iCVBSStatus * 10"
                      " + acCtrl.iCVBSStatus } }\n",
                      QUrl());
    QScopedPointer<QObject> reader(component.create());
    QVERIFY2(reader, qPrintable(component.errorString()));
    // Clearing after create() leaves just the reads made by twice(). With status 2 it returns 2 *
    // 10 + 2 = 22, and the two recorded reads show that the value is not cached.
    sim::clearRecords();
    QVariant v;
    QVERIFY(QMetaObject::invokeMethod(reader.data(), "twice", Q_RETURN_ARG(QVariant, v)));
    QCOMPARE(v.toInt(), 22);
    QCOMPARE(reverseReads(), size_t(2));
    QCOMPARE(recorder.calls(), QStringList{}); // a read announces nothing
}

void tst_VideoReverse::withoutVideoHandle() {
    sim::setAttach(sim::Service::Video, false);
    // The service says 1, so the 0 read below can come only from the missing handle.
    sim::setReverseStatus(1);
    // Handles are fetched while attaching, so the detached service takes effect with this call.
    m_ctrl->registerCallBack();
    sim::clearRecords();
    sim::clearLog();

    QCOMPARE(m_ctrl->property("iCVBSStatus").toInt(), 0);
    QCOMPARE(fixture::errorLines(), QStringList{"CACLib::getCVBSStatus(),m_app_v4l = 0\n"});

    sim::clearLog();
    QVERIFY(QMetaObject::invokeMethod(m_ctrl, "setHmiStatusCtrl"));
    QCOMPARE(fixture::errorLines(), QStringList{"CACLib::setHmiStatusLib(),m_app_v4l = 0\n"});
    // This trace is written before the handle is checked; the second line seen in hmiStatus()
    // appears only when there is a handle.
    QCOMPARE(fixture::debugLines(2000), QStringList{"setHmiStatusLib  \n"});
    QCOMPARE(fixture::callTrail(), QStringList{});
}

void tst_VideoReverse::hmiStatus() {
    QVERIFY(QMetaObject::invokeMethod(m_ctrl, "setHmiStatusCtrl"));
    const std::vector<sim::Record> sent = sim::records("app_v4l_set_hmi_status");
    // QCOMPARE returns from the test on a mismatch, which keeps sent[0] from being read on an
    // empty vector.
    QCOMPARE(sent.size(), size_t(1));
    QCOMPARE(sent[0].value, 1);
    QCOMPARE(fixture::debugLines(2000),
             (QStringList{"setHmiStatusLib  \n", "Hmi To V4l start \n"}));
    QCOMPARE(fixture::debugLines(2000, 64), QStringList{"Hmi To V4l start \n"});
    QCOMPARE(fixture::errorLines(), QStringList{});
}

void tst_VideoReverse::abox_data() {
    QTest::addColumn<int>("reverse");
    QTest::addColumn<int>("word8");
    QTest::addColumn<QString>("decision");
    QTest::newRow("1 mutes") << 1 << 1
                             << "set abox status start_mute_mhu_state = APP_COMM_MHU_START_MUTE_ON";
    QTest::newRow("0 unmutes")
        << 0 << 0 << "set abox status start_mute_mhu_state = APP_COMM_MHU_START_MUTE_OFF";
    // The values 3 and -1 still send the record, with word 8 left at its default of 100 + 8 = 108,
    // and the trace carries an error text in place of a mute state.
    QTest::newRow("3 keeps the default") << 3 << 108 << "ReverseStatus error!";
    QTest::newRow("-1 keeps the default") << -1 << 108 << "ReverseStatus error!";
}

void tst_VideoReverse::abox() {
    QFETCH(int, reverse);
    QFETCH(int, word8);
    QFETCH(QString, decision);
    sim::setAboxDefaults(distinctDefaults());
    QVERIFY(QMetaObject::invokeMethod(m_ctrl, "notifyAboxReverseStatues", Q_ARG(int, reverse)));

    const std::vector<sim::Record> sent = sim::records("app_common_set_abox_setting_status");
    QCOMPARE(sent.size(), size_t(1));
    // Word 8 alone may differ from the defaults, so the bridge has to start from them and change
    // just that field.
    QVector<int> expected = {100, 101, 102, 103, 104, 105, 106, 107, word8, 109};
    QCOMPARE(words(sent[0].bytes), expected);

    // Controller and bridge trace the request, then the bridge its decision.
    const QStringList lines = fixture::debugLines(2000, 2);
    QCOMPARE(lines.size(), 3);
    // The traces hold a source line number, matched by \d+ so that edits to the traced code do not
    // break the test.
    const QRegularExpression request(
        QString("^\\[FUNC notifyAboxReverseStatues\\]---\\[LINE \\d+\\]---ReverseStatus = %1\n$")
            .arg(reverse));
    QVERIFY2(request.match(lines[0]).hasMatch(), qPrintable(lines[0]));
    QVERIFY2(request.match(lines[1]).hasMatch(), qPrintable(lines[1]));
    const QRegularExpression decided("^\\[FUNC notifyAboxReverseStatues\\]---\\[LINE \\d+\\]---" +
                                     QRegularExpression::escape(decision) + "\n$");
    QVERIFY2(decided.match(lines[2]).hasMatch(), qPrintable(lines[2]));
    QCOMPARE(fixture::errorLines(), QStringList{});
}

void tst_VideoReverse::aboxWithoutSettingsHandle() {
    sim::setAttach(sim::Service::Common, false);
    m_ctrl->registerCallBack();
    sim::clearRecords();
    sim::clearLog();
    // With 1, a value that abox() shows being sent, the missing handle leaves one error line and
    // no record.
    m_ctrl->notifyAboxReverseStatues(1);
    QCOMPARE(fixture::errorLines(),
             QStringList{"CACLib::notifyAboxReverseStatues(),m_AppCommon = 0\n"});
    QVERIFY(sim::records("app_common_set_abox_setting_status").empty());
}

QTEST_MAIN(tst_VideoReverse)
#include "tst_video_reverse.moc"
