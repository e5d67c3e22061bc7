// Climate, seat and climate control unit (CCU) status as the screen gets it:
// replies taken into the properties, the CCU rules, failed reads, the reads
// behind notifications (also from a service thread), and the CCU switch.

#include <QMetaProperty>
#include <QThread>
#include <QtTest>

#include <cstring>
#include <thread>

#include "climate_support.h"

using namespace climatetest;

// Runs the controller against a simulated core RPC service and checks what reaches its properties,
// the bridge copy, the signals, the request records and the traces. A case loads canned replies,
// then triggers a read by a direct call or a notification, and compares the outcome. The cases
// share one controller, so values left by one row are still there in the next; rows that depend on
// an earlier value therefore set it first through setUnitOn, deliverStatus or a first seat reply.
// Those set-up steps then drop their own traffic, so that the counts and signal lists cover only
// the step under test.
Q_DECLARE_METATYPE(std::vector<uint8_t>)
Q_DECLARE_METATYPE(std::vector<int>)

class tst_ClimateStatus : public climatetest::ClimateTest {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void unitOffUntilReported(); // first: the CCU state is still the initial one
    void replyIntoProperties_data();
    void replyIntoProperties();
    void readRequestAndTraces();
    void failedRead_data();
    void failedRead();
    void ccuNotification_data();
    void ccuNotification();
    void ccuRead_data();
    void ccuRead();
    void seatRead_data();
    void seatRead();
    void failedSeatRead();
    void notificationFromServiceThread_data();
    void notificationFromServiceThread();
    void ccuSwitch_data();
    void ccuSwitch();

private:
    // Leaves ccuOffStatus as it was, since the read that would refresh it gets no reply. A case
    // has to make a successful climate read afterwards to see the effect.
    void setUnitOn(bool on);
    // Hides the base class function of the same name, so that a delivered status leaves no reads
    // or signals for the case to count.
    void deliverStatus(const std::vector<uint8_t>& reply);
};

void tst_ClimateStatus::initTestCase() {
    startUp();
    QVERIFY(m_ctrl != nullptr);
    QVERIFY2(m_timers.complete(), "the parentless timers were not found");
}

// Qt Test calls this before each data row as well, not just once per test function.
void tst_ClimateStatus::init() {
    reattach();
}

// The CCU state comes with notification 1953; its own read goes unanswered here.
void tst_ClimateStatus::setUnitOn(bool on) {
    // The order matters: the notification sets off a climate read, settle() lets it happen, and
    // only then is the traffic dropped. Dropped earlier, that read would be counted as the case's
    // own.
    sim::notifyCoreRpc(sim::codes::kUnitChanged, {uint8_t(on ? 1 : 0)});
    fixture::settle();
    forgetTraffic();
}

void tst_ClimateStatus::deliverStatus(const std::vector<uint8_t>& reply) {
    ClimateTest::deliverStatus(reply);
    forgetTraffic();
}

// The reply says 0 in byte 12, yet ccuOffStatus stays 1 in both the controller and the bridge,
// because no notification has reported the unit as on. The AC status going to 1 shows that the
// reply was not simply refused.
void tst_ClimateStatus::unitOffUntilReported() {
    QCOMPARE(m_ctrl->getCcuOffStatus(), 1);
    std::vector<uint8_t> reply = baselineStatus();
    reply[12] = 0;
    sim::setReply(sim::codes::kClimateStatus, reply);
    m_ctrl->getACInfo();
    QCOMPARE(m_ctrl->getACStatus(), 1); // the read itself was taken
    QCOMPARE(m_ctrl->getCcuOffStatus(), 1);
    QCOMPARE(CACLib::instance()->getAcInfoChanged().ccuOffStatus, 1);
}

