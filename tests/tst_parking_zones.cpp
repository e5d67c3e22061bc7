// The controller's PDC display: zone codes and sensor values as QML properties,
// the order of the state signals for every pair of side states, the on/off
// reports and the coding gate of the front report.

#include <QQmlComponent>
#include <QtTest>

#include "signal_recorder.h"
#include "tst_parking_common.h"

using namespace parking;

// The data columns carry Front and Rear inside a QVariant, which needs both declared as metatypes.
// The macro specialises a Qt template, so it stands outside the namespaces and takes qualified
// names.
Q_DECLARE_METATYPE(parking::Front)
Q_DECLARE_METATYPE(parking::Rear)

namespace {

// An unknown property name gives an invalid QVariant, whose toInt() is 0, so a misspelt name reads
// like a sensor at 0 and does not fail by itself.
int prop(QObject* o, const char* name) {
    return o->property(name).toInt();
}

int invokeInt(QObject* o, const char* method) {
    int value = -999;
    const bool ok = QMetaObject::invokeMethod(o, method, Q_RETURN_ARG(int, value));
    return ok ? value : -998;
}

// One string for the whole front side, so a single QCOMPARE shows all the values when one differs.
// The state comes from getPDCFrontSystemStatus and is derived: it can be 3 while the raw system
// status is 1. Do not mix it up with getPdcFrontSysStatus, which the tests compare with the 1 or 0
// of the on/off report.
QString frontProps(QObject* c) {
    return QString::asprintf("A=%d B=%d FL=%d FLM=%d FR=%d FRM=%d state=%d",
                             prop(c, "iPDCZoneAStatus"), prop(c, "iPDCZoneBStatus"),
                             prop(c, "iPDCZoneFLStatus"), prop(c, "iPDCZoneFLMStatus"),
                             prop(c, "iPDCZoneFRStatus"), prop(c, "iPDCZoneFRMStatus"),
                             invokeInt(c, "getPDCFrontSystemStatus"));
}

QString rearProps(QObject* c) {
    return QString::asprintf("C=%d D=%d RL=%d RLM=%d RR=%d RRM=%d state=%d",
                             prop(c, "iPDCZoneCStatus"), prop(c, "iPDCZoneDStatus"),
                             prop(c, "iPDCZoneRLStatus"), prop(c, "iPDCZoneRLMStatus"),
                             prop(c, "iPDCZoneRRStatus"), prop(c, "iPDCZoneRRMStatus"),
                             invokeInt(c, "getPDCRearSystemStatus"));
}

// The lists are pieces that the tests join in emission order. A side in fault yields kError in
// place of the active lists. With no fault, each active side adds its own list, front first, and
// kDisable follows unless both are active. Front on with rear off gives kFrontActive + kDisable,
// so pdcZoneFrontStatusChanged comes twice in that pass.
const QStringList kError = {"pdcError", "pdcZoneFrontStatusChanged", "pdcZoneRearStatusChanged"};
const QStringList kDisable = {"pdcDisable", "pdcZoneFrontStatusChanged",
                              "pdcZoneRearStatusChanged"};
const QStringList kFrontActive = {"pdcZoneAStatusChanged", "pdcZoneBStatusChanged",
                                  "pdcZoneFrontStatusChanged"};
const QStringList kRearActive = {"pdcZoneCStatusChanged", "pdcZoneDStatusChanged",
                                 "pdcZoneRearStatusChanged"};

const Front kFrontOff{0, 0, 0, 0, 0};
// The two structs order their sensors differently. Front is system, FL, FR, FLM, FRM, so {1, 1, 2,
// 3, 4} reads back as FL=1 FLM=3 FR=2 FRM=4.
const Front kFrontOn{1, 1, 2, 3, 4};
const Rear kRearOff{0, 0, 0, 0, 0};
// Rear is system, RL, RLM, RR, RRM: {1, 0, 4, 2, 0} reads back as RL=0 RLM=4 RR=2 RRM=0.
const Rear kRearOn{1, 0, 4, 2, 0};

} // namespace

