// Climate and seat commands as the vehicle sees them: property writes and the
// VR client's entry points, the frames on the wire, the read-back timer, and
// every operation without a core RPC client.

#include <QElapsedTimer>
#include <QMetaProperty>
#include <QScopeGuard>
#include <QtTest>

#include <cstring>

#include "climate_support.h"
#include "logic/climate_codec.h"

using namespace climatetest;

// Drives the controller through properties, slots and VR calls and checks what reaches the
// simulated RPC layer. A climate write fills a command record, sends one frame and starts the
// read-back timer, while the status the getters return moves only once a reply has been read. Seat
// writes send all four levels together and start no timer. The controller, the signal recorder and
// the timers outlive a single test, so init reattaches before each row, and tests that count
// traffic after a setup step clear the records first.
Q_DECLARE_METATYPE(std::vector<uint8_t>)

class tst_ClimateCommands : public climatetest::ClimateTest {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void propertyWrite_data();
    void propertyWrite();
    void commandTraces();
    void failedSendStillReadsBack();
    void readBackAfterBurst();
    void commandFromReadBackHandler_data();
    void commandFromReadBackHandler();
    void acInfoForVR_data();
    void acInfoForVR();
    void seatSetter_data();
    void seatSetter();
    void seatCommandCarriesEarlierLevel();
    void seatForVR_data();
    void seatForVR();
    void withoutCoreRpc_data();
    void withoutCoreRpc();

private:
    void deliverSeatStatus(const std::vector<uint8_t>& reply);
    int readProperty(const char* name);
};

// Runs once before everything else, and a failure here keeps the other tests from running. They
// can therefore use m_ctrl and the read-back timer without checking them again.
void tst_ClimateCommands::initTestCase() {
    startUp();
    QVERIFY(m_ctrl != nullptr);
    QVERIFY2(m_timers.complete(), "the parentless timers were not found");
}

// Runs before every test function and every data row. seatSetter and withoutCoreRpc expect an idle
// read-back timer, so one left over from an earlier row would make them fail.
void tst_ClimateCommands::init() {
    reattach(/*endReadBack=*/true);
}

// Sets a reply, lets the controller read it, then removes it so that a later seat read does not
// find it. Callers use the levels straight after this returns, so the read has to complete inside
// getACSeatInfo. The bytes are: one unused, passenger heat, driver vent, passenger vent, driver
// heat.
void tst_ClimateCommands::deliverSeatStatus(const std::vector<uint8_t>& reply) {
    sim::setReply(sim::codes::kSeatStatus, reply);
    m_ctrl->getACSeatInfo();
    sim::clearReply(sim::codes::kSeatStatus);
}

// Reads through the property system, so the property declaration is exercised along with the
// getter. An unknown name would give an invalid QVariant and therefore 0, not an error.
int tst_ClimateCommands::readProperty(const char* name) {
    return m_ctrl->property(name).toInt();
}