// Each row changes one byte of the baseline reply. Where the byte is taken, the expected value
// differs from the baseline; where it is ignored, the expected value is the baseline one.
void tst_ClimateStatus::replyIntoProperties_data() {
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<int>("expected");

    // Against the baseline 1, 1, 5, 1, 5, 1, 1, 1, 1, 40, 41, 1, 0, 1, 1, 6, 2, 1.
    QTest::newRow("0 ac") << 0 << 0 << QByteArray("iACStatus") << 0;
    // The flag accepts 0 and 1. A 2 is not treated as "nonzero means on" but leaves the old value,
    // here 1.
    QTest::newRow("0 ac 2 ignored") << 0 << 2 << QByteArray("iACStatus") << 1;
    QTest::newRow("1 auto") << 1 << 0 << QByteArray("iAutoStatus") << 0;
    QTest::newRow("2 blower 7") << 2 << 7 << QByteArray("iBlowerStatus") << 7;
    // 7 is the highest blower level taken; 8 leaves the baseline 5.
    QTest::newRow("2 blower 8 ignored") << 2 << 8 << QByteArray("iBlowerStatus") << 5;
    QTest::newRow("3 dual zone") << 3 << 0 << QByteArray("iDUALStatus") << 0;
    QTest::newRow("4 air mode 4") << 4 << 4 << QByteArray("iAirModeStatus") << 4;
    QTest::newRow("4 air mode 8 ignored") << 4 << 8 << QByteArray("iAirModeStatus") << 5;
    QTest::newRow("5 front defrost") << 5 << 0 << QByteArray("iFrontDefrostStatus") << 0;
    QTest::newRow("6 rear ac") << 6 << 0 << QByteArray("iRearACStatus") << 0;
    QTest::newRow("7 rear defrost") << 7 << 0 << QByteArray("iRearDefrostStatus") << 0;
    QTest::newRow("8 recirculation") << 8 << 0 << QByteArray("iRecirculationStatus") << 0;
    // The temperature range is 32 to 64 with both ends included, so the rows sit on each end and
    // one step outside it. The baseline has 40 for the driver and 41 for the passenger, so
    // mixed-up sides would show.
    QTest::newRow("9 driver temp 32") << 9 << 32 << QByteArray("iDriverTempStatus") << 32;
    QTest::newRow("9 driver temp 64") << 9 << 64 << QByteArray("iDriverTempStatus") << 64;
    QTest::newRow("9 driver temp 31 ignored") << 9 << 31 << QByteArray("iDriverTempStatus") << 40;
    QTest::newRow("9 driver temp 65 ignored") << 9 << 65 << QByteArray("iDriverTempStatus") << 40;
    QTest::newRow("10 passenger temp 64") << 10 << 64 << QByteArray("iPassengerTempStatus") << 64;
    QTest::newRow("10 passenger temp 31 ignored")
        << 10 << 31 << QByteArray("iPassengerTempStatus") << 41;
    QTest::newRow("11 max") << 11 << 0 << QByteArray("iMaxStatus") << 0;
    QTest::newRow("12 ccu off 1") << 12 << 1 << QByteArray("iCcuOffStatus") << 1;
    // Byte 12 is not a plain flag: 3 is stored as 1, while 2 leaves the baseline 0.
    QTest::newRow("12 ccu off 3 as 1") << 12 << 3 << QByteArray("iCcuOffStatus") << 1;
    QTest::newRow("12 ccu off 2 ignored") << 12 << 2 << QByteArray("iCcuOffStatus") << 0;
    QTest::newRow("13 ionizer") << 13 << 0 << QByteArray("iIonizerStatus") << 0;
    QTest::newRow("14 auto passenger") << 14 << 0 << QByteArray("iAutoStatusPassenger") << 0;
    QTest::newRow("15 blower passenger 7") << 15 << 7 << QByteArray("iBlowerStatusPassenger") << 7;
    QTest::newRow("16 air mode passenger 3")
        << 16 << 3 << QByteArray("iAirModeStatusPassenger") << 3;
    // The passenger air mode has a lower limit than the driver's: 4 is taken in byte 4 but ignored
    // in byte 16, which keeps the baseline 2.
    QTest::newRow("16 air mode passenger 4 ignored")
        << 16 << 4 << QByteArray("iAirModeStatusPassenger") << 2;
    QTest::newRow("17 sync") << 17 << 0 << QByteArray("iSyncStatus") << 0;
}