// All tests share one controller, which keeps state between them. Qt Test calls init() before each
// test function and each data row, so both sides start off and the coding variant is 1. Off frames
// do not clear the zone codes, so a test that compares codes sends an active frame first.
class tst_ParkingZones : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void signalOrder_data();
    void signalOrder();
    void frontCodingGate_data();
    void frontCodingGate();
    void gateOpensOnlyWithSuccessfulStatusRead();
    void activeFrontZones();
    void faultKeepsZones();
    void rearZonesAndFault();
    void getPDCInfoRunsBothSlots();
    void qmlFollowsZones();

private:
    void sendFront(const Front& f) { sim::notifyCoreRpc(kFrontOpcode, frontFrame(1, f)); }
    void sendRear(const Rear& r) { sim::notifyCoreRpc(kRearOpcode, rearFrame(r)); }

    QQmlEngine m_engine;
    CACCtrl* m_ctrl = nullptr;
};

void tst_ParkingZones::initTestCase() {
    sim::reset();
    m_ctrl = fixture::startPlugin(m_engine);
    QVERIFY(m_ctrl != nullptr);
}

// Variant 1 (no LIN), and a status read that found it: the front reports.
void tst_ParkingZones::init() {
    reattach(m_ctrl, kCodingByteNoLin);
    sendFront(kFrontOff);
    sendRear(kRearOff);
}

// The rows pin down two rules. pdcOn or pdcOff follows the raw system status of the side whose
// frame came last: on for 1, off for 0, 2 or 3. pdcchange carries 1 or 0 for both sides, rear
// first. With front 1 and rear 0, a front frame reports pdcOn and a rear frame pdcOff, yet both
// end with pdcchange(0,1).
void tst_ParkingZones::signalOrder_data() {
    QTest::addColumn<Front>("front");
    QTest::addColumn<Rear>("rear");
    QTest::addColumn<bool>("frontLast"); // which side's frame is recorded
    QTest::addColumn<QStringList>("order");

    const Front frontSys2{2, 0, 0, 0, 0};
    const Front frontSys3{3, 1, 1, 1, 1};
    const Rear rearSys2{2, 1, 1, 1, 1};
    const Rear rearSensorFault{1, 7, 0, 0, 0}; // raw system 1, derived 3

    QTest::newRow("F0 R0, front") << kFrontOff << kRearOff << true
                                  << kDisable + QStringList{"pdcOff", "pdcchange(0,0)"};
    QTest::newRow("F0 R0, rear") << kFrontOff << kRearOff << false
                                 << kDisable + QStringList{"pdcOff", "pdcchange(0,0)"};
    QTest::newRow("F1 R0, front") << kFrontOn << kRearOff << true
                                  << kFrontActive + kDisable +
                                         QStringList{"pdcOn", "pdcchange(0,1)"};
    QTest::newRow("F1 R0, rear") << kFrontOn << kRearOff << false
                                 << kFrontActive + kDisable +
                                        QStringList{"pdcOff", "pdcchange(0,1)"};
    QTest::newRow("F0 R1, rear") << kFrontOff << kRearOn << false
                                 << kRearActive + kDisable + QStringList{"pdcOn", "pdcchange(1,0)"};
    QTest::newRow("F0 R1, front") << kFrontOff << kRearOn << true
                                  << kRearActive + kDisable +
                                         QStringList{"pdcOff", "pdcchange(1,0)"};
    QTest::newRow("F1 R1, front") << kFrontOn << kRearOn << true
                                  << kFrontActive + kRearActive +
                                         QStringList{"pdcOn", "pdcchange(1,1)"};
    QTest::newRow("F1 R1, rear") << kFrontOn << kRearOn << false
                                 << kFrontActive + kRearActive +
                                        QStringList{"pdcOn", "pdcchange(1,1)"};
    QTest::newRow("F2 R1, front") << frontSys2 << kRearOn << true
                                  << kError + QStringList{"pdcOff", "pdcchange(1,0)"};
    QTest::newRow("F3 R0, front") << frontSys3 << kRearOff << true
                                  << kError + QStringList{"pdcOff", "pdcchange(0,0)"};
    QTest::newRow("F1 R2, front") << kFrontOn << rearSys2 << true
                                  << kError + QStringList{"pdcOn", "pdcchange(0,1)"};
    QTest::newRow("F0 R2, rear") << kFrontOff << rearSys2 << false
                                 << kError + QStringList{"pdcOff", "pdcchange(0,0)"};
    // A sensor fault on a side whose raw system status is 1 still reports on.
    QTest::newRow("F1 R3 by sensor, rear")
        << kFrontOn << rearSensorFault << false << kError + QStringList{"pdcOn", "pdcchange(1,1)"};
    QTest::newRow("F3 by sensor R1, front") << Front{1, 1, 1, 1, 7} << kRearOn << true
                                            << kError + QStringList{"pdcOn", "pdcchange(1,1)"};
}