void tst_ClimateCommands::propertyWrite_data() {
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("byte"); // -1: the frame carries fill values only
    QTest::addColumn<int>("sent");

    // Values differ from the status delivered first, so "unchanged" shows.
    QTest::newRow("iACStatus") << QByteArray("iACStatus") << 0 << 0 << 0 << 0;
    QTest::newRow("iAutoStatus") << QByteArray("iAutoStatus") << 0 << 1 << 1 << 0;
    QTest::newRow("iBlowerStatus") << QByteArray("iBlowerStatus") << 3 << 2 << 2 << 3;
    // The write still sends a command and arms the timer; the item just leaves no trace in the
    // frame.
    QTest::newRow("iDUALStatus has no byte") << QByteArray("iDUALStatus") << 0 << 3 << -1 << 0;
    QTest::newRow("iAirModeStatus") << QByteArray("iAirModeStatus") << 4 << 4 << 4 << 4;
    QTest::newRow("iFrontDefrostStatus") << QByteArray("iFrontDefrostStatus") << 0 << 5 << 5 << 0;
    QTest::newRow("iRearACStatus") << QByteArray("iRearACStatus") << 0 << 6 << 6 << 0;
    QTest::newRow("iRearDefrostStatus") << QByteArray("iRearDefrostStatus") << 0 << 7 << 7 << 0;
    QTest::newRow("iRecirculationStatus") << QByteArray("iRecirculationStatus") << 0 << 8 << 8 << 0;
    QTest::newRow("iDriverTempStatus") << QByteArray("iDriverTempStatus") << 50 << 9 << 9 << 50;
    QTest::newRow("iPassengerTempStatus")
        << QByteArray("iPassengerTempStatus") << 50 << 10 << 10 << 50;
    QTest::newRow("iMaxStatus") << QByteArray("iMaxStatus") << 0 << 11 << 11 << 0;
    QTest::newRow("iCcuOffStatus") << QByteArray("iCcuOffStatus") << 0 << 12 << 12 << 0;
    QTest::newRow("iIonizerStatus") << QByteArray("iIonizerStatus") << 0 << 13 << 13 << 0;
    QTest::newRow("iAutoStatusPassenger")
        << QByteArray("iAutoStatusPassenger") << 0 << 14 << 14 << 0;
    QTest::newRow("iBlowerStatusPassenger")
        << QByteArray("iBlowerStatusPassenger") << 5 << 15 << 15 << 5;
    QTest::newRow("iAirModeStatusPassenger")
        << QByteArray("iAirModeStatusPassenger") << 1 << 16 << 16 << 1;
    QTest::newRow("iSyncStatus in byte 3") << QByteArray("iSyncStatus") << 0 << 17 << 3 << 0;
    // Only the wire value is cut to 8 bits, 300 - 256 = 44. The command record keeps the full 300,
    // which propertyWrite checks separately.
    QTest::newRow("driver temp 300 sent as 44")
        << QByteArray("iDriverTempStatus") << 300 << 9 << 9 << 44;
    QTest::newRow("driver temp 64 sent as 64")
        << QByteArray("iDriverTempStatus") << 64 << 9 << 9 << 64;
    QTest::newRow("blower -1 sent as 255") << QByteArray("iBlowerStatus") << -1 << 2 << 2 << 255;
}

// A write sends the command and changes nothing the screen reads.
void tst_ClimateCommands::propertyWrite() {
    QFETCH(QByteArray, property);
    QFETCH(int, value);
    QFETCH(int, item);
    QFETCH(int, byte);
    QFETCH(int, sent);

    // The order matters: the status is delivered first, then records and signals are cleared, so
    // whatever is counted below comes from the write alone.
    deliverStatus(baselineStatus());
    sim::clearRecords();
    m_rec->clear();
    const int before = readProperty(property);

    // setProperty returns false for a name that is not a declared property, so a misspelt row
    // fails here.
    QVERIFY(m_ctrl->setProperty(property, value));

    QCOMPARE(readProperty(property), before);
    QVERIFY2(climateSignals(*m_rec).isEmpty(), qPrintable(climateSignals(*m_rec).join(' ')));
    const std::vector<sim::Record> sentFrames = commands(sim::codes::kClimateCommand);
    QCOMPARE(sentFrames.size(), size_t(1));
    std::vector<uint8_t> expected = fillFrame();
    if (byte >= 0)
        expected[byte] = static_cast<uint8_t>(sent);
    QVERIFY2(sentFrames[0].bytes == expected, qPrintable(bytesText(sentFrames[0].bytes)));
    QCOMPARE(sentFrames[0].value, 0); // channel
    // The record behind this pointer is the one for commands, not the reported status. It already
    // holds the new value while the property still returns the old one.
    QCOMPARE(climate::field(*m_ctrl->getACInfoForVr(), item), value);
    QVERIFY(m_timers.readBack->isActive());
    // The write only arms the timer; the status read must not happen within the call.
    QVERIFY(reads(sim::codes::kClimateStatus).empty());
}

void tst_ClimateCommands::commandTraces() {
    m_ctrl->setBlowerStatus(3);

    // The trace text is compared exactly: an opening line, one line for each of the 25 bytes, and
    // a closing line with a space before the newline. The numbers are taken from the frame sent,
    // so trace and wire have to agree.
    QStringList expected{"setACInfo\n"};
    const std::vector<uint8_t> frame = commands(sim::codes::kClimateCommand).at(0).bytes;
    for (int i = 0; i < 25; ++i)
        expected << QString("setACInfo m_acSetDataArray[%1] = %2\n").arg(i).arg(frame[i]);
    expected << "setACInfo \n";
    QCOMPARE(traces({"setACInfo"}, 4), expected);
    QCOMPARE(int(frame[2]), 3);
}

