// QML writes and calls with values far outside every range: the int extremes,
// numbers beyond int, NaN and the infinities. Commands carry the low bits of
// what the controller received and nothing else changes on the way out; the
// properties keep showing the vehicle's last status; the hit tests answer -1
// for points that are not points. UndefinedBehaviorSanitizer watches every
// conversion on the way.

#include <QQmlComponent>
#include <QtTest>

#include <climits>
#include <cmath>
#include <memory>

#include "plugin_fixture.h"
#include "signal_recorder.h"

namespace {

const char* kQml = R"(
import QtQml 2.2
QtObject {
    function write(name, v) { acCtrl[name] = v; }
    function read(name) { return acCtrl[name]; }
    function call1(name, v) { return acCtrl[name](v); }
    function call2(name, a, b) { return acCtrl[name](a, b); }
    function call3(name, a, b, c) { return acCtrl[name](a, b, c); }
}
)";

struct Command {
    const char* property;
    int field; // field of the climate record (-1: seat or flag property)
    int byte;  // byte of the frame that carries it (-1: none)
};

// The climate command properties with the field and frame byte of their item.
const Command kClimate[] = {
    {"iACStatus", 0, 0},
    {"iAutoStatus", 1, 1},
    {"iBlowerStatus", 2, 2},
    {"iDUALStatus", 3, -1},
    {"iAirModeStatus", 4, 4},
    {"iFrontDefrostStatus", 5, 5},
    {"iRearACStatus", 6, 6},
    {"iRearDefrostStatus", 7, 7},
    {"iRecirculationStatus", 8, 8},
    {"iDriverTempStatus", 9, 9},
    {"iPassengerTempStatus", 10, 10},
    {"iMaxStatus", 11, 11},
    {"iCcuOffStatus", 12, 12},
    {"iIonizerStatus", 13, 13},
    {"iAutoStatusPassenger", 14, 14},
    {"iBlowerStatusPassenger", 15, 15},
    {"iAirModeStatusPassenger", 16, 16},
    {"iSyncStatus", 17, 3},
};

// Seat properties: field of the seat record, which is also the byte of the frame.
const Command kSeat[] = {
    {"iDriverHeatStatus", 0, 0},
    {"iPassengerHeatStatus", 1, 1},
    {"iDriverVentStatus", 2, 2},
    {"iPassengerVentStatus", 3, 3},
};

const uint8_t kFill[18] = {1, 1, 15, 1, 15, 1, 1, 1, 1, 255, 255, 1, 1, 1, 1, 15, 15, 1};

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Value {
    const char* name;
    double v;
};
const Value kValues[] = {
    {"INT_MAX", double(INT_MAX)},
    {"INT_MIN", double(INT_MIN)},
    {"-1", -1.0},
    {"256", 256.0},
    {"1e12", 1e12},
    {"-1e12", -1e12},
    {"NaN", kNaN},
    {"Infinity", kInf},
    {"-Infinity", -kInf},
};

bool isInt(double v) {
    return std::isfinite(v) && v == std::trunc(v) && v >= INT_MIN && v <= INT_MAX;
}

uint8_t low8(int32_t v) {
    return static_cast<uint8_t>(static_cast<uint32_t>(v) & 0xFF);
}

// A valid climate status, so that every read-back has something to show.
std::vector<uint8_t> status() {
    std::vector<uint8_t> r(25, 0);
    r[2] = 4;   // blower
    r[9] = 44;  // driver temperature
    r[10] = 46; // passenger temperature
    r[12] = 1;
    return r;
}

QVariant js(QObject* o, const char* fn, QVariantList args) {
    QVariant ret;
    bool ok = false;
    switch (args.size()) {
    case 1:
        ok =
            QMetaObject::invokeMethod(o, fn, Q_RETURN_ARG(QVariant, ret), Q_ARG(QVariant, args[0]));
        break;
    case 2:
        ok = QMetaObject::invokeMethod(o, fn, Q_RETURN_ARG(QVariant, ret), Q_ARG(QVariant, args[0]),
                                       Q_ARG(QVariant, args[1]));
        break;
    case 3:
        ok = QMetaObject::invokeMethod(o, fn, Q_RETURN_ARG(QVariant, ret), Q_ARG(QVariant, args[0]),
                                       Q_ARG(QVariant, args[1]), Q_ARG(QVariant, args[2]));
        break;
    case 4:
        ok = QMetaObject::invokeMethod(o, fn, Q_RETURN_ARG(QVariant, ret), Q_ARG(QVariant, args[0]),
                                       Q_ARG(QVariant, args[1]), Q_ARG(QVariant, args[2]),
                                       Q_ARG(QVariant, args[3]));
        break;
    }
    if (!ok)
        qWarning("QML call %s failed", fn);
    return ret;
}

