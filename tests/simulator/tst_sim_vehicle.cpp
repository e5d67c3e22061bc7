// The simulated vehicle behind the real plug-in: what the controller shows after
// a command or a vehicle event is what the vehicle's units reported back.

#include <QQmlEngine>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include "plugin_fixture.h"
#include "sim_control.h"
#include "vehicle.h"

namespace v = sim::vehicle;
using fixture::settle;

// One controller, started once with the plug-in, serves the whole run, while init() puts a new
// Vehicle behind it for each test. A test acts from one end, by writing a controller property or
// invoking its method, or by moving something on the Vehicle, then lets the work finish and
// compares what the controller shows, often with the vehicle's own state as well.
class tst_SimVehicle : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void climateCommandComesBack_data();
    void climateCommandComesBack();
    void syncFollowsDriverUntilPassengerChanges();
    void seatCommandComesBackThroughNotification();
    void sleepingUnitIgnoresCommands();
    void distancesBecomeZones_data();
    void distancesBecomeZones();
    void linLayoutAfterReattach();
    void reverseWakesCameraAndParkingAid();
    void touchesPickViews_data();
    void touchesPickViews();
    void clampPowerAndConnections();
    void lineToolQueryIsAnswered();
    void everySetIsAnnounced_data();
    void everySetIsAnnounced();

private:
    // Reads the property by name through the meta-object. A name the controller does not have
    // gives an invalid QVariant, which toInt() turns into 0, so spell names with care where 0 is
    // the expected value.
    int prop(const char* name) const { return m_ctrl->property(name).toInt(); }
    // Invokes a controller method by name and hands back its int. If the call cannot be made, r
    // keeps -12345, a value no test expects, so a missing or renamed method shows up as a
    // mismatch. A return value needs a direct call, so the controller has to live in the test's
    // thread.
    int call(const char* method) {
        int r = -12345;
        QMetaObject::invokeMethod(m_ctrl, method, Q_RETURN_ARG(int, r));
        return r;
    }

    QQmlEngine m_engine;
    // Comes from startPlugin() and is not deleted here.
    QObject* m_ctrl = nullptr;
    // Declared after the engine, so it is destroyed before it.
    std::unique_ptr<v::Vehicle> m_vehicle;
};

// The vehicle is made the responder before the plug-in starts, so that whatever the controller
// asks while starting already has a car to answer it.
void tst_SimVehicle::initTestCase() {
    m_vehicle.reset(new v::Vehicle(sim::Delivery::WorkerThread));
    sim::setResponder(m_vehicle.get());
    m_ctrl = fixture::startPlugin(m_engine);
    QVERIFY(m_ctrl != nullptr);
}

void tst_SimVehicle::init() {
    // A fresh car for every test; the controller reads it anew.
    sim::setResponder(nullptr);
    // The old vehicle is no longer the responder but still exists here. Settling now gives work
    // still under way a chance to end before the reset below destroys that vehicle.
    settle();
    sim::reset();
    // The new vehicle is constructed before reset() deletes the old one, so both exist for a
    // moment.
    m_vehicle.reset(new v::Vehicle(sim::Delivery::WorkerThread));
    sim::setResponder(m_vehicle.get());
    // The controller outlives the car and still shows the previous test's values. Registering
    // again attaches it to the new vehicle, and the two calls after it read the climate and seat
    // values anew.
    QMetaObject::invokeMethod(m_ctrl, "registerCallBack");
    QMetaObject::invokeMethod(m_ctrl, "getCCUState");
    QMetaObject::invokeMethod(m_ctrl, "getACSeatInfo");
    m_vehicle->setAvmView(v::kViewTop); // the controller keeps the last view it was told
    settle();
    // 44 is the driver temperature a new vehicle starts with. Should the controller still show an
    // older value, init() fails and Qt Test skips the test body, so no test runs on a stale start.
    // The refused temperature row further down counts on the same 44.
    QCOMPARE(prop("iDriverTempStatus"), 44);
}

// Runs while the test's vehicle is still the responder, so late deliveries end with the car they
// belong to.
void tst_SimVehicle::cleanup() {
    settle();
}