void tst_ClimateStatus::replyIntoProperties() {
    QFETCH(int, byte);
    QFETCH(int, value);
    QFETCH(QByteArray, property);
    QFETCH(int, expected);

    // The unit must be on, because while it is off ccuOffStatus is forced to 1 and the byte 12 row
    // that expects 0 could not pass.
    setUnitOn(true);
    // Gives the ignored rows a known value to keep. Without it the property could still hold what
    // the previous row left.
    deliverStatus(baselineStatus());

    std::vector<uint8_t> reply = baselineStatus();
    reply[byte] = static_cast<uint8_t>(value);
    sim::setReply(sim::codes::kClimateStatus, reply);
    // The read completes inside the call, so the property can be checked at once, with no wait for
    // the event loop.
    m_ctrl->getACInfo();

    QCOMPARE(m_ctrl->property(property).toInt(), expected);
    // An ignored byte does not stop the rest of the reply or the signal.
    QCOMPARE(climateSignals(*m_rec), QStringList{"acInfoStatusChanged"});
}

void tst_ClimateStatus::readRequestAndTraces() {
    setUnitOn(true);
    sim::setReply(sim::codes::kClimateStatus, baselineStatus());
    m_ctrl->getACInfo();

    const std::vector<sim::Record> r = reads(sim::codes::kClimateStatus);
    QCOMPARE(r.size(), size_t(1));
    QCOMPARE(r[0].bytes, std::vector<uint8_t>(32, 0)); // parameter block
    QCOMPARE(r[0].value, 0);                           // channel
    // The first line shows the raw byte 12, the second the value after the CCU rule. With the unit
    // on and a baseline byte of 0, both are 0.
    QCOMPARE(traces({"getACInfo"}, 4), (QStringList{"getACInfo m_acGetDataArray[12] = 0 \n",
                                                    "getACInfo acGetInfo.ccuOffStatus = 0 \n"}));
}

void tst_ClimateStatus::failedRead_data() {
    QTest::addColumn<bool>("answered");

    // Covers both ways to fail: a reply that carries data but a nonzero result, and no reply at
    // all.
    QTest::newRow("nonzero result") << true;
    QTest::newRow("no answer") << false;
}

// A failed read leaves the last good status on screen and says nothing.
void tst_ClimateStatus::failedRead() {
    QFETCH(bool, answered);

    setUnitOn(true);
    deliverStatus(baselineStatus());
    const ac_setInfo_t bridgeBefore = CACLib::instance()->getAcInfoChanged();
    // Copies the struct behind the pointer. Keeping the pointer alone would compare the struct
    // with itself later on.
    const ac_setInfo_t commandBefore = *m_ctrl->getACInfoForVr();

    // The refused reply is filled with values that would show if they were taken: AC would go from
    // 1 to 0 and the driver temperature from 40 to 50, which is inside the accepted range. The
    // final 1 is the result that makes the read fail.
    if (answered)
        sim::setReply(sim::codes::kClimateStatus,
                      statusReply({0, 0, 0, 0, 0, 0, 0, 0, 0, 50, 50, 0, 1}), 1);
    m_ctrl->getACInfo();

    QCOMPARE(reads(sim::codes::kClimateStatus).size(), size_t(1));
    QVERIFY(climateSignals(*m_rec).isEmpty());
    const ac_setInfo_t bridgeAfter = CACLib::instance()->getAcInfoChanged();
    // Comparing the whole struct also catches a change in a field that has no check of its own
    // here.
    QVERIFY(std::memcmp(&bridgeBefore, &bridgeAfter, sizeof bridgeAfter) == 0);
    QVERIFY(std::memcmp(&commandBefore, m_ctrl->getACInfoForVr(), sizeof commandBefore) == 0);
    QCOMPARE(m_ctrl->getACStatus(), 1);
    QCOMPARE(m_ctrl->getDriverTempStatus(), 40);
    QVERIFY(climateErrors().isEmpty());
    // The buffer trace comes before the result is looked at; nothing after it.
    const QStringList lines = traces({"getACInfo"});
    QCOMPARE(lines.size(), 1);
    // Only the start of the line is compared, as a failed read gives no agreed value for the byte.
    QVERIFY2(lines[0].startsWith("getACInfo m_acGetDataArray[12] = "), qPrintable(lines[0]));
}

