// The bridge's PDC paths through the simulated core RPC service: the coding read
// and the variant it selects, the front notification in both layouts, the rear
// notification and the PDC status read with its reply length and failures.

#include <QtTest>

#include "signal_recorder.h"
#include "tst_parking_common.h"

using namespace parking;

namespace {

// Keeps the order of emission and drops signals from outside the PDC group. The match is
// case-sensitive and anchored at the start, so a name such as highPdcRearConnEvent is dropped too.
QStringList pdcSignals(const SignalRecorder& r) {
    QStringList out;
    for (const QString& n : r.names())
        if (n.startsWith("pdc"))
            out << n;
    return out;
}

// Returned by value, so a test can hold the result as a snapshot while later notifications change
// the bridge's record.
pdc_f_t front() {
    return CACLib::instance()->getPdcFrontInfoChanged();
}
pdc_r_t rear() {
    return CACLib::instance()->getPdcRearInfoChanged();
}

// Distinct in both layouts: no LIN reads {1, 1, 2, 3, 2}, LIN reads {2, 7, 0, 4, 1}.
const std::vector<uint8_t> kTwoLayoutFrame = {1, 1, 2, 0, 3, 2, 7, 0, 4, 1};
// Byte 5 of the frame, a 2, serves both layouts: it is frm without LIN and sys with LIN. Byte 3 is
// read by neither. Since the two records differ in every field, one comparison tells which layout
// was used.
const QString kNoLinRecord = "sys=1 fl=1 fr=2 flm=3 frm=2";
const QString kLinRecord = "sys=2 fl=7 fr=0 flm=4 frm=1";

// Cuts the text at " coding", so "sys=2 fl=7 fr=0 flm=4 frm=1 coding=7" loses its last part. This
// lets several variants share one expected record.
QString withoutCoding(const pdc_f_t& f) {
    return str(f).section(" coding", 0, 0);
}

// Status reply: front sys 1, fl 2, fr 1 | rear 3, 7, 4, 2, 3 | unused | flm 7, frm 3.
std::vector<uint8_t> statusReply() {
    // The two front middle sensors sit at bytes 16 and 17, apart from the other front fields at 0
    // to 2, so a reply cut short loses them first.
    return {1, 2, 1, 3, 7, 4, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 7, 3};
}

} // namespace

// init() runs before each test function and each data row, so every one starts in the no-LIN
// variant whatever the previous one left. Tests that need another variant attach again or change
// the coding reply and call registerCallBack().
class tst_ParkingBridge : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void codingReadComesFirst();
    void codingVariant_data();
    void codingVariant();
    void codingRequestKeepsOlderBytes();
    void frontSkipsOutOfSetByte();
    void frontWithNothingValidStillSignals();
    void frontLeavesCodingAlone();
    void rearIgnoresVariant_data();
    void rearIgnoresVariant();
    void statusReadByVariant_data();
    void statusReadByVariant();
    void statusTraceIsClamped_data();
    void statusTraceIsClamped();
    void failedStatusReadIsSilent();
    void missingCoreRpcHandle();

private:
    QQmlEngine m_engine;
    CACCtrl* m_ctrl = nullptr;
};

void tst_ParkingBridge::initTestCase() {
    sim::reset();
    m_ctrl = fixture::startPlugin(m_engine);
    QVERIFY(m_ctrl != nullptr);
}

void tst_ParkingBridge::init() {
    reattach(m_ctrl, kCodingByteNoLin);
}

// The variant is settled before any callback exists; the status read follows
// the core RPC registration.
void tst_ParkingBridge::codingReadComesFirst() {
    m_ctrl->registerCallBack();
    const QStringList trail = fixture::callTrail();
    // indexOf gives -1 for a missing entry. If the coding read is missing, the first check fails;
    // if the v4l registration is missing, the second one does.
    const int coding = trail.indexOf(fixture::readCall(sim::codes::kCoding));
    QVERIFY2(coding > trail.indexOf("app_common_attach"), qPrintable(trail.join(' ')));
    QVERIFY2(coding < trail.indexOf("app_v4l_register_callback"), qPrintable(trail.join(' ')));
    const int reg = trail.indexOf("core_rpc_reg_callback_signal");
    // The status read has to be the very next call after the registration, not just a later one.
    // value() returns an empty string past the end of the list, so a registration that comes last
    // fails the check and does not index out of range.
    QVERIFY2(reg >= 0 && trail.value(reg + 1) == fixture::readCall(sim::codes::kPdcStatus),
             qPrintable(trail.join(' ')));
    // Both reads on channel 0 with their own buffers as request areas.
    for (const sim::Record& r : sim::records("core_rpc_get_info")) {
        QCOMPARE(r.value, 0);
        QCOMPARE(r.bytes.size(), size_t(r.opcode == kCodingOpcode ? 24 : 18));
    }
}