// One recorder of every controller signal; the other side's frame comes first.
void tst_ParkingZones::signalOrder() {
    QFETCH(Front, front);
    QFETCH(Rear, rear);
    QFETCH(bool, frontLast);
    QFETCH(QStringList, order);
    if (frontLast)
        sendRear(rear);
    else
        sendFront(front);
    // Created after the first frame, so the list holds the second pass alone. No event loop runs
    // before the comparison, so the signals have to be emitted before the notify call returns.
    SignalRecorder recorder(m_ctrl);
    if (frontLast)
        sendFront(front);
    else
        sendRear(rear);
    QCOMPARE(recorder.calls(), order);
}

void tst_ParkingZones::frontCodingGate_data() {
    QTest::addColumn<int>("byte6");
    QTest::addColumn<bool>("reports");
    QTest::newRow("variant 0: silent") << int(kCodingByteZero) << false;
    QTest::newRow("variant 1: reports") << int(kCodingByteNoLin) << true;
    QTest::newRow("variant 7: reports") << int(kCodingByteLin) << true;
}

// The gate holds back only the front's report. With variant 0 the zone signals and kDisable still
// arrive, but pdcOn and pdcchange do not. The stored front status stays 0, which the rear report
// after it shows as pdcchange(1,0).
void tst_ParkingZones::frontCodingGate() {
    QFETCH(int, byte6);
    QFETCH(bool, reports);
    reattach(m_ctrl, static_cast<uint8_t>(byte6));
    const int variant = int(CACLib::instance()->getPdcFrontInfoChanged().pdcCoding);
    sendRear(kRearOff);

    SignalRecorder recorder(m_ctrl);
    sim::notifyCoreRpc(kFrontOpcode, frontFrame(variant, kFrontOn));
    QStringList expected = kFrontActive + kDisable;
    if (reports)
        expected << "pdcOn"
                 << "pdcchange(0,1)";
    QCOMPARE(recorder.calls(), expected);
    QCOMPARE(invokeInt(m_ctrl, "getPdcFrontSysStatus"), reports ? 1 : 0);

    // The rear reports whatever the coding.
    recorder.clear();
    sendRear(kRearOn);
    QCOMPARE(recorder.calls().mid(recorder.calls().size() - 2),
             (QStringList{"pdcOn", QString("pdcchange(1,%1)").arg(reports ? 1 : 0)}));
    QCOMPARE(invokeInt(m_ctrl, "getPdcRearSysStatus"), 1);
}