void tst_ClimateStatus::ccuNotification_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("ccuOff");

    QTest::newRow("0: off, forced to 1") << 0 << 1;
    QTest::newRow("1: on, byte 12 taken") << 1 << 0;
    QTest::newRow("255: on, byte 12 taken") << 255 << 0;
}

void tst_ClimateStatus::ccuNotification() {
    QFETCH(int, state);
    QFETCH(int, ccuOff);

    // Without the opposite state first, a notification that was ignored could go unnoticed. State
    // 0 starts from on, 1 and 255 from off.
    setUnitOn(state == 0); // start from the other state
    sim::setReply(sim::codes::kClimateStatus, baselineStatus());
    sim::notifyCoreRpc(sim::codes::kUnitChanged, {uint8_t(state)});
    fixture::settle();

    QCOMPARE(reads(sim::codes::kClimateStatus).size(), size_t(1));
    // The baseline byte 12 is 0 in each row, so a 1 can only come from the unit being off.
    QCOMPARE(m_ctrl->getCcuOffStatus(), ccuOff);
    QCOMPARE(climateSignals(*m_rec), QStringList{"acInfoStatusChanged"});
}

void tst_ClimateStatus::ccuRead_data() {
    QTest::addColumn<bool>("onBefore");
    QTest::addColumn<int>("reply"); // -1: the read fails
    QTest::addColumn<QStringList>("trail");
    QTest::addColumn<int>("ccuOff");

    const QStringList both{fixture::readCall(sim::codes::kUnitState),
                           fixture::readCall(sim::codes::kClimateStatus)};
    // When the unit read fails, no climate read follows it.
    const QStringList ccuOnly{fixture::readCall(sim::codes::kUnitState)};
    QTest::newRow("0 turns the unit off") << true << 0 << both << 1;
    QTest::newRow("1 turns the unit on") << false << 1 << both << 0;
    QTest::newRow("7 turns the unit on") << false << 7 << both << 0;
    QTest::newRow("failed read keeps on") << true << -1 << ccuOnly << 0;
    QTest::newRow("failed read keeps off") << false << -1 << ccuOnly << 1;
}

// getCCUState reads the unit, then the climate status, so that ccuOffStatus
// follows at once.
void tst_ClimateStatus::ccuRead() {
    QFETCH(bool, onBefore);
    QFETCH(int, reply);
    QFETCH(QStringList, trail);
    QFETCH(int, ccuOff);

    setUnitOn(onBefore);
    if (reply >= 0)
        sim::setReply(sim::codes::kUnitState, {uint8_t(reply)});
    else
        sim::setReply(sim::codes::kUnitState, {1}, -1);
    sim::setReply(sim::codes::kClimateStatus, baselineStatus());

    // Calls by name through the meta-object, so the method must stay invokable under this name.
    // The controller lives on this thread, so the call runs before the next line.
    QVERIFY(QMetaObject::invokeMethod(m_ctrl, "getCCUState"));

    QStringList got;
    // Keeps reads whose opcode begins with 18 or 19. An extra read among those would still break
    // the comparison, while reads with other opcodes are left out.
    for (const QString& call : fixture::callTrail())
        if (call.startsWith("core_rpc_get_info:19") || call.startsWith("core_rpc_get_info:18"))
            got << call;
    QCOMPARE(got, trail);
    QCOMPARE(reads(sim::codes::kUnitState).at(0).bytes.size(), size_t(1));
    // Whatever the unit's state, a later read shows it.
    m_ctrl->getACInfo();
    QCOMPARE(m_ctrl->getCcuOffStatus(), ccuOff);
}