std::vector<uint8_t> lastCommand(unsigned opcode) {
    std::vector<uint8_t> out;
    for (const sim::Record& r : sim::records("core_rpc_send_command"))
        if (r.opcode == opcode)
            out = r.bytes;
    return out;
}

} // namespace

class tst_FaultsQml : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void climateWrite_data();
    void climateWrite();
    void seatWrite_data();
    void seatWrite();
    void flagWrite_data();
    void flagWrite();
    void invokables_data();
    void invokables();
    void hitTestsOnNonPoints_data();
    void hitTestsOnNonPoints();
    void statusStillWinsAfterwards();

private:
    void addValueRows(const QStringList& names);

    QQmlEngine* m_engine = nullptr;
    std::unique_ptr<QObject> m_qml;
    CACCtrl* m_ctrl = nullptr;
};

void tst_FaultsQml::initTestCase() {
    sim::reset();
    sim::setReply(sim::codes::kIgnition, {1});
    sim::setReply(sim::codes::kClimateStatus, status());
    sim::setReply(sim::codes::kSeatStatus, {0, 1, 2, 3, 1});
    m_engine = new QQmlEngine(this);
    m_ctrl = fixture::startPlugin(*m_engine);
    QVERIFY(m_ctrl != nullptr);
    QQmlComponent component(m_engine);
    component.setData(kQml, QUrl());
    m_qml.reset(component.create());
    QVERIFY2(m_qml, qPrintable(component.errorString()));
    m_ctrl->getACInfo();
    m_ctrl->getACSeatInfo();
    QCOMPARE(m_ctrl->getBlowerStatus(), 4);
}

void tst_FaultsQml::init() {
    m_ctrl->acAdjustMentTimerstop(); // a pending read-back of the last row, taken now
    sim::clearRecords();
    sim::clearLog();
}

void tst_FaultsQml::addValueRows(const QStringList& names) {
    QTest::addColumn<QString>("property");
    QTest::addColumn<double>("value");
    for (const QString& p : names)
        for (const Value& v : kValues)
            QTest::newRow(qPrintable(p + " = " + v.name)) << p << v.v;
}

void tst_FaultsQml::climateWrite_data() {
    QStringList names;
    for (const Command& c : kClimate)
        names << c.property;
    addValueRows(names);
}

// The frame is the fill values with the item's byte holding the low 8 bits of
// the value the controller stored; bytes 18 to 24 stay 0; the property still
// shows the status, and nothing is emitted.
void tst_FaultsQml::climateWrite() {
    QFETCH(QString, property);
    QFETCH(double, value);
    const Command* cmd = nullptr;
    for (const Command& c : kClimate)
        if (property == c.property)
            cmd = &c;
    QVERIFY(cmd != nullptr);
    const QByteArray name = property.toLatin1();
    const int before = m_ctrl->property(name).toInt();
    SignalRecorder rec(m_ctrl);

    js(m_qml.get(), "write", {property, value});

    const int32_t stored = reinterpret_cast<const int32_t*>(m_ctrl->getACInfoForVr())[cmd->field];
    if (isInt(value))
        QCOMPARE(stored, static_cast<int32_t>(value));
    const std::vector<uint8_t> frame = lastCommand(sim::codes::kClimateCommand);
    QCOMPARE(frame.size(), size_t(25));
    for (int b = 0; b < 18; ++b) {
        const uint8_t want = b == cmd->byte ? low8(stored) : kFill[b];
        QVERIFY2(frame[b] == want, qPrintable(QString("byte %1: %2").arg(b).arg(frame[b])));
    }
    for (int b = 18; b < 25; ++b)
        QCOMPARE(frame[b], uint8_t(0));
    QCOMPARE(m_ctrl->property(name).toInt(), before);
    QVERIFY2(rec.calls().isEmpty(), qPrintable(rec.calls().join(' ')));
    QVERIFY(fixture::errorLines().isEmpty());
}