// The result of a send is not looked at: the read-back shows what happened.
void tst_ClimateCommands::failedSendStillReadsBack() {
    // The simulated layer records the frame even when it reports failure, so the command can still
    // be counted below.
    sim::setCommandResult(-1);
    m_ctrl->setACStatus(1);
    QCOMPARE(commands(sim::codes::kClimateCommand).size(), size_t(1));
    QVERIFY(m_timers.readBack->isActive());
    QVERIFY(climateErrors().isEmpty());
}

// Three commands 200 ms apart: one read, 500 ms after the third.
void tst_ClimateCommands::readBackAfterBurst() {
    // AC is reported as 0 here and as 1 by the reply set further down, so the read-back makes a
    // visible change.
    deliverStatus(statusReply({0}));
    sim::clearRecords();
    m_rec->clear();

    QElapsedTimer clock;
    qint64 readAt = -1;
    const QMetaObject::Connection c = connect(CACLib::instance(), &CACLib::acInfoChanged, this,
                                              [&] { readAt = clock.elapsed(); });
    // The lambda captures locals by reference. The guard is declared after them and so is
    // destroyed first, which cuts the connection before they go away, even when a failed check
    // returns early.
    const auto disconnectAtEnd = qScopeGuard([c] { QObject::disconnect(c); });
    sim::setReply(sim::codes::kClimateStatus, statusReply({1}));

    m_ctrl->setACStatus(1);
    QTest::qWait(200);
    m_ctrl->setACStatus(1);
    QTest::qWait(200);
    m_ctrl->setACStatus(1);
    clock.start();

    QVERIFY(m_timers.readBack->isActive());
    // Restarted by the third command, not left running since the first.
    QVERIFY2(m_timers.readBack->remainingTime() > 400,
             qPrintable(QString::number(m_timers.readBack->remainingTime())));
    // Three writes of 1 have not touched the reported status, which is still the 0 delivered at
    // the start.
    QCOMPARE(m_ctrl->getACStatus(), 0);

    // The macro keeps the event loop running while it waits; without that the timer could not
    // fire.
    QTRY_VERIFY_WITH_TIMEOUT(readAt >= 0, 2000);
    // Coarse timers may fire up to 5 % early, and the clock starts just after
    // the timer; a timer left running since the first command would fire ~100 ms
    // after the third.
    QVERIFY2(readAt >= 450, qPrintable(QString::number(readAt)));
    QCOMPARE(reads(sim::codes::kClimateStatus).size(), size_t(1));
    QCOMPARE(commands(sim::codes::kClimateCommand).size(), size_t(3));
    QVERIFY(!m_timers.readBack->isActive());
    QCOMPARE(m_ctrl->getACStatus(), 1);
    QCOMPARE(climateSignals(*m_rec), QStringList{"acInfoStatusChanged"});
}

void tst_ClimateCommands::commandFromReadBackHandler_data() {
    QTest::addColumn<bool>("byTimer");
    QTest::newRow("timer expiry") << true;
    QTest::newRow("acAdjustMentTimerstop") << false;
}

// A command sent by a receiver of the read-back's own signals gets a read-back
// of its own, 500 ms later.
void tst_ClimateCommands::commandFromReadBackHandler() {
    QFETCH(bool, byTimer);
    // The first reply reports AC on, auto off and blower level 3.
    sim::setReply(sim::codes::kClimateStatus, statusReply({1, 0, 3}));
    int statusSignals = 0;
    const QMetaObject::Connection c = connect(m_ctrl, &CACCtrl::acInfoStatusChanged, this, [&] {
        // Only the first signal sends a command. Otherwise each read-back could trigger a command
        // that arms the next one, without end.
        if (++statusSignals == 1)
            m_ctrl->setBlowerStatus(4);
    });
    const auto disconnectAtEnd = qScopeGuard([c] { QObject::disconnect(c); });

    m_ctrl->setACStatus(1);
    QVERIFY(m_timers.readBack->isActive());
    // The timer row has to wait in the event loop. acAdjustMentTimerstop reads the status within
    // the call, so the count can be checked immediately afterwards.
    if (byTimer)
        QTRY_COMPARE_WITH_TIMEOUT(reads(sim::codes::kClimateStatus).size(), size_t(1), 2000);
    else
        m_ctrl->acAdjustMentTimerstop();
    QCOMPARE(reads(sim::codes::kClimateStatus).size(), size_t(1));
    QCOMPARE(commands(sim::codes::kClimateCommand).size(), size_t(2));
    // The handler arms the timer while the first read-back is still being processed. The old timer
    // must be stopped before the signals go out, since a stop after them would cancel the new one.
    QVERIFY2(m_timers.readBack->isActive(), "the handler's command lost its read-back");

    // Blower level 4 instead of 3 tells the second read apart from the first, and the final getter
    // check relies on it.
    sim::setReply(sim::codes::kClimateStatus, statusReply({1, 0, 4}));
    QTRY_COMPARE_WITH_TIMEOUT(reads(sim::codes::kClimateStatus).size(), size_t(2), 2000);
    QVERIFY(!m_timers.readBack->isActive());
    QCOMPARE(statusSignals, 2);
    QCOMPARE(m_ctrl->getBlowerStatus(), 4);
    QCOMPARE(commands(sim::codes::kClimateCommand).size(), size_t(2));
}

