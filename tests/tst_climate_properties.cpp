// The controller's climate properties: values before any status, a status
// arriving, the flag properties, the change invokables, the validating and
// tracing getters, and the write/read-back cycle seen from QML.

#include <QQmlComponent>
#include <QScopedPointer>
#include <QtTest>

#include <cstring>

#include "climate_support.h"

using namespace climatetest;

// Feeds simulated status replies to one long-lived controller and checks what its properties,
// signals, traces and outgoing commands make of them. Property values carry over from test to
// test, since init() does not deliver a status, so tests that depend on a starting value first
// deliver one or store it. Qt Test runs the slots in declaration order, and the check of the
// initial values holds only while it stays ahead of the tests that deliver or write values. The
// QML tests go through the same controller under the name acCtrl.
class tst_ClimateProperties : public climatetest::ClimateTest {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void beforeAnyStatus_data(); // first: nothing has been read yet
    void beforeAnyStatus();
    void statusArrival_data();
    void statusArrival();
    void statusArrivalTracesAndCopies();
    void flagProperty_data();
    void flagProperty();
    void changeInvokable_data();
    void changeInvokable();
    void temperatureGetter_data();
    void temperatureGetter();
    void ionizerGetterTraces();
    void qmlWriteThenVehicleAnswers();
    void qmlFlagWrite();
};

// Delivers no status on purpose, because beforeAnyStatus needs the controller's initial values. A
// failure here makes Qt Test skip the remaining functions, which use m_ctrl unchecked.
void tst_ClimateProperties::initTestCase() {
    startUp();
    QVERIFY(m_ctrl != nullptr);
    QVERIFY2(m_timers.complete(), "the parentless timers were not found");
}

void tst_ClimateProperties::init() {
    reattach();
}

// Names must match the declared properties exactly, because toInt() on the invalid QVariant of an
// unknown name is 0 as well.
void tst_ClimateProperties::beforeAnyStatus_data() {
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<int>("expected");

    for (const char* p : {"iACStatus",
                          "iSyncStatus",
                          "iAirModeStatus",
                          "iAirModeStatusflag",
                          "iAirModeStatusPassengerflag",
                          "iAirModeStatusPassenger",
                          "iAutoStatus",
                          "iAutoStatusPassenger",
                          "iBlowerStatus",
                          "iBlowerStatusPassenger",
                          "iDriverHeatStatus",
                          "iDriverVentStatus",
                          "iDriverTempStatus",
                          "iDUALStatus",
                          "iFrontDefrostStatus",
                          "iPassengerHeatStatus",
                          "iPassengerVentStatus",
                          "iPassengerTempStatus",
                          "iRearACStatus",
                          "iRearDefrostStatus",
                          "iRecirculationStatus",
                          "iMaxStatus",
                          "iIonizerStatus"})
        QTest::newRow(p) << QByteArray(p) << 0;
    // The one property here that does not start at 0; it reads 0 later, once the unit has been
    // reported on and a status has arrived.
    QTest::newRow("iCcuOffStatus") << QByteArray("iCcuOffStatus") << 1;
    // Read through toInt() like the others, so false compares as 0.
    QTest::newRow("bHMIStatus") << QByteArray("bHMIStatus") << 0;
}

void tst_ClimateProperties::beforeAnyStatus() {
    QFETCH(QByteArray, property);
    QFETCH(int, expected);
    QCOMPARE(m_ctrl->property(property).toInt(), expected);
}