void tst_ParkingBridge::codingVariant_data() {
    // The variant is the top three bits of byte 6: 0x5F is 010 11111 and gives 2. Variant 1 alone
    // selects the no-LIN layout; 0, 2 and 7 go to LIN.
    QTest::addColumn<int>("byte6");
    QTest::addColumn<int>("variant");
    QTest::newRow("0x3F gives 1, no LIN") << 0x3F << 1;
    QTest::newRow("0xE0 gives 7, LIN") << 0xE0 << 7;
    QTest::newRow("0x1F gives 0, LIN") << 0x1F << 0;
    QTest::newRow("0x5F gives 2, LIN") << 0x5F << 2;
}

// The variant shows twice: in pdcCoding after the status read, and in the
// layout the next front notification is read with.
void tst_ParkingBridge::codingVariant() {
    QFETCH(int, byte6);
    QFETCH(int, variant);
    reattach(m_ctrl, static_cast<uint8_t>(byte6));
    QCOMPARE(int(front().pdcCoding), variant);

    // Created after the attach, so the trace and the signals checked below come from the one
    // notification.
    DebugCapture capture;
    SignalRecorder bridge(CACLib::instance());
    sim::notifyCoreRpc(kFrontOpcode, kTwoLayoutFrame);
    QCOMPARE(withoutCoding(front()), variant == 1 ? kNoLinRecord : kLinRecord);
    QCOMPARE(pdcSignals(bridge), QStringList{"pdcFrontInfoChanged"});

    // Comparing against a list with one entry also proves that the other branch did not log its
    // marker.
    const QString marker = variant == 1 ? "### Font No Lin" : "### Font Have Lin";
    QCOMPARE(capture.startingWith("### Font"), QStringList{marker});
    // Only the no-LIN branch traces the payload, 12 bytes of it.
    QCOMPARE(capture.startingWith("data[").size(), variant == 1 ? 12 : 0);
}

// The coding read clears the first four bytes of its area; the rest keeps the
// previous reply.
void tst_ParkingBridge::codingRequestKeepsOlderBytes() {
    std::vector<uint8_t> reply(24);
    for (size_t i = 0; i < reply.size(); ++i)
        reply[i] = static_cast<uint8_t>(0xA0 + i);
    sim::setReply(kCodingOpcode, reply);
    // The first call leaves the reply in the area. The records are then cleared, so the first
    // record belongs to the second call and shows what that call sent: four zeros, then 0xA4 to
    // 0xB7.
    m_ctrl->registerCallBack();
    sim::clearRecords();
    m_ctrl->registerCallBack();
    const std::vector<sim::Record> reads = sim::records("core_rpc_get_info");
    QVERIFY(!reads.empty());
    QCOMPARE(reads.front().opcode, unsigned(kCodingOpcode));
    std::vector<uint8_t> expected = reply;
    std::fill(expected.begin(), expected.begin() + 4, 0);
    QCOMPARE(fixture::hex(reads.front().bytes), fixture::hex(expected));
}

void tst_ParkingBridge::frontSkipsOutOfSetByte() {
    // Gives frm a known value of 3 before the recorder exists. The second frame must leave that 3
    // in place while the other four fields move on.
    sim::notifyCoreRpc(kFrontOpcode, frontFrame(1, {1, 1, 1, 1, 3}));
    SignalRecorder bridge(CACLib::instance());
    // Byte 5 (frm) is 6, outside the middle sensors' set.
    sim::notifyCoreRpc(kFrontOpcode, frontFrame(1, {2, 2, 7, 4, 6}));
    QCOMPARE(withoutCoding(front()), QString("sys=2 fl=2 fr=7 flm=4 frm=3"));
    QCOMPARE(bridge.calls(), QStringList{"pdcFrontInfoChanged"});
}