void tst_ClimateCommands::acInfoForVR_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("byte");

    QTest::newRow("item 0") << 0 << 0;
    QTest::newRow("item 9") << 9 << 9;
    QTest::newRow("item 17 in byte 3") << 17 << 3;
    QTest::newRow("item 3 has no byte") << 3 << -1;
    // An item outside 0 to 17 is not dropped: a frame of fill values goes out and the read-back is
    // armed as usual.
    QTest::newRow("item 18") << 18 << -1;
    QTest::newRow("item -1") << -1 << -1;
    QTest::newRow("item 1000") << 1000 << -1;
}

// The VR client's record and item go out unchanged; the controller's own
// command record and item stay as they were.
void tst_ClimateCommands::acInfoForVR() {
    QFETCH(int, item);
    QFETCH(int, byte);

    m_ctrl->setBlowerStatus(6);      // command record and item of the controller
    m_ctrl->acAdjustMentTimerstop(); // ends its read-back (unanswered)
    // This has to be a copy. getACInfoForVr returns a pointer to the controller's own record, and
    // comparing that with itself later would prove nothing.
    const ac_setInfo_t own = *m_ctrl->getACInfoForVr();
    sim::clearRecords();

    ac_setInfo_t vr;
    // With 77 in the other fields and 9 in the chosen one, a byte taken from the wrong field
    // cannot pass unnoticed.
    for (int f = 0; f < 18; ++f)
        climate::field(vr, f) = 77;
    if (item >= 0 && item < 18)
        climate::field(vr, item) = 9;
    m_ctrl->setACInfoForVR(vr, item);

    std::vector<uint8_t> expected = fillFrame();
    if (byte >= 0)
        expected[byte] = 9;
    QCOMPARE(commands(sim::codes::kClimateCommand).size(), size_t(1));
    QVERIFY2(commands(sim::codes::kClimateCommand)[0].bytes == expected,
             qPrintable(bytesText(commands(sim::codes::kClimateCommand)[0].bytes)));
    QVERIFY(m_timers.readBack->isActive());
    QVERIFY(std::memcmp(m_ctrl->getACInfoForVr(), &own, sizeof own) == 0);

    // The controller's next command still names its own item.
    m_ctrl->setACInfo();
    expected = fillFrame();
    expected[2] = 6;
    QVERIFY2(commands(sim::codes::kClimateCommand).at(1).bytes == expected,
             qPrintable(bytesText(commands(sim::codes::kClimateCommand)[1].bytes)));
}

void tst_ClimateCommands::seatSetter_data() {
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<int>("value");
    QTest::addColumn<std::vector<uint8_t>>("frame");

    // Reported before each row: driver heat 2, passenger heat 1, driver vent 2,
    // passenger vent 3.
    QTest::newRow("iDriverHeatStatus")
        << QByteArray("iDriverHeatStatus") << 1 << std::vector<uint8_t>{1, 1, 2, 3};
    QTest::newRow("iPassengerHeatStatus")
        << QByteArray("iPassengerHeatStatus") << 3 << std::vector<uint8_t>{2, 3, 2, 3};
    QTest::newRow("iDriverVentStatus")
        << QByteArray("iDriverVentStatus") << 0 << std::vector<uint8_t>{2, 1, 0, 3};
    QTest::newRow("iPassengerVentStatus")
        << QByteArray("iPassengerVentStatus") << 0 << std::vector<uint8_t>{2, 1, 2, 0};
    // 257 is 256 + 1, so the low byte sent is 1.
    QTest::newRow("driver heat 257 sent as 1")
        << QByteArray("iDriverHeatStatus") << 257 << std::vector<uint8_t>{1, 1, 2, 3};
}