void tst_ClimateProperties::statusArrival_data() {
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<int>("expected");

    // From the reply 1, 0, 5, 1, 6, 1, 0, 1, 0, 40, 41, 1, 0, 1, 0, 6, 2, 1
    // with the unit on.
    QTest::newRow("iACStatus") << QByteArray("iACStatus") << 1;
    QTest::newRow("iAutoStatus") << QByteArray("iAutoStatus") << 0;
    QTest::newRow("iBlowerStatus") << QByteArray("iBlowerStatus") << 5;
    QTest::newRow("iDUALStatus") << QByteArray("iDUALStatus") << 1;
    QTest::newRow("iAirModeStatus") << QByteArray("iAirModeStatus") << 6;
    QTest::newRow("iFrontDefrostStatus") << QByteArray("iFrontDefrostStatus") << 1;
    QTest::newRow("iRearACStatus") << QByteArray("iRearACStatus") << 0;
    QTest::newRow("iRearDefrostStatus") << QByteArray("iRearDefrostStatus") << 1;
    QTest::newRow("iRecirculationStatus") << QByteArray("iRecirculationStatus") << 0;
    QTest::newRow("iDriverTempStatus") << QByteArray("iDriverTempStatus") << 40;
    QTest::newRow("iPassengerTempStatus") << QByteArray("iPassengerTempStatus") << 41;
    QTest::newRow("iMaxStatus") << QByteArray("iMaxStatus") << 1;
    QTest::newRow("iCcuOffStatus") << QByteArray("iCcuOffStatus") << 0;
    QTest::newRow("iIonizerStatus") << QByteArray("iIonizerStatus") << 1;
    QTest::newRow("iAutoStatusPassenger") << QByteArray("iAutoStatusPassenger") << 0;
    QTest::newRow("iBlowerStatusPassenger") << QByteArray("iBlowerStatusPassenger") << 6;
    QTest::newRow("iAirModeStatusPassenger") << QByteArray("iAirModeStatusPassenger") << 2;
    QTest::newRow("iSyncStatus") << QByteArray("iSyncStatus") << 1;
    // The flag properties have no byte of their own. They take the air modes from bytes 4 and 16,
    // hence 6 and 2 again.
    QTest::newRow("iAirModeStatusflag") << QByteArray("iAirModeStatusflag") << 6;
    QTest::newRow("iAirModeStatusPassengerflag") << QByteArray("iAirModeStatusPassengerflag") << 2;
}

namespace {
// Shared by statusArrival and statusArrivalTracesAndCopies, so its values are tied both to the
// expected rows above and to the trace lines below.
std::vector<uint8_t> arrivalReply() {
    return statusReply({1, 0, 5, 1, 6, 1, 0, 1, 0, 40, 41, 1, 0, 1, 0, 6, 2, 1});
}
} // namespace

void tst_ClimateProperties::statusArrival() {
    QFETCH(QByteArray, property);
    QFETCH(int, expected);

    sim::notifyCoreRpc(sim::codes::kUnitChanged, {1}); // unit on
    // This first status differs from arrivalReply() in each of its 18 bytes, for example 50
    // against 40 for the driver temperature. A property that the second status failed to update
    // would therefore keep a wrong value and be noticed, whichever row runs before.
    deliverStatus(statusReply({0, 1, 0, 0, 0, 0, 1, 0, 1, 50, 50, 0, 1, 0, 1, 0, 0, 0}));
    deliverStatus(arrivalReply());
    QCOMPARE(m_ctrl->property(property).toInt(), expected);
}