// 0xEE lies outside the accepted sets, so no field is taken, yet the signal still goes out. A
// receiver must not read the signal as proof that a value changed.
void tst_ParkingBridge::frontWithNothingValidStillSignals() {
    sim::notifyCoreRpc(kFrontOpcode, frontFrame(1, {1, 2, 0, 4, 3}));
    const QString before = str(front());
    SignalRecorder bridge(CACLib::instance());
    sim::notifyCoreRpc(kFrontOpcode, std::vector<uint8_t>(12, 0xEE));
    QCOMPARE(str(front()), before);
    QCOMPARE(bridge.calls(), QStringList{"pdcFrontInfoChanged"});
}

void tst_ParkingBridge::frontLeavesCodingAlone() {
    reattach(m_ctrl, kCodingByteLin);
    QCOMPARE(int(front().pdcCoding), 7);
    // The frame is valid in the LIN layout, so the record does change, and the second one sets its
    // five fields to 1. The coding stays at 7 because notifications do not write it.
    sim::notifyCoreRpc(kFrontOpcode, kTwoLayoutFrame);
    sim::notifyCoreRpc(kFrontOpcode, std::vector<uint8_t>(12, 1));
    QCOMPARE(int(front().pdcCoding), 7);
}

void tst_ParkingBridge::rearIgnoresVariant_data() {
    QTest::addColumn<int>("byte6");
    QTest::newRow("variant 1") << int(kCodingByteNoLin);
    QTest::newRow("variant 7") << int(kCodingByteLin);
    QTest::newRow("variant 0") << int(kCodingByteZero);
}

void tst_ParkingBridge::rearIgnoresVariant() {
    QFETCH(int, byte6);
    reattach(m_ctrl, static_cast<uint8_t>(byte6));
    const QString frontBefore = str(front());
    DebugCapture capture;
    SignalRecorder bridge(CACLib::instance());
    std::vector<uint8_t> frame = rearFrame({2, 7, 4, 1, 3});
    frame.resize(10, 1); // bytes past 4 are not part of the rear record
    sim::notifyCoreRpc(kRearOpcode, frame);
    QCOMPARE(str(rear()), QString("sys=2 rl=7 rlm=4 rr=1 rrm=3"));
    QCOMPARE(str(front()), frontBefore);
    QCOMPARE(bridge.calls(), QStringList{"pdcRearInfoChanged"});
    // The rear path logs this marker in all three variants, including the two LIN ones. It traces
    // 20 bytes although ten were sent, and the last of them reads 0.
    QCOMPARE(capture.startingWith("### Rear No Lin").size(), 1);
    QCOMPARE(capture.startingWith("data[").size(), 20);
    QCOMPARE(capture.startingWith("data[").last(), QString("data[19] = 0"));
}

void tst_ParkingBridge::statusReadByVariant_data() {
    QTest::addColumn<int>("byte6");
    QTest::addColumn<QString>("front");
    QTest::newRow("variant 1 reads both sides")
        << int(kCodingByteNoLin) << "sys=1 fl=2 fr=1 flm=7 frm=3 coding=1";
    // The front keeps what the last notification left.
    QTest::newRow("variant 0 reads the rear only")
        << int(kCodingByteZero) << "sys=2 fl=7 fr=0 flm=4 frm=1 coding=0";
    QTest::newRow("variant 7 reads the rear only")
        << int(kCodingByteLin) << "sys=2 fl=7 fr=0 flm=4 frm=1 coding=7";
}

void tst_ParkingBridge::statusReadByVariant() {
    QFETCH(int, byte6);
    QFETCH(QString, front);
    // Starts in variant 0 so that the front frame is read as LIN and leaves {2, 7, 0, 4, 1}. The
    // rear is set to zeros, so the rear values expected below can only come from the status reply.
    reattach(m_ctrl, kCodingByteZero);
    sim::notifyCoreRpc(kFrontOpcode, kTwoLayoutFrame); // LIN: {2, 7, 0, 4, 1}
    sim::notifyCoreRpc(kRearOpcode, rearFrame({0, 0, 0, 0, 0}));
    sim::setReply(kCodingOpcode, codingReply(static_cast<uint8_t>(byte6)));
    sim::setReply(kStatusOpcode, statusReply());
    // This call also performs a status read of its own, so the recorder is created after it and
    // sees just the signals of getPDCInfo.
    m_ctrl->registerCallBack(); // reads the coding anew

    SignalRecorder bridge(CACLib::instance());
    QVERIFY(QMetaObject::invokeMethod(m_ctrl, "getPDCInfo"));
    // The fetched column named front hides the helper function, hence the :: in front of the call.
    QCOMPARE(str(::front()), front);
    QCOMPARE(str(rear()), QString("sys=3 rl=7 rlm=4 rr=2 rrm=3"));
    // Both signals are emitted even in the variants that leave the front record untouched.
    QCOMPARE(pdcSignals(bridge), (QStringList{"pdcFrontInfoChanged", "pdcRearInfoChanged"}));
}