void tst_ClimateCommands::seatSetter() {
    QFETCH(QByteArray, property);
    QFETCH(int, value);
    QFETCH(std::vector<uint8_t>, frame);

    deliverSeatStatus({9, 1, 2, 3, 2});
    forgetTraffic();
    const int before = readProperty(property);

    QVERIFY(m_ctrl->setProperty(property, value));

    QCOMPARE(readProperty(property), before);
    QVERIFY(climateSignals(*m_rec).isEmpty());
    QCOMPARE(commands(sim::codes::kSeatCommand).size(), size_t(1));
    QVERIFY2(commands(sim::codes::kSeatCommand)[0].bytes == frame,
             qPrintable(bytesText(commands(sim::codes::kSeatCommand)[0].bytes)));
    QStringList lines;
    for (int i = 0; i < 4; ++i)
        lines << QString("setACSeatInfo m_acSeatSetDataArray[%1] = %2\n").arg(i).arg(frame[i]);
    // Unlike a climate command, a seat command traces its four bytes without an opening or closing
    // line.
    QCOMPARE(traces({"setACSeatInfo"}, 4), lines);
    // The seat status comes back through its notification only.
    QVERIFY(!m_timers.readBack->isActive());
    QVERIFY(sim::records("core_rpc_get_info").empty());
}

// A level written but not yet reported travels with the next seat command.
void tst_ClimateCommands::seatCommandCarriesEarlierLevel() {
    deliverSeatStatus({9, 1, 2, 3, 2});
    sim::clearRecords();
    // This first write sends 1, 1, 2, 3 and the next one 1, 1, 2, 0. If a command were built from
    // the reported levels, driver heat would go back to 2 in the second frame.
    m_ctrl->setDriverHeatStatus(1);
    m_ctrl->setPassengerVentStatus(0);
    QCOMPARE(commands(sim::codes::kSeatCommand).size(), size_t(2));
    QCOMPARE(commands(sim::codes::kSeatCommand)[1].bytes, (std::vector<uint8_t>{1, 1, 2, 0}));
}

void tst_ClimateCommands::seatForVR_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("value");
    QTest::addColumn<std::vector<uint8_t>>("frame"); // empty: nothing sent

    // Reported before each row: driver heat 1, passenger heat 0, driver vent 0,
    // passenger vent 1.
    QTest::newRow("kind 0 driver heat") << 0 << 3 << std::vector<uint8_t>{3, 0, 0, 1};
    // Kinds do not follow the byte order: kind 1 is driver vent in byte 2, while kind 2 is
    // passenger heat in byte 1.
    QTest::newRow("kind 1 driver vent") << 1 << 2 << std::vector<uint8_t>{1, 0, 2, 1};
    QTest::newRow("kind 2 passenger heat") << 2 << 2 << std::vector<uint8_t>{1, 2, 0, 1};
    QTest::newRow("kind 3 passenger vent") << 3 << 0 << std::vector<uint8_t>{1, 0, 0, 0};
    QTest::newRow("kind 4 sends nothing") << 4 << 2 << std::vector<uint8_t>{};
    QTest::newRow("kind -1 sends nothing") << -1 << 2 << std::vector<uint8_t>{};
}