void tst_FaultsQml::seatWrite_data() {
    QStringList names;
    for (const Command& c : kSeat)
        names << c.property;
    addValueRows(names);
}

void tst_FaultsQml::seatWrite() {
    QFETCH(QString, property);
    QFETCH(double, value);
    const Command* cmd = nullptr;
    for (const Command& c : kSeat)
        if (property == c.property)
            cmd = &c;
    QVERIFY(cmd != nullptr);
    const QByteArray name = property.toLatin1();
    const int before = m_ctrl->property(name).toInt();
    const acseat_setInfo_t old = *m_ctrl->getSeatInfoForVR();

    js(m_qml.get(), "write", {property, value});

    const acseat_setInfo_t now = *m_ctrl->getSeatInfoForVR();
    const int32_t* levels = reinterpret_cast<const int32_t*>(&now);
    const int32_t* oldLevels = reinterpret_cast<const int32_t*>(&old);
    if (isInt(value))
        QCOMPARE(levels[cmd->field], static_cast<int32_t>(value));
    const std::vector<uint8_t> frame = lastCommand(sim::codes::kSeatCommand);
    QCOMPARE(frame.size(), size_t(4));
    for (int b = 0; b < 4; ++b) {
        QCOMPARE(frame[b], low8(levels[b]));
        if (b != cmd->field)
            QCOMPARE(levels[b], oldLevels[b]);
    }
    QCOMPARE(m_ctrl->property(name).toInt(), before);
    // The seat record goes back to the status with the next seat status.
    m_ctrl->getACSeatInfo();
}

void tst_FaultsQml::flagWrite_data() {
    addValueRows({"iAirModeStatusflag", "iAirModeStatusPassengerflag"});
}

// Plain stores: no command, no signal, the value (as converted) reads back.
void tst_FaultsQml::flagWrite() {
    QFETCH(QString, property);
    QFETCH(double, value);
    SignalRecorder rec(m_ctrl);
    js(m_qml.get(), "write", {property, value});
    const int got = js(m_qml.get(), "read", {property}).toInt();
    if (isInt(value))
        QCOMPARE(got, static_cast<int>(value));
    QCOMPARE(m_ctrl->property(property.toLatin1()).toInt(), got);
    QVERIFY(sim::records("core_rpc_send_command").empty());
    QVERIFY2(rec.calls().isEmpty(), qPrintable(rec.calls().join(' ')));
}

void tst_FaultsQml::invokables_data() {
    QTest::addColumn<double>("value");
    for (const Value& v : kValues)
        QTest::newRow(v.name) << v.v;
}