void tst_SimVehicle::climateCommandComesBack_data() {
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<int>("written");
    // Written and shown values use different scales for the two-state items: on is written as 2
    // but read back as 1, so the MAX row writes 2 and expects 1.
    QTest::addColumn<int>("shown");
    // Two-state items take 0 for off and 2 for on; their fill value 1 asks nothing.
    QTest::newRow("AC off") << QByteArray("iACStatus") << 0 << 0;
    QTest::newRow("MAX on") << QByteArray("iMaxStatus") << 2 << 1;
    QTest::newRow("fill value changes nothing") << QByteArray("iMaxStatus") << 1 << 0;
    QTest::newRow("climate off") << QByteArray("iCcuOffStatus") << 2 << 1;
    QTest::newRow("SYNC on") << QByteArray("iSyncStatus") << 2 << 1;
    QTest::newRow("blower level 7") << QByteArray("iBlowerStatus") << 7 << 7;
    // A refused write leaves the new vehicle's own value, here blower level 3. Together with the
    // row before, it pins the upper end of the range: 7 is taken, 8 is not.
    QTest::newRow("blower level 8 is refused") << QByteArray("iBlowerStatus") << 8 << 3;
    QTest::newRow("driver temperature 64") << QByteArray("iDriverTempStatus") << 64 << 64;
    QTest::newRow("driver temperature 65 is refused")
        << QByteArray("iDriverTempStatus") << 65 << 44;
    QTest::newRow("passenger air mode 3") << QByteArray("iAirModeStatusPassenger") << 3 << 3;
    QTest::newRow("passenger air mode 4 is refused")
        << QByteArray("iAirModeStatusPassenger") << 4 << 1;
}

void tst_SimVehicle::climateCommandComesBack() {
    QFETCH(QByteArray, property);
    QFETCH(int, written);
    QFETCH(int, shown);
    // The spy has to exist before the property is written, or a quick answer would be missed and
    // the wait below would time out.
    QSignalSpy changed(m_ctrl, SIGNAL(acInfoStatusChanged()));
    QVERIFY(m_ctrl->setProperty(property.constData(), written));
    // An accepted command comes back through the change notification at once,
    // a refused one only through the read-back 500 ms later.
    QTRY_VERIFY_WITH_TIMEOUT(changed.count() >= 1, 2000);
    QCOMPARE(prop(property.constData()), shown);
    // The vehicle counts commands as they arrive, not as they are accepted: the refused rows and
    // the fill value row expect 1 too. It also shows that one property write sends one command.
    QCOMPARE(m_vehicle->state().climateCommands, 1);
}

// The steps build on each other, so each is settled before the next. The driver goes to 50, SYNC
// brings the passenger to 50 and clears DUAL, then a passenger change to 40 ends SYNC, sets DUAL
// and leaves the driver at 50.
void tst_SimVehicle::syncFollowsDriverUntilPassengerChanges() {
    m_ctrl->setProperty("iDriverTempStatus", 50);
    settle();
    m_ctrl->setProperty("iSyncStatus", 2);
    settle();
    QCOMPARE(prop("iPassengerTempStatus"), 50);
    QCOMPARE(prop("iDUALStatus"), 0);
    m_ctrl->setProperty("iPassengerTempStatus", 40);
    settle();
    QCOMPARE(prop("iPassengerTempStatus"), 40);
    QCOMPARE(prop("iSyncStatus"), 0);
    QCOMPARE(prop("iDUALStatus"), 1);
    QCOMPARE(prop("iDriverTempStatus"), 50);
}

void tst_SimVehicle::seatCommandComesBackThroughNotification() {
    QSignalSpy changed(m_ctrl, SIGNAL(acSeatInfoStatusChanged()));
    m_ctrl->setProperty("iPassengerVentStatus", 3);
    settle();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(prop("iPassengerVentStatus"), 3);
    // Another seat item still at 0 shows that the command reached only the item it named.
    QCOMPARE(prop("iDriverHeatStatus"), 0);
    // The cast gives QCOMPARE the same type on both sides, which it requires.
    QCOMPARE(int(m_vehicle->state().seat[v::kPassengerVent]), 3);
    // A level the seat unit does not have changes nothing and reports nothing.
    m_ctrl->setProperty("iDriverHeatStatus", 4);
    settle();
    // The spy counts from the start of the test, so still 1 means that the refused level 4 raised
    // no second signal.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(prop("iDriverHeatStatus"), 0);
}