// A coding read that finds a variant is not enough: pdcCoding comes with the
// status read, so the front stays silent while that read fails.
void tst_ParkingZones::gateOpensOnlyWithSuccessfulStatusRead() {
    // Closes the gate that init() opened. The coding reply then names the LIN variant while the
    // status reply returns -1, so registerCallBack() can find a variant but gets no pdcCoding to
    // go with it.
    reattach(m_ctrl, kCodingByteZero);
    sim::setReply(kCodingOpcode, codingReply(kCodingByteLin));
    sim::setReply(kStatusOpcode, std::vector<uint8_t>(18, 0), -1);
    m_ctrl->registerCallBack();

    SignalRecorder recorder(m_ctrl);
    sim::notifyCoreRpc(kFrontOpcode, frontFrame(7, kFrontOn));
    QVERIFY2(!recorder.names().contains("pdcOn"), qPrintable(recorder.calls().join(' ')));
    QCOMPARE(recorder.count("pdcchange"), 0);

    // The same status bytes, now without the failure: getPDCInfo() brings pdcCoding and the gate
    // opens. The signals of that read are cleared below, so only the frame's own pass is looked
    // at.
    sim::setReply(kStatusOpcode, std::vector<uint8_t>(18, 0));
    m_ctrl->getPDCInfo();
    recorder.clear();
    sim::notifyCoreRpc(kFrontOpcode, frontFrame(7, kFrontOn));
    QCOMPARE(recorder.calls().mid(recorder.calls().size() - 2),
             (QStringList{"pdcOn", "pdcchange(0,1)"}));
}

void tst_ParkingZones::activeFrontZones() {
    sendFront(kFrontOn);
    QCOMPARE(frontProps(m_ctrl), QString("A=5 B=11 FL=1 FLM=3 FR=2 FRM=4 state=1"));
    QCOMPARE(invokeInt(m_ctrl, "getPdcFrontSysStatus"), 1);

    // Of the sensors only FR is set: B becomes 7 and A falls from 5 to 1, so an active frame
    // replaces a code even where the sensors read 0.
    sendFront({1, 0, 2, 0, 0});
    QCOMPARE(frontProps(m_ctrl), QString("A=1 B=7 FL=0 FLM=0 FR=2 FRM=0 state=1"));
    sendFront({1, 0, 0, 4, 4});
    QCOMPARE(frontProps(m_ctrl), QString("A=15 B=15 FL=0 FLM=4 FR=0 FRM=4 state=1"));

    // Going off keeps the zone codes; only the sensor values drop to 0.
    sendFront(kFrontOff);
    QCOMPARE(frontProps(m_ctrl), QString("A=15 B=15 FL=0 FLM=0 FR=0 FRM=0 state=0"));
    QCOMPARE(invokeInt(m_ctrl, "getPdcFrontSysStatus"), 0);
}

void tst_ParkingZones::faultKeepsZones() {
    sendFront(kFrontOn);
    SignalRecorder recorder(m_ctrl);
    // One sensor at 7, here FRM, is enough for a fault: all four sensor values turn to -1 and the
    // derived state to 3, while codes 5 and 11 stay. The raw status is still 1, so the pass ends
    // in pdcOn.
    sendFront({1, 1, 2, 3, 7});
    QCOMPARE(frontProps(m_ctrl), QString("A=5 B=11 FL=-1 FLM=-1 FR=-1 FRM=-1 state=3"));
    QCOMPARE(recorder.calls(), (kError + QStringList{"pdcOn", "pdcchange(0,1)"}));

    sendFront({2, 0, 0, 0, 0});
    QCOMPARE(frontProps(m_ctrl), QString("A=5 B=11 FL=-1 FLM=-1 FR=-1 FRM=-1 state=2"));
    QCOMPARE(invokeInt(m_ctrl, "getPdcFrontSysStatus"), 0);
}