void tst_ClimateCommands::seatForVR() {
    QFETCH(int, kind);
    QFETCH(int, value);
    QFETCH(std::vector<uint8_t>, frame);

    deliverSeatStatus({0, 0, 0, 1, 1});
    sim::clearRecords();

    m_ctrl->setACSeatInfoForVR(kind, value);

    const acseat_setInfo_t* seat = m_ctrl->getSeatInfoForVR();
    // Puts the levels in frame order so they can be compared with the bytes sent. The casts lose
    // nothing, as the levels used here run from 0 to 3.
    const std::vector<uint8_t> record = {
        uint8_t(seat->driverHeatStatus), uint8_t(seat->passengerHeatStatus),
        uint8_t(seat->driverVentStatus), uint8_t(seat->passengerVentStatus)};
    // An unknown kind sends no command at all, unlike a climate item without a byte, and leaves
    // the record at the levels delivered above.
    if (frame.empty()) {
        QVERIFY(sim::records("core_rpc_send_command").empty());
        QCOMPARE(record, (std::vector<uint8_t>{1, 0, 0, 1}));
        return;
    }
    QCOMPARE(commands(sim::codes::kSeatCommand).size(), size_t(1));
    QVERIFY2(commands(sim::codes::kSeatCommand)[0].bytes == frame,
             qPrintable(bytesText(commands(sim::codes::kSeatCommand)[0].bytes)));
    QCOMPARE(record, frame);
}

void tst_ClimateCommands::withoutCoreRpc_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("line");

    const QString climate = "CACLib::setACInfo(),m_rpc_info = 0\n";
    const QString seat = "CACLib::setACSeatInfo(),m_rpc_info = 0\n";
    const QString read = "CACLib::getACInfo(),m_rpc_info = 0\n";
    QTest::newRow("iACStatus write") << "iACStatus" << climate;
    QTest::newRow("setACInfoForVR") << "setACInfoForVR" << climate;
    QTest::newRow("iDriverHeatStatus write") << "iDriverHeatStatus" << seat;
    QTest::newRow("setACSeatInfoForVR") << "setACSeatInfoForVR" << seat;
    QTest::newRow("getACInfo") << "getACInfo" << read;
    QTest::newRow("getACSeatInfo") << "getACSeatInfo"
                                   << "CACLib::getACSeatInfo(),m_rpc_info = 0\n";
    QTest::newRow("getCCUState") << "getCCUState"
                                 << "CACLib::acGetCCUState(),m_rpc_info = 0\n";
    QTest::newRow("setCCUControlSwitch") << "setCCUControlSwitch"
                                         << "CACLib::setCCUControlSwitch(),m_rpc_info = 0\n";
    // Stopping the timer goes on to read the climate status, so the error line is the one
    // getACInfo gives.
    QTest::newRow("acAdjustMentTimerstop") << "acAdjustMentTimerstop" << read;
}

// Each operation names itself in one error line, sends and reads nothing, and
// arms no read-back.
void tst_ClimateCommands::withoutCoreRpc() {
    QFETCH(QString, operation);
    QFETCH(QString, line);

    // The service is switched off before registerCallBack runs, and the traffic is forgotten after
    // it, so nothing logged during registration counts against the operation.
    sim::setAttach(sim::Service::CoreRpc, false);
    m_ctrl->registerCallBack();
    forgetTraffic();

    // The operation text both picks the call and names the property or method. Properties are
    // written, methods with arguments get a branch of their own, and the rest are invoked by name.
    if (operation == "iACStatus" || operation == "iDriverHeatStatus") {
        QVERIFY(m_ctrl->setProperty(operation.toLatin1(), 1));
    } else if (operation == "setACInfoForVR") {
        ac_setInfo_t vr{};
        m_ctrl->setACInfoForVR(vr, 0);
    } else if (operation == "setACSeatInfoForVR") {
        m_ctrl->setACSeatInfoForVR(0, 1);
    } else if (operation == "setCCUControlSwitch") {
        QVERIFY(QMetaObject::invokeMethod(m_ctrl, "setCCUControlSwitch", Q_ARG(int, 1)));
    } else {
        // invokeMethod returns false when no invokable method has that name, so a wrong row cannot
        // pass by doing nothing.
        QVERIFY(QMetaObject::invokeMethod(m_ctrl, operation.toLatin1()));
    }

    QCOMPARE(climateErrors(), QStringList{line});
    QVERIFY(errorTagged(line));
    QVERIFY(sim::records("core_rpc_send_command").empty());
    QVERIFY(sim::records("core_rpc_get_info").empty());
    QVERIFY(climateSignals(*m_rec).isEmpty());
    // This differs from a send that fails: there the timer is armed, as failedSendStillReadsBack
    // shows, while without a client it stays idle.
    QVERIFY(!m_timers.readBack->isActive());
}

// The read-back timer and the waits need an event loop, so this main creates an application
// object.
QTEST_MAIN(tst_ClimateCommands)
#include "tst_climate_commands.moc"