void tst_SimVehicle::sleepingUnitIgnoresCommands() {
    m_vehicle->setClimateUnitOn(false);
    settle();
    QCOMPARE(prop("iCcuOffStatus"), 1);
    // Created only after the switch-off has settled, so the signals counted below belong to the
    // write that follows and not to the unit going off.
    QSignalSpy changed(m_ctrl, SIGNAL(acInfoStatusChanged()));
    m_ctrl->setProperty("iACStatus", 0);
    QTRY_VERIFY_WITH_TIMEOUT(changed.count() >= 1, 2000);
    // The write asked for AC off, and the value still reads 1: the sleeping unit did not take it.
    // The signal waited for above came from the read-back.
    QCOMPARE(prop("iACStatus"), 1);
    // The switch command wakes it, and the unit says so.
    QMetaObject::invokeMethod(m_ctrl, "setCCUControlSwitch", Q_ARG(int, 1));
    settle();
    QCOMPARE(prop("iCcuOffStatus"), 0);
    QVERIFY(m_vehicle->state().climateUnitOn);
}

void tst_SimVehicle::distancesBecomeZones_data() {
    QTest::addColumn<int>("side");
    QTest::addColumn<QVector<int>>("distances"); // left to right; -1 clear, 999 faulty
    QTest::addColumn<QVector<int>>("zones");     // left, right; empty: not checked
    QTest::addColumn<QVector<int>>(
        "values"); // left corner, left middle, right middle, right corner
    QTest::newRow("front clear") << int(v::kFront) << QVector<int>{-1, -1, -1, -1}
                                 << QVector<int>{1, 1} << QVector<int>{0, 0, 0, 0};
    // The scales of corner and middle sensors differ: 55 cm at a corner shows 1, while 45 cm in
    // the middle shows 3. In the next row 140 cm in the middle still shows 1.
    QTest::newRow("front wall") << int(v::kFront) << QVector<int>{55, 28, 45, -1}
                                << QVector<int>{6, 14} << QVector<int>{1, 4, 3, 0};
    QTest::newRow("rear corners") << int(v::kRear) << QVector<int>{20, -1, 140, 35}
                                  << QVector<int>{7, 3} << QVector<int>{2, 0, 1, 1};
    // Places each kind of sensor on both sides of its limit: a corner shows 0 at 61 cm and 1 at 60
    // cm, a middle sensor 1 at 150 cm and 0 at 151 cm.
    QTest::newRow("middle range ends at 150 cm") << int(v::kRear) << QVector<int>{61, 150, 151, 60}
                                                 << QVector<int>{12, 2} << QVector<int>{0, 1, 0, 1};
    // One faulty sensor turns all four values of its side to -1, even the neighbour that measures
    // 50 cm.
    QTest::newRow("rear sensor fault") << int(v::kRear) << QVector<int>{999, 50, -1, -1}
                                       << QVector<int>{} << QVector<int>{-1, -1, -1, -1};
}

void tst_SimVehicle::distancesBecomeZones() {
    QFETCH(int, side);
    QFETCH(QVector<int>, distances);
    QFETCH(QVector<int>, zones);
    QFETCH(QVector<int>, values);
    m_vehicle->setPdcSystem(static_cast<v::Side>(side), v::kPdcActive);
    // Counting up from the left corner relies on the four sensors of a side having consecutive
    // enum values from left to right. Reordering the enum would feed distances to the wrong
    // sensors.
    const int first = side == v::kFront ? v::kFL : v::kRL;
    for (int i = 0; i < 4; ++i) {
        const auto sensor = static_cast<v::Sensor>(first + i);
        // 999 is only this table's mark for a fault and is not passed on as a distance.
        if (distances[i] == 999)
            m_vehicle->setSensorFault(sensor, true);
        else
            m_vehicle->setSensorDistance(sensor, distances[i]);
    }
    settle();
    const char* front[] = {"iPDCZoneFLStatus", "iPDCZoneFLMStatus", "iPDCZoneFRMStatus",
                           "iPDCZoneFRStatus"};
    const char* rear[] = {"iPDCZoneRLStatus", "iPDCZoneRLMStatus", "iPDCZoneRRMStatus",
                          "iPDCZoneRRStatus"};
    QVector<int> shown;
    for (int i = 0; i < 4; ++i)
        shown << prop(side == v::kFront ? front[i] : rear[i]);
    QCOMPARE(shown, values);
    if (!zones.isEmpty()) {
        const QVector<int> zoneCodes =
            side == v::kFront ? QVector<int>{prop("iPDCZoneAStatus"), prop("iPDCZoneBStatus")}
                              : QVector<int>{prop("iPDCZoneCStatus"), prop("iPDCZoneDStatus")};
        QCOMPARE(zoneCodes, zones);
    }
}