void tst_ClimateProperties::statusArrivalTracesAndCopies() {
    sim::notifyCoreRpc(sim::codes::kUnitChanged, {1});
    // Lets the consequences of the unit notification finish before the log and recorder are
    // cleared, so that the checks below cover the status arrival alone.
    fixture::settle();
    sim::clearLog();
    m_rec->clear();

    deliverStatus(arrivalReply());

    // One signal covers the whole status, however many properties it changes.
    QCOMPARE(climateSignals(*m_rec), QStringList{"acInfoStatusChanged"});
    const ac_setInfo_t bridge = CACLib::instance()->getAcInfoChanged();
    // Compares the bridge's copy with the controller's structure byte for byte, so a field that
    // differs in either one fails even if no property exposes it.
    QVERIFY(std::memcmp(&bridge, m_ctrl->getACInfoForVr(), sizeof bridge) == 0);
    // Two structures that were both left untouched would also compare equal. The value 1 from byte
    // 17 ties them to this reply, and it is also the one field without a trace line below.
    QCOMPARE(m_ctrl->getACInfoForVr()->syncStatus, 1);

    // Lines come in byte order from 0 to 16. Some have a space before the newline and some do not,
    // and the comparison is exact, so that spacing must be kept.
    const QStringList expected{
        "acInfoChangedEvent m_ACStatus = 1\n",
        "acInfoChangedEvent m_AUTOStatus = 0 \n",
        "acInfoChangedEvent m_BlowerLevelStatus = 5 \n",
        "acInfoChangedEvent m_DUALStatus = 1\n",
        "acInfoChangedEvent m_AirModeStatus = 6 \n",
        "acInfoChangedEvent m_FrontDefrostStatus = 1 \n",
        "acInfoChangedEvent m_RearACStatus = 0\n",
        "acInfoChangedEvent m_RearDefrostStatus = 1 \n",
        "acInfoChangedEvent m_RecirculationStatus = 0 \n",
        "acInfoChangedEvent m_DriverTempStatus = 40\n",
        "acInfoChangedEvent m_PassengerTempStatus = 41\n",
        "acInfoChangedEvent m_MaxStatus = 1 \n",
        "acInfoChangedEvent m_CcuOffStatus = 0 \n",
        "acInfoChangedEvent m_IonizerStatus = 1 \n",
        "acInfoChangedEvent m_AUTOStatusPassenger = 0 \n",
        "acInfoChangedEvent m_BlowerLevelStatusPassenger = 6 \n",
        "acInfoChangedEvent m_AirModeStatusPassenger = 2 \n",
    };
    QCOMPARE(traces({"acInfoChangedEvent"}, 4), expected);
}

void tst_ClimateProperties::flagProperty_data() {
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<int>("byte"); // the status byte that overwrites it

    // Byte 4 carries the driver's air mode and byte 16 the passenger's; flagProperty changes just
    // that byte in the baseline reply.
    QTest::newRow("iAirModeStatusflag") << QByteArray("iAirModeStatusflag") << 4;
    QTest::newRow("iAirModeStatusPassengerflag") << QByteArray("iAirModeStatusPassengerflag") << 16;
}

// A plain store that shows at once, sends nothing and notifies nobody, until
// the next status overwrites it with the air mode.
void tst_ClimateProperties::flagProperty() {
    QFETCH(QByteArray, property);
    QFETCH(int, byte);

    // setProperty() returns true only for a declared, writable property. For an unknown name it
    // would create a dynamic property and return false.
    QVERIFY(m_ctrl->setProperty(property, 7));
    QCOMPARE(m_ctrl->property(property).toInt(), 7);
    QVERIFY(climateSignals(*m_rec).isEmpty());
    // No records are cleared in this test, so the check also counts on init() leaving no earlier
    // command behind.
    QVERIFY(sim::records("core_rpc_send_command").empty());

    std::vector<uint8_t> reply = baselineStatus();
    // The value 2 differs from the 7 stored above, so reading 2 shows that the status replaced the
    // local value.
    reply[byte] = 2;
    deliverStatus(reply);
    QCOMPARE(m_ctrl->property(property).toInt(), 2);
}

void tst_ClimateProperties::changeInvokable_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<int>("reported"); // value of the baseline status

    // The blower invokables announce themselves with the general acInfoStatusChanged, while each
    // temperature invokable has a signal of its own. The last column must match the baseline
    // status: blower levels 5 and 6, temperatures 40 and 41.
    QTest::newRow("setBlowerStatusChange")
        << QByteArray("setBlowerStatusChange") << 5 << QByteArray("iBlowerStatus")
        << "acInfoStatusChanged" << 5;
    QTest::newRow("setBlowerStatusChangePassenger")
        << QByteArray("setBlowerStatusChangePassenger") << 3 << QByteArray("iBlowerStatusPassenger")
        << "acInfoStatusChanged" << 6;
    QTest::newRow("setDriverTempStatusChange")
        << QByteArray("setDriverTempStatusChange") << 45 << QByteArray("iDriverTempStatus")
        << "driverTempStatusChange" << 40;
    QTest::newRow("setPassengerTempStatusChange")
        << QByteArray("setPassengerTempStatusChange") << 45 << QByteArray("iPassengerTempStatus")
        << "passengerTempStatusChange" << 41;
}