void tst_ClimateStatus::seatRead_data() {
    // The reply is not in the order of the levels: bytes 1 and 3 fill the passenger's heat and
    // vent, bytes 2 and 4 the driver's. In the first row 9, 1, 2, 3, 2 thus gives 2, 2 for the
    // driver and 1, 3 for the passenger.
    QTest::addColumn<std::vector<uint8_t>>("reply");
    QTest::addColumn<std::vector<int>>("levels"); // driver heat, driver vent, passenger heat,
                                                  // passenger vent

    QTest::newRow("byte 0 not read")
        << std::vector<uint8_t>{9, 1, 2, 3, 2} << std::vector<int>{2, 2, 1, 3};
    QTest::newRow("4 keeps the levels")
        << std::vector<uint8_t>{0, 4, 4, 4, 4} << std::vector<int>{1, 1, 1, 1};
    QTest::newRow("3 and 0 taken")
        << std::vector<uint8_t>{0, 0, 3, 0, 3} << std::vector<int>{3, 3, 0, 0};
}

void tst_ClimateStatus::seatRead() {
    QFETCH(std::vector<uint8_t>, reply);
    QFETCH(std::vector<int>, levels);

    // A first round sets all four levels to 1, which is what the row with 4s must keep.
    sim::setReply(sim::codes::kSeatStatus, {0, 1, 1, 1, 1});
    sim::notifyCoreRpc(sim::codes::kSeatChanged, {});
    fixture::settle();
    sim::clearLog();
    m_rec->clear();

    sim::setReply(sim::codes::kSeatStatus, reply);
    sim::notifyCoreRpc(sim::codes::kSeatChanged, {});
    fixture::settle();

    const std::vector<int> got = {m_ctrl->getDriverHeatStatus(), m_ctrl->getDriverVentStatus(),
                                  m_ctrl->getPassengerHeatStatus(),
                                  m_ctrl->getPassengerVentStatus()};
    QCOMPARE(got, levels);
    // The struct used for voice commands has to follow the same read as the properties.
    const acseat_setInfo_t* cmd = m_ctrl->getSeatInfoForVR();
    QCOMPARE(cmd->driverHeatStatus, levels[0]);
    QCOMPARE(cmd->driverVentStatus, levels[1]);
    QCOMPARE(cmd->passengerHeatStatus, levels[2]);
    QCOMPARE(cmd->passengerVentStatus, levels[3]);
    // Takes the last record, since the first round made a seat read too.
    QCOMPARE(reads(sim::codes::kSeatStatus).back().bytes, std::vector<uint8_t>(32, 0));
    QCOMPARE(climateSignals(*m_rec), QStringList{"acSeatInfoStatusChanged"});
    QCOMPARE(traces({"getACSeatInfo", "acSeatInfoChangedEvent"}), QStringList());
}

void tst_ClimateStatus::failedSeatRead() {
    sim::setReply(sim::codes::kSeatStatus, {0, 1, 1, 1, 1});
    m_ctrl->getACSeatInfo();
    m_rec->clear();

    // Nonzero result with valid levels of 2, so only the result can be the reason why the levels
    // stay 1.
    sim::setReply(sim::codes::kSeatStatus, {0, 2, 2, 2, 2}, 5);
    m_ctrl->getACSeatInfo();

    // Both reads count, as the records are not dropped between them; this shows that the second
    // one was really made.
    QCOMPARE(reads(sim::codes::kSeatStatus).size(), size_t(2));
    QCOMPARE(m_ctrl->getDriverHeatStatus(), 1);
    QCOMPARE(CACLib::instance()->getAcSeatInfoChanged().passengerVentStatus, 1);
    QVERIFY(climateSignals(*m_rec).isEmpty());
    QVERIFY(climateErrors().isEmpty());
}