void tst_SimVehicle::linLayoutAfterReattach() {
    // The coding is read when the plug-in attaches; with LIN the front values
    // travel further back in the frame.
    m_vehicle->setPdcCoding(0);
    // init() has already attached the controller with the new vehicle's own coding, so the changed
    // coding takes effect only through this second registration.
    QMetaObject::invokeMethod(m_ctrl, "registerCallBack");
    m_vehicle->setPdcSystem(v::kFront, v::kPdcActive);
    m_vehicle->setSensorDistance(v::kFRM, 80);
    m_vehicle->setSensorDistance(v::kFL, 20);
    settle();
    // Two front sensors on different halves are set, 80 cm at the right middle and 20 cm at the
    // left corner, so values read from the wrong place in the frame would show under the wrong
    // names.
    QCOMPARE(prop("iPDCZoneFRMStatus"), 2);
    QCOMPARE(prop("iPDCZoneFLStatus"), 2);
    QCOMPARE(prop("iPDCZoneBStatus"), 13);
    QCOMPARE(call("getPDCFrontSystemStatus"), 1);
}

// Each change is settled and checked on its own, because the camera status passes through three
// values: 1 with a picture in reverse, 2 when the signal is lost, 0 once reverse ends.
void tst_SimVehicle::reverseWakesCameraAndParkingAid() {
    QSignalSpy on(m_ctrl, SIGNAL(cvbsStatusOn()));
    m_vehicle->setReverse(true);
    settle();
    QCOMPARE(on.count(), 1);
    QCOMPARE(prop("iCVBSStatus"), 1);
    QCOMPARE(call("getPDCRearSystemStatus"), 1);
    QCOMPARE(call("getPDCFrontSystemStatus"), 1);
    m_vehicle->setCameraSignal(false);
    settle();
    QCOMPARE(prop("iCVBSStatus"), 2);
    m_vehicle->setReverse(false);
    settle();
    QCOMPARE(prop("iCVBSStatus"), 0);
    QCOMPARE(call("getPDCRearSystemStatus"), 0);
    // A side switched on by hand stays on when reverse ends.
    m_vehicle->setPdcSystem(v::kRear, v::kPdcActive);
    m_vehicle->setReverse(true);
    m_vehicle->setReverse(false);
    settle();
    // The rear was switched on by hand before reverse and stays on. The front was woken by reverse
    // alone and goes off with it, which shows that the two causes are kept apart.
    QCOMPARE(call("getPDCRearSystemStatus"), 1);
    QCOMPARE(call("getPDCFrontSystemStatus"), 0);
}

using Touches = QVector<QVector<int>>; // x, y, click type

// Each row starts from view 0, set in init(). Taps at small x fall on the plan of the car, while
// swipes further right act on the camera picture.
void tst_SimVehicle::touchesPickViews_data() {
    QTest::addColumn<Touches>("touches");
    QTest::addColumn<int>("view");
    const int P = v::kTouchPress, R = v::kTouchRelease, M = v::kTouchMove;
    QTest::newRow("tap in front of the car") << Touches{{160, 40, P}, {160, 40, R}} << 1;
    QTest::newRow("tap behind it") << Touches{{160, 330, P}, {162, 332, R}} << 2;
    QTest::newRow("tap left of it") << Touches{{50, 190, P}, {50, 190, R}} << 3;
    QTest::newRow("tap right of it") << Touches{{260, 190, P}, {260, 190, R}} << 4;
    // The first tap moves to view 1, so that the 0 at the end is an effect of the second tap and
    // not just the starting view.
    QTest::newRow("tap on the car after the front")
        << Touches{{160, 40, P}, {160, 40, R}, {160, 190, P}, {160, 190, R}} << 0;
    QTest::newRow("swipe left in the picture")
        << Touches{{600, 200, P}, {500, 200, M}, {400, 200, R}} << 1;
    // From view 0 a swipe to the right steps back to 5, the last view. The row has no move event
    // and drifts 10 in y, so neither matters to a swipe.
    QTest::newRow("swipe right wraps round") << Touches{{400, 200, P}, {600, 210, R}} << 5;
    QTest::newRow("short drag in the picture") << Touches{{600, 200, P}, {640, 200, R}} << 0;
    QTest::newRow("release without press") << Touches{{160, 40, R}} << 0;
}

void tst_SimVehicle::touchesPickViews() {
    QFETCH(Touches, touches);
    QFETCH(int, view);
    for (const QVector<int>& t : touches)
        QMetaObject::invokeMethod(m_ctrl, "setAVMPositionData", Q_ARG(int, t[0]), Q_ARG(int, t[1]),
                                  Q_ARG(int, t[2]));
    settle();
    QCOMPARE(call("getAvmViewData"), view);
    // Both ends are compared, since the controller could show a view that the vehicle was not told
    // of.
    QCOMPARE(m_vehicle->state().avmView, view);
}