// The shown value changes locally, without a command; the next status read
// replaces it.
void tst_ClimateProperties::changeInvokable() {
    QFETCH(QByteArray, method);
    QFETCH(int, value);
    QFETCH(QByteArray, property);
    QFETCH(QString, signal);
    QFETCH(int, reported);

    std::vector<uint8_t> reply = baselineStatus();
    reply[2] = 1; // blower 1, so that 5 differs
    deliverStatus(reply);
    // Taken by value because getACInfoForVr() returns a pointer into the controller's own data. A
    // kept pointer would compare that data with itself further down.
    const ac_setInfo_t command = *m_ctrl->getACInfoForVr();
    // The status delivered for the setup has emitted acInfoStatusChanged, which must not count as
    // the signal of the invokable.
    m_rec->clear();
    sim::clearRecords();

    QVERIFY(QMetaObject::invokeMethod(m_ctrl, method, Q_ARG(int, value)));

    QCOMPARE(m_ctrl->property(property).toInt(), value);
    QCOMPARE(climateSignals(*m_rec), QStringList{signal});
    QVERIFY(sim::records("core_rpc_send_command").empty());
    // The local change must not reach this structure: it still holds the bytes from before the
    // call, although the property already shows the new value.
    QVERIFY(std::memcmp(&command, m_ctrl->getACInfoForVr(), sizeof command) == 0);

    // Puts the blower byte back to its baseline level. In the driver temperature row the property
    // then goes from the local 45 back to the reported 40.
    reply[2] = 5;
    deliverStatus(reply);
    QCOMPARE(m_ctrl->property(property).toInt(), reported);
}

void tst_ClimateProperties::temperatureGetter_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("shown");

    const struct {
        const char* side;
        const char* method;
        const char* property;
    } sides[] = {{"driver", "setDriverTempStatusChange", "iDriverTempStatus"},
                 {"passenger", "setPassengerTempStatusChange", "iPassengerTempStatus"}};
    for (const auto& s : sides) {
        // Probes both ends of the range from either side: 64 and 32 come back unchanged, while 65
        // and 31 give 0. The remaining values lie further out, and 0 reads as 0 because it is
        // itself below the range.
        for (int v : {70, 65, 64, 32, 31, 0, -1})
            QTest::addRow("%s %d", s.side, v) << QByteArray(s.method) << QByteArray(s.property) << v
                                              << ((v >= 32 && v <= 64) ? v : 0);
    }
}

// Outside 32 to 64 the getter shows 0 and keeps 0.
void tst_ClimateProperties::temperatureGetter() {
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, property);
    QFETCH(int, stored);
    QFETCH(int, shown);

    // The invokable serves as the way to store a raw value, so the limit is checked where the
    // property is read.
    QVERIFY(QMetaObject::invokeMethod(m_ctrl, method, Q_ARG(int, stored)));
    QCOMPARE(m_ctrl->property(property).toInt(), shown);
    // Read twice because the getter may change the stored value; the second read has to agree with
    // the first.
    QCOMPARE(m_ctrl->property(property).toInt(), shown);
}

void tst_ClimateProperties::ionizerGetterTraces() {
    std::vector<uint8_t> reply = baselineStatus();
    // Byte 13 is the ionizer status. The log is cleared after the delivery, since an arriving
    // status writes traces too.
    reply[13] = 1;
    deliverStatus(reply);
    sim::clearLog();

    // Two reads of an unchanged value must give two lines, so the trace belongs to the read and
    // not to a change of the value.
    QCOMPARE(m_ctrl->property("iIonizerStatus").toInt(), 1);
    QCOMPARE(m_ctrl->property("iIonizerStatus").toInt(), 1);
    QCOMPARE(traces({"getIonizerStatus"}, 4),
             (QStringList{"getIonizerStatus m_IonizerStatus = 1\n",
                          "getIonizerStatus m_IonizerStatus = 1\n"}));
}