void tst_ParkingBridge::statusTraceIsClamped_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("traced");
    QTest::newRow("40 traced as 18") << 40 << 18;
    QTest::newRow("255 traced as 18") << 255 << 18;
    QTest::newRow("18") << 18 << 18;
    QTest::newRow("5") << 5 << 5;
}

void tst_ParkingBridge::statusTraceIsClamped() {
    QFETCH(int, length);
    QFETCH(int, traced);
    // The last argument is the length the service reports, which may differ from the 18 bytes
    // supplied.
    sim::setReply(kStatusOpcode, statusReply(), 0, length);
    DebugCapture capture;
    SignalRecorder bridge(CACLib::instance());
    m_ctrl->getPDCInfo();
    const QStringList lines = capture.startingWith("m_getPDCInfoArray[");
    QCOMPARE(lines.size(), traced);
    QCOMPARE(lines.last(), QString("m_getPDCInfoArray[%1] = %2")
                               .arg(traced - 1)
                               .arg(int(statusReply()[size_t(traced - 1)])));
    QCOMPARE(capture.startingWith("### No Lin").size(), 1);
    // With a reported length of 5 the rear is still complete, although rlm, rr and rrm lie at
    // bytes 5 to 7. The length limits the trace, not the decoding.
    QCOMPARE(str(rear()), QString("sys=3 rl=7 rlm=4 rr=2 rrm=3"));
    QCOMPARE(pdcSignals(bridge), (QStringList{"pdcFrontInfoChanged", "pdcRearInfoChanged"}));
}

// A rejected read changes nothing, not even pdcCoding, although the coding
// read before it found another variant.
void tst_ParkingBridge::failedStatusReadIsSilent() {
    QCOMPARE(int(front().pdcCoding), 1);
    sim::notifyCoreRpc(kRearOpcode, rearFrame({1, 1, 1, 1, 1}));
    const QString frontBefore = str(front());
    const QString rearBefore = str(rear());

    sim::setReply(kCodingOpcode, codingReply(kCodingByteLin));
    sim::setReply(kStatusOpcode, statusReply(), -1);
    SignalRecorder bridge(CACLib::instance());
    SignalRecorder ctrl(m_ctrl);
    m_ctrl->registerCallBack();
    m_ctrl->getPDCInfo();

    QCOMPARE(pdcSignals(bridge), QStringList{});
    QCOMPARE(pdcSignals(ctrl), QStringList{});
    QCOMPARE(str(front()), frontBefore);
    QCOMPARE(str(rear()), rearBefore);
    // registerCallBack() makes the first two reads and getPDCInfo() the third, so a rejected
    // status read is not retried.
    QCOMPARE(sim::records("core_rpc_get_info").size(), size_t(3)); // coding, status, status
    QCOMPARE(fixture::errorLines(), QStringList{});
    // The variant itself did change: the next front frame is read with LIN.
    sim::notifyCoreRpc(kFrontOpcode, kTwoLayoutFrame);
    // pdcCoding still says 1 while the layout in use is already LIN, because only a successful
    // status read copies the variant into the record. The two can differ after a failure.
    QCOMPARE(str(front()), QString("sys=2 fl=7 fr=0 flm=4 frm=1 coding=1"));
}

void tst_ParkingBridge::missingCoreRpcHandle() {
    sim::setAttach(sim::Service::CoreRpc, false);
    SignalRecorder bridge(CACLib::instance());
    m_ctrl->registerCallBack();
    // Uses contains() because other lines may be logged during registration. After both logs are
    // cleared, the check for getPDCInfo can demand exactly one line.
    QVERIFY(fixture::errorLines().contains("CACLib::getCoreRPCCodingData(),m_rpc_info = 0\n"));
    sim::clearLog();
    sim::clearRecords();

    m_ctrl->getPDCInfo();
    QCOMPARE(fixture::errorLines(), QStringList{"CACLib::getPDCInfo(),m_rpc_info = 0\n"});
    QVERIFY(sim::records("core_rpc_get_info").empty());
    QCOMPARE(pdcSignals(bridge), QStringList{});
}

QTEST_MAIN(tst_ParkingBridge)
#include "tst_parking_bridge.moc"