void tst_ParkingZones::rearZonesAndFault() {
    sendRear(kRearOn);
    QCOMPARE(rearProps(m_ctrl), QString("C=15 D=7 RL=0 RLM=4 RR=2 RRM=0 state=1"));
    sendRear({1, 1, 1, 0, 3});
    QCOMPARE(rearProps(m_ctrl), QString("C=3 D=14 RL=1 RLM=1 RR=0 RRM=3 state=1"));

    SignalRecorder recorder(m_ctrl);
    sendRear({2, 0, 0, 0, 0});
    QCOMPARE(rearProps(m_ctrl), QString("C=3 D=14 RL=-1 RLM=-1 RR=-1 RRM=-1 state=2"));
    QCOMPARE(recorder.calls(), (kError + QStringList{"pdcOff", "pdcchange(0,0)"}));
    QCOMPARE(invokeInt(m_ctrl, "getPdcRearSysStatus"), 0);
}

// QML's getPDCInfo() reads the status anew: front pass, then rear pass.
void tst_ParkingZones::getPDCInfoRunsBothSlots() {
    // no LIN: front {1, 1, 2, 3, 4}, rear {1, 0, 4, 2, 0}
    sim::setReply(kStatusOpcode, {1, 1, 2, 1, 0, 4, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 4});
    SignalRecorder recorder(m_ctrl);
    QVERIFY(QMetaObject::invokeMethod(m_ctrl, "getPDCInfo"));
    // The front pass runs while the rear is still off from init(), so it has kDisable and ends in
    // pdcchange(0,1). The rear pass then finds both sides on, repeats the front's list and has no
    // kDisable.
    const QStringList expected = kFrontActive + kDisable + QStringList{"pdcOn", "pdcchange(0,1)"} +
                                 kFrontActive + kRearActive +
                                 QStringList{"pdcOn", "pdcchange(1,1)"};
    QCOMPARE(recorder.calls(), expected);
    // The front's values are split in the reply: system, FL and FR are its first three bytes,
    // FLM=3 and FRM=4 its last two. Bytes 3 to 7 are the rear in struct order.
    QCOMPARE(frontProps(m_ctrl), QString("A=5 B=11 FL=1 FLM=3 FR=2 FRM=4 state=1"));
    QCOMPARE(rearProps(m_ctrl), QString("C=15 D=7 RL=0 RLM=4 RR=2 RRM=0 state=1"));
}

// The object is built before the frames arrive, so the values read later prove that the NOTIFY
// signals run the bindings again. It uses the engine given to startPlugin(), where the name acCtrl
// is known.
void tst_ParkingZones::qmlFollowsZones() {
    QQmlComponent component(&m_engine);
    component.setData("import QtQml 2.15\n"
                      "QtObject {\n"
                      "  property int zoneA: acCtrl.iPDCZoneAStatus\n"
                      "  property int zoneD: acCtrl.iPDCZoneDStatus\n"
                      "  property int frm: acCtrl.iPDCZoneFRMStatus\n"
                      "  property int errors: 0\n"
                      "  property string change: ''\n"
                      "  property var c: Connections {\n"
                      "    target: acCtrl\n"
                      "    function onPdcError() { errors++ }\n"
                      "    function onPdcchange(m_pdcRearSystemStatus, m_pdcFrontSystemStatus) {\n"
                      "      change = m_pdcRearSystemStatus + ',' + m_pdcFrontSystemStatus }\n"
                      "  }\n"
                      "}\n",
                      QUrl());
    QScopedPointer<QObject> item(component.create());
    QVERIFY2(item, qPrintable(component.errorString()));

    sendFront(kFrontOn);
    sendRear(kRearOn);
    QCOMPARE(item->property("zoneA").toInt(), 5);
    QCOMPARE(item->property("zoneD").toInt(), 7);
    QCOMPARE(item->property("frm").toInt(), 4);
    QCOMPARE(item->property("change").toString(), QString("1,1"));

    sendFront({3, 0, 0, 0, 0});
    QCOMPARE(item->property("errors").toInt(), 1);
    QCOMPARE(item->property("frm").toInt(), -1);
    QCOMPARE(item->property("zoneA").toInt(), 5);
    QCOMPARE(item->property("change").toString(), QString("1,0"));
}

QTEST_MAIN(tst_ParkingZones)
#include "tst_parking_zones.moc"