// QML writes iACStatus: the command goes out, the property still reads the old
// value, and the new one arrives with acInfoStatusChanged once the vehicle has
// answered the read-back.
void tst_ClimateProperties::qmlWriteThenVehicleAnswers() {
    // Starts the property at 0, which is also the default of a QML int. The first evaluation of
    // the binding then changes nothing, and updates stays at 0 until the vehicle's answer arrives.
    deliverStatus(statusReply({0}));
    sim::clearRecords();
    m_rec->clear();

    // Built with the engine that knows acCtrl. The function write() assigns and reads back within
    // a single call, so no event can be processed between the two.
    QQmlComponent component(m_engine);
    component.setData("import QtQml 2.12\n"
                      "QtObject {\n"
                      "    property int shown: acCtrl.iACStatus\n"
                      "    property int updates: 0\n"
                      "    onShownChanged: updates++\n"
                      "    function write(v) { acCtrl.iACStatus = v; return acCtrl.iACStatus }\n"
                      "}\n",
                      QUrl());
    // create() hands ownership to the caller. The scoped pointer deletes the object when the test
    // returns, including an early return from a failed check.
    QScopedPointer<QObject> screen(component.create());
    QVERIFY2(screen, qPrintable(component.errorString()));
    QCOMPARE(screen->property("shown").toInt(), 0);

    // What the vehicle reports once it has taken the command.
    sim::setReply(sim::codes::kClimateStatus, statusReply({1}));
    QVariant readBack;
    QVERIFY(QMetaObject::invokeMethod(screen.data(), "write", Q_RETURN_ARG(QVariant, readBack),
                                      Q_ARG(QVariant, 1)));

    // These checks run before control returns to the event loop. The command has gone out with 1
    // in its first byte, but the property still reads 0, the binding has not been updated and no
    // read has been made.
    QCOMPARE(readBack.toInt(), 0);
    QCOMPARE(commands(sim::codes::kClimateCommand).size(), size_t(1));
    QCOMPARE(int(commands(sim::codes::kClimateCommand)[0].bytes[0]), 1);
    QCOMPARE(screen->property("updates").toInt(), 0);
    QVERIFY(reads(sim::codes::kClimateStatus).empty());

    // Waiting spins the event loop, which lets the delayed read-back run. A single read, signal
    // and binding update show that the write itself announced nothing.
    QTRY_COMPARE_WITH_TIMEOUT(screen->property("shown").toInt(), 1, 2000);
    QCOMPARE(screen->property("updates").toInt(), 1);
    QCOMPARE(reads(sim::codes::kClimateStatus).size(), size_t(1));
    QCOMPARE(climateSignals(*m_rec), QStringList{"acInfoStatusChanged"});
}

void tst_ClimateProperties::qmlFlagWrite() {
    // The baseline gives both the property and the binding the value 5, which differs from the 3
    // written later.
    deliverStatus(baselineStatus()); // air mode 5
    m_rec->clear();

    QQmlComponent component(m_engine);
    component.setData("import QtQml 2.12\n"
                      "QtObject {\n"
                      "    property int bound: acCtrl.iAirModeStatusflag\n"
                      "    function write(v) {\n"
                      "        acCtrl.iAirModeStatusflag = v; return acCtrl.iAirModeStatusflag\n"
                      "    }\n"
                      "}\n",
                      QUrl());
    QScopedPointer<QObject> screen(component.create());
    QVERIFY2(screen, qPrintable(component.errorString()));

    QVariant readBack;
    // The assignment goes to the controller's property, not to bound, so the binding remains
    // installed. It is simply not evaluated again without a notification.
    QVERIFY(QMetaObject::invokeMethod(screen.data(), "write", Q_RETURN_ARG(QVariant, readBack),
                                      Q_ARG(QVariant, 3)));
    QCOMPARE(readBack.toInt(), 3);
    // No notification, so a binding keeps the value it had.
    QCOMPARE(screen->property("bound").toInt(), 5);
    QVERIFY(climateSignals(*m_rec).isEmpty());
    QVERIFY(sim::records("core_rpc_send_command").empty());
}

// Supplies the application object and event loop that the QML engine and the delayed read-back
// rely on.
QTEST_MAIN(tst_ClimateProperties)
#include "tst_climate_properties.moc"