void tst_FaultsQml::invokables() {
    QFETCH(double, value);
    QObject* q = m_qml.get();

    // Local change methods store what they get; the temperature getters refuse
    // anything outside 32 to 64.
    js(q, "call1", {"setBlowerStatusChange", value});
    if (isInt(value))
        QCOMPARE(m_ctrl->getBlowerStatus(), static_cast<int>(value));
    js(q, "call1", {"setDriverTempStatusChange", value});
    js(q, "call1", {"setPassengerTempStatusChange", value});
    for (const char* temp : {"iDriverTempStatus", "iPassengerTempStatus"}) {
        const int t = m_ctrl->property(temp).toInt();
        QVERIFY2(t == 0 || (t >= 32 && t <= 64), qPrintable(QString::number(t)));
    }

    // Touch: the low 16 bits of each coordinate and the low 8 of the click.
    js(q, "call3", {"setAVMPositionData", value, value, value});
    const std::vector<uint8_t> touch = lastCommand(sim::codes::kAvmTouch);
    QCOMPARE(touch.size(), size_t(5));
    QCOMPARE(touch[0], touch[2]);
    QCOMPARE(touch[1], touch[3]);
    QCOMPARE(touch[4], touch[0]);
    if (isInt(value)) {
        const uint32_t u = static_cast<uint32_t>(static_cast<int32_t>(value));
        QCOMPARE(touch[0], uint8_t(u & 0xFF));
        QCOMPARE(touch[1], uint8_t((u >> 8) & 0xFF));
    }

    js(q, "call1", {"setCCUControlSwitch", value});
    const std::vector<uint8_t> ccu = lastCommand(sim::codes::kUnitSwitch);
    QCOMPARE(ccu.size(), size_t(1));
    if (isInt(value))
        QCOMPARE(ccu[0], low8(static_cast<int32_t>(value)));

    // Passed on unchanged, whatever it is.
    js(q, "call1", {"setPdcState", value});
    const std::vector<sim::Record> pdc = sim::records("app_common_set_pdc_state");
    QCOMPARE(pdc.size(), size_t(1));
    if (isInt(value))
        QCOMPARE(pdc[0].value, static_cast<int>(value));

    // Neither 0 nor 1: the record goes out as the service initialised it.
    js(q, "call1", {"notifyAboxReverseStatues", value});
    const std::vector<sim::Record> abox = sim::records("app_common_set_abox_setting_status");
    QCOMPARE(abox.size(), size_t(1));
    if (isInt(value))
        QCOMPARE(abox[0].value, sim::aboxDefaults().start_mute_mhu_state);

    // A kind that is no kind sends 32 zero bytes, however long the string.
    js(q, "call2", {"setCoreRpcState", QString(100000, QChar('7')), value});
    if (isInt(value)) {
        QCOMPARE(lastCommand(sim::codes::kVersionReport), std::vector<uint8_t>(32, 0));
    }

    // The VR client's entry points take no care either.
    const int kind = isInt(value) ? static_cast<int>(value) : INT_MIN;
    ac_setInfo_t extremes;
    for (int i = 0; i < 18; ++i)
        reinterpret_cast<int32_t*>(&extremes)[i] = i % 2 ? INT_MIN : INT_MAX;
    sim::clearRecords();
    m_ctrl->setACInfoForVR(extremes, kind);
    const std::vector<uint8_t> frame = lastCommand(sim::codes::kClimateCommand);
    QCOMPARE(frame.size(), size_t(25));
    QCOMPARE(std::vector<uint8_t>(frame.begin(), frame.begin() + 18),
             std::vector<uint8_t>(kFill, kFill + 18));
    m_ctrl->setACSeatInfoForVR(kind, kind);
    QVERIFY(sim::records("core_rpc_send_command").size() == 1); // no seat command
    QVERIFY(fixture::errorLines().isEmpty());
}

void tst_FaultsQml::hitTestsOnNonPoints_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::newRow("NaN, NaN") << kNaN << kNaN;
    QTest::newRow("NaN, 100") << kNaN << 100.0;
    QTest::newRow("100, NaN") << 100.0 << kNaN;
    QTest::newRow("Infinity, 100") << kInf << 100.0;
    QTest::newRow("-Infinity, 100") << -kInf << 100.0;
    QTest::newRow("100, Infinity") << 100.0 << kInf;
    QTest::newRow("1e308, -1e308") << 1e308 << -1e308;
    QTest::newRow("-1e308, 1e308") << -1e308 << 1e308;
    QTest::newRow("INT_MAX, INT_MIN") << double(INT_MAX) << double(INT_MIN);
}

void tst_FaultsQml::hitTestsOnNonPoints() {
    QFETCH(double, x);
    QFETCH(double, y);
    for (const char* fn :
         {"headerTouchCheck", "driverHeaderTouchCheck", "passengerheaderTouchCheck"}) {
        const QVariant zone = js(m_qml.get(), "call2", {fn, x, y});
        QVERIFY2(zone.toInt() == -1, qPrintable(QString("%1: %2").arg(fn).arg(zone.toInt())));
    }
}

// After all of it, the vehicle's status is what the screen shows again.
void tst_FaultsQml::statusStillWinsAfterwards() {
    js(m_qml.get(), "write", {"iBlowerStatus", double(INT_MAX)});
    js(m_qml.get(), "call1", {"setBlowerStatusChange", double(INT_MIN)});
    QSignalSpy changed(m_ctrl, SIGNAL(acInfoStatusChanged()));
    m_ctrl->acAdjustMentTimerstop(); // the read-back, at once
    QCOMPARE(changed.count(), 1);
    QCOMPARE(js(m_qml.get(), "read", {"iBlowerStatus"}).toInt(), 4);
    QCOMPARE(js(m_qml.get(), "read", {"iDriverTempStatus"}).toInt(), 44);
    QCOMPARE(js(m_qml.get(), "read", {"iPassengerTempStatus"}).toInt(), 46);
}

QTEST_MAIN(tst_FaultsQml)
#include "tst_faults_qml.moc"