void tst_ClimateStatus::notificationFromServiceThread_data() {
    QTest::addColumn<int>("opcode");
    QTest::addColumn<int>("readOpcode");
    QTest::addColumn<QString>("signal");

    QTest::newRow("1884 climate") << int(sim::codes::kClimateChanged)
                                  << int(sim::codes::kClimateStatus) << "acInfoStatusChanged";
    // A unit notification leads to a read of the climate status, not of the unit state.
    QTest::newRow("1953 unit state") << int(sim::codes::kUnitChanged)
                                     << int(sim::codes::kClimateStatus) << "acInfoStatusChanged";
    QTest::newRow("1841 seat") << int(sim::codes::kSeatChanged) << int(sim::codes::kSeatStatus)
                               << "acSeatInfoStatusChanged";
}

// The service may call back on a thread of its own; the read and the update
// still happen on the thread that owns the bridge and the controller.
void tst_ClimateStatus::notificationFromServiceThread() {
    QFETCH(int, opcode);
    QFETCH(int, readOpcode);
    QFETCH(QString, signal);

    // Both replies are loaded because the row decides which of the two gets read.
    sim::setReply(sim::codes::kClimateStatus, baselineStatus());
    sim::setReply(sim::codes::kSeatStatus, {0, 1, 2, 3, 1});
    sim::notifyCoreRpc(uint16_t(opcode), {1}, sim::Delivery::WorkerThread);
    fixture::settle();
    // The work crosses threads, so these checks keep the event loop running until the value fits
    // or the time runs out.
    QTRY_COMPARE(int(reads(unsigned(readOpcode)).size()), 1);
    QTRY_COMPARE(climateSignals(*m_rec), QStringList{signal});

    QVERIFY(reads(unsigned(readOpcode))[0].thread == std::this_thread::get_id());
    QVERIFY(reads(unsigned(readOpcode))[0].thread != sim::workerThreadId(0));
    for (const SignalRecorder::Entry& e : m_rec->entries())
        if (e.name == signal)
            QCOMPARE(e.thread, QThread::currentThread());
}

// The state is an int but goes out as one byte, so its low eight bits are sent: 257 is 0x101 and
// becomes 1, and -1 becomes 255.
void tst_ClimateStatus::ccuSwitch_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("sent");
    QTest::addColumn<int>("result");

    QTest::newRow("0") << 0 << 0 << 0;
    QTest::newRow("1") << 1 << 1 << 0;
    QTest::newRow("257 sent as 1") << 257 << 1 << 0;
    QTest::newRow("-1 sent as 255") << -1 << 255 << 0;
    QTest::newRow("rejected send only traced") << 1 << 1 << -3;
}

void tst_ClimateStatus::ccuSwitch() {
    QFETCH(int, state);
    QFETCH(int, sent);
    QFETCH(int, result);

    sim::setCommandResult(result);
    QVERIFY(QMetaObject::invokeMethod(m_ctrl, "setCCUControlSwitch", Q_ARG(int, state)));

    QCOMPARE(commands(sim::codes::kUnitSwitch).size(), size_t(1));
    QCOMPARE(commands(sim::codes::kUnitSwitch)[0].bytes, std::vector<uint8_t>{uint8_t(sent)});
    // The trace shows the state as passed in, for example 257, and not the byte that was sent.
    // With 2 only the request line comes back; with 8 the result line follows it.
    QCOMPARE(traces({"setCCUControlSwitch"}, 2),
             QStringList{QString("setCCUControlSwitch ccuState = %1 \n").arg(state)});
    QCOMPARE(traces({"setCCUControlSwitch"}, 8),
             (QStringList{QString("setCCUControlSwitch ccuState = %1 \n").arg(state),
                          QString("setCCUControlSwitch ret = %1 \n").arg(result)}));
    // The new state comes back by notification, not by a read.
    QVERIFY(reads(sim::codes::kClimateStatus).empty() && reads(sim::codes::kUnitState).empty());
    // Sending the switch must not start the read-back timer either.
    QVERIFY(!m_timers.readBack->isActive());
    QVERIFY(climateErrors().isEmpty());
}

// Creates the application object that queued calls and timers depend on. The .moc include below it
// is needed because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(tst_ClimateStatus)
#include "tst_climate_status.moc"