void tst_SimVehicle::clampPowerAndConnections() {
    QSignalSpy aboxNote(m_ctrl, SIGNAL(notifyIgnStateForAbox()));
    QSignalSpy front(m_ctrl, SIGNAL(pdcFrontConnEvent(int)));
    QSignalSpy bsw(m_ctrl, SIGNAL(bsw1statusChangedEvent(int)));
    m_vehicle->setClampPower(APP_COM_CLAMP_POWER_OFF);
    m_vehicle->setConnection(v::kPdcFront, APP_COM_CONN_STS_FAULT);
    m_vehicle->setConnection(v::kBsw1, APP_COM_CONN_STS_DISCONNECTED);
    settle();
    QCOMPARE(call("getIgnitionDate"), 0);
    QCOMPARE(aboxNote.count(), 1);
    QCOMPARE(front.count(), 1);
    QCOMPARE(front.at(0).at(0).toInt(), 0); // notifications carry only "connected or not"
    // Asking gives the full state, so only the getter tells a fault from a plain disconnect. The
    // signal above carried 0 for the fault.
    QCOMPARE(call("getPdcFrontConnState"), int(APP_COM_CONN_STS_FAULT));
    // No signal announces this change, yet the getter reports it.
    QCOMPARE(call("getBswConnState"), 0);
    QCOMPARE(bsw.count(), 0); // the service has no callback id for it
}

void tst_SimVehicle::lineToolQueryIsAnswered() {
    QSignalSpy asked(m_ctrl, SIGNAL(lineToolVer(int)));
    m_vehicle->lineToolQuery(9);
    settle();
    QCOMPARE(asked.count(), 1);
    QCOMPARE(asked.at(0).at(0).toInt(), 9);
    QMetaObject::invokeMethod(m_ctrl, "setCoreRpcState",
                              Q_ARG(QString, QStringLiteral("1.234.567890")), Q_ARG(int, 9));
    // The digits of "1.234.567890" without the dots are packed two to a byte after a leading zero
    // byte: 00 12 34 56 78 90. The rest of the 32 bytes stays zero.
    std::vector<uint8_t> expected(32, 0);
    const uint8_t head[] = {0x00, 0x12, 0x34, 0x56, 0x78, 0x90};
    std::copy(std::begin(head), std::end(head), expected.begin());
    QCOMPARE(fixture::hex(m_vehicle->state().versionReport), fixture::hex(expected));
}

namespace {
// Counts what the vehicle announces.
class Announcements : public v::Listener {
public:
    void notifying(const v::Notification&) override { ++count; }
    int count = 0;
};
} // namespace

void tst_SimVehicle::everySetIsAnnounced_data() {
    QTest::addColumn<int>("what");
    QTest::newRow("a climate item") << 0;
    QTest::newRow("a seat item") << 1;
    QTest::newRow("clamp power") << 2;
}

// A vehicle line sets a value and the unit announces it, also when it is the
// value it had (a scenario's way to make the plug-in read again); the units'
// own commands announce a change only.
void tst_SimVehicle::everySetIsAnnounced() {
    QFETCH(int, what);
    Announcements heard;
    m_vehicle->setListener(&heard);
    // Picks the setter by the row's number, so the three rows share one course of steps.
    const auto set = [this, what](int value) {
        if (what == 0)
            m_vehicle->setClimateItem(v::kBlower, value);
        else if (what == 1)
            m_vehicle->setSeatItem(v::kDriverHeat, value);
        else
            m_vehicle->setClampPower(value);
    };
    set(2);
    settle();
    // The first set may bring more than one announcement, so its count is taken as the base and
    // only the two repeats are measured against it.
    const int first = heard.count;
    QVERIFY(first >= 1);
    set(2);
    set(2);
    settle();
    // The two repeats are sent without settling between them, so this also shows that equal values
    // in a row are not merged into one announcement.
    QCOMPARE(heard.count, first + 2);
    // The listener is a local of this function, while the vehicle lives on into cleanup() and must
    // not call it there.
    m_vehicle->setListener(nullptr);
}

// Supplies main(). The include after it brings in the moc output, needed because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_MAIN(tst_SimVehicle)
#include "tst_sim_vehicle.moc"
