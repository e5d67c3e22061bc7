// Soak: four simulator worker threads inject a mixed stream of notifications
// (front and rear PDC frames, climate, seat and climate control unit changes,
// reverse camera, connection states, surround-view views), good and bad bytes
// alike, while the owning thread runs the queued slots, reads properties and
// keeps QML bindings on the controller alive. Afterwards the controller shows
// exactly the last state each stream sent, and no notification was handled
// twice; the workers outrun the owning thread, so a kind that has its bound
// of deliveries waiting has the newest of them take the state of any further
// notification.
//
// AC_SOAK_EVENTS sets the number of notifications (default 1000000, which
// takes seconds, under the sanitizers too), AC_SOAK_SEED the stream's seed.

#include <QQmlComponent>
#include <QtTest>

#include <atomic>
#include <memory>
#include <random>

#include "plugin_fixture.h"

namespace {

const uint16_t kFront = sim::codes::kPdcFrontFrame, kRear = sim::codes::kPdcRearFrame,
               kClimateNote = sim::codes::kClimateChanged, kSeatNote = sim::codes::kSeatChanged,
               kCcuNote = sim::codes::kUnitChanged, kView = sim::codes::kAvmViewChanged;

const char* kQml = R"(
import QtQml 2.15
QtObject {
    property int zoneA: acCtrl.iPDCZoneAStatus
    property int zoneD: acCtrl.iPDCZoneDStatus
    property int frm: acCtrl.iPDCZoneFRMStatus
    property int rl: acCtrl.iPDCZoneRLStatus
    property int blower: acCtrl.iBlowerStatus
    property int driverTemp: acCtrl.iDriverTempStatus
    property int ccuOff: acCtrl.iCcuOffStatus
    property int passengerVent: acCtrl.iPassengerVentStatus
    property int cvbsEvents: 0
    property int lastCvbs: -1
    property int frontConnEvents: 0
    property int lastFrontConn: -1
    property int views: 0
    property int lastView: -1
    property var conn: Connections {
        target: acCtrl
        function onCvbsStatusOn() { cvbsEvents++; lastCvbs = 1 }
        function onCvbsStatusOff() { cvbsEvents++; lastCvbs = 0 }
        function onPdcFrontConnEvent(pdcFrontCon) { frontConnEvents++; lastFrontConn = pdcFrontCon }
        function onAvmViewsChanged(viewData) { views++; lastView = viewData }
    }
}
)";

int envInt(const char* name, int fallback) {
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

std::vector<uint8_t> climateReply(std::mt19937& rng, bool last) {
    std::vector<uint8_t> r(25);
    for (uint8_t& b : r)
        b = static_cast<uint8_t>(rng() % 80); // mostly out of range for most fields
    if (last) {
        std::fill(r.begin(), r.end(), 0);
        r[2] = 5;   // blower
        r[4] = 3;   // air mode
        r[9] = 50;  // driver temperature
        r[10] = 33; // passenger temperature
        r[12] = 0;  // unit not off
        r[17] = 1;  // SYNC
    }
    return r;
}

// Every front frame either sets all five fields (a uniform pattern: fl = fr,
// flm = frm) or none (every byte outside its field's set), so that any copy of
// the record that mixes two frames shows up.
std::vector<uint8_t> frontFrame(std::mt19937& rng) {
    std::vector<uint8_t> f(12, 0xFF);
    if (rng() % 4 != 0) {
        const uint8_t sys = static_cast<uint8_t>(rng() % 4);
        const uint8_t corner = static_cast<uint8_t>(rng() % 3);
        const uint8_t middle = static_cast<uint8_t>(rng() % 5);
        f[0] = sys, f[1] = corner, f[2] = corner, f[4] = middle, f[5] = middle; // no-LIN layout
    }
    return f;
}

std::vector<uint8_t> rearFrame(std::mt19937& rng) {
    std::vector<uint8_t> f(20);
    for (uint8_t& b : f)
        b = static_cast<uint8_t>(rng() % 10);
    return f;
}

// A whole pattern, or the stream's last frame (fl 1, fr 2, flm 3, frm 4).
bool wholeFrame(const pdc_f_t& f) {
    const bool last = f.flStatus == 1 && f.frStatus == 2 && f.flmStatus == 3 && f.frmStatus == 4;
    return last || (f.flStatus == f.frStatus && f.flmStatus == f.frmStatus);
}

} // namespace

class tst_Soak : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void mixedStream();

private:
    QQmlEngine* m_engine = nullptr;
    CACCtrl* m_ctrl = nullptr;
    std::unique_ptr<QObject> m_qml;
};

void tst_Soak::initTestCase() {
    sim::reset();
    sim::setDebugCapture(false); // nobody reads the traces; they stay unformatted
    sim::setReply(sim::codes::kIgnition, {1});
    std::vector<uint8_t> coding(24, 0);
    coding[6] = 0x20; // variant 1: front frames in the no-LIN layout
    sim::setReply(sim::codes::kCoding, coding);
    sim::setReply(sim::codes::kPdcStatus, std::vector<uint8_t>(18, 0));
    m_engine = new QQmlEngine(this);
    m_ctrl = fixture::startPlugin(*m_engine);
    QVERIFY(m_ctrl != nullptr);
    QCOMPARE(CACLib::instance()->getPdcFrontInfoChanged().pdcCoding, uint8_t(1));
    QTRY_COMPARE(m_ctrl->getIgnitionDate(), 1);
    QQmlComponent component(m_engine);
    component.setData(kQml, QUrl());
    m_qml.reset(component.create());
    QVERIFY2(m_qml, qPrintable(component.errorString()));
    fixture::settle();
    sim::clearLog(); // the constructor's ignition poll, made before attachment
}

void tst_Soak::mixedStream() {
    const int total = envInt("AC_SOAK_EVENTS", 1000000);
    const unsigned seed = static_cast<unsigned>(envInt("AC_SOAK_SEED", 20240611));
    const int kWorkers = 4;
    const int perWorker = total / kWorkers;
    const int batch = 2000;
    qInfo("soak: %d notifications from %d workers, seed %u", perWorker * kWorkers, kWorkers, seed);

    // What each stream sent, counted on its own thread, read after waitIdle().
    struct Sent {
        int front = 0, rear = 0, climate = 0, seat = 0, video2 = 0, videoOther = 0, frontConn = 0,
            otherConn = 0, views = 0;
        int lastView = -1, lastFrontConn = -1, lastCvbs = -1;
    };
    Sent sent[kWorkers + 1];
    std::mt19937 rng[kWorkers + 1];
    for (int w = 1; w <= kWorkers; ++w)
        rng[w].seed(seed + static_cast<unsigned>(w));

    int acInfo = 0, seatInfo = 0, pdcChanges = 0;
    QObject counters; // the connections end with this function
    connect(m_ctrl, &CACCtrl::acInfoStatusChanged, &counters, [&] { ++acInfo; });
    connect(m_ctrl, &CACCtrl::acSeatInfoStatusChanged, &counters, [&] { ++seatInfo; });
    connect(m_ctrl, &CACCtrl::pdcchange, &counters, [&](int, int) { ++pdcChanges; });

    auto job = [&](int w, int count, bool last) {
        Sent& s = sent[w];
        std::mt19937& r = rng[w];
        for (int i = 0; i < count; ++i) {
            const bool final = last && i == count - 1;
            switch (w) {
            case 1: // front and rear PDC frames
                if (r() % 2 == 0 || final) {
                    std::vector<uint8_t> f = frontFrame(r);
                    if (final)
                        f = {1, 1, 2, 0, 3, 4, 0, 0, 0, 0, 0, 0};
                    sim::notifyCoreRpc(kFront, f);
                    ++s.front;
                }
                if (r() % 2 == 0 || final) {
                    std::vector<uint8_t> f = rearFrame(r);
                    if (final)
                        f = {1, 0, 4, 2, 0};
                    sim::notifyCoreRpc(kRear, f);
                    ++s.rear;
                }
                break;
            case 2: { // climate, seat and the climate control unit
                const unsigned kind = final ? 0 : r() % 3;
                sim::setReply(sim::codes::kClimateStatus, climateReply(r, final));
                if (kind == 0 || final) {
                    sim::notifyCoreRpc(kCcuNote, {static_cast<uint8_t>(final ? 1 : r() % 2)});
                    ++s.climate;
                } else if (kind == 1) {
                    sim::notifyCoreRpc(kClimateNote, {});
                    ++s.climate;
                }
                const std::vector<uint8_t> seat =
                    final ? std::vector<uint8_t>{0, 1, 2, 3, 0}
                          : std::vector<uint8_t>{uint8_t(r()), uint8_t(r() % 5), uint8_t(r() % 5),
                                                 uint8_t(r() % 5), uint8_t(r() % 5)};
                sim::setReply(sim::codes::kSeatStatus, seat);
                if (kind == 2 || final) {
                    sim::notifyCoreRpc(kSeatNote, {});
                    ++s.seat;
                }
                break;
            }
            case 3: { // reverse camera, with kinds that carry nothing
                const uint16_t kind = final ? 2 : static_cast<uint16_t>(r() % 4);
                const uint8_t status = final ? 2 : static_cast<uint8_t>(r() % 8);
                sim::notifyVideo(kind, status);
                if (kind == 2) {
                    ++s.video2;
                    s.lastCvbs = status == 1 || status == 2 ? 1 : 0;
                } else {
                    ++s.videoOther;
                }
                break;
            }
            case 4: { // connection states and the surround-view view
                const int id = final ? APP_COMM_ID_PDC_FRONT_CONN
                                     : APP_COMM_ID_PDC_FRONT_CONN + static_cast<int>(r() % 4);
                const int state = final ? 1 : static_cast<int>(r() % 4) - 1;
                sim::notifyCommon(id, state);
                if (id == APP_COMM_ID_PDC_FRONT_CONN) {
                    ++s.frontConn;
                    s.lastFrontConn = state == 1 ? 1 : 0;
                } else {
                    ++s.otherConn;
                }
                const uint8_t view = final ? 201 : static_cast<uint8_t>(r());
                sim::notifyCoreRpc(kView, {view});
                ++s.views;
                s.lastView = view;
                break;
            }
            }
        }
    };

    std::atomic<int> pending{0};
    int copies = 0;
    QString torn;
    QString badView;
    for (int done = 0; done < perWorker; done += batch) {
        const int n = std::min(batch, perWorker - done);
        const bool last = done + n >= perWorker;
        for (int w = 1; w <= kWorkers; ++w) {
            ++pending;
            sim::post(w, [&job, &pending, w, n, last] {
                job(w, n, last);
                --pending;
            });
        }
        // The owning thread keeps working while the workers send.
        while (pending.load() > 0) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            const pdc_f_t f = CACLib::instance()->getPdcFrontInfoChanged();
            ++copies;
            if (torn.isEmpty() && !wholeFrame(f))
                torn = QString("fl %1 fr %2 flm %3 frm %4")
                           .arg(f.flStatus)
                           .arg(f.frStatus)
                           .arg(f.flmStatus)
                           .arg(f.frmStatus);
            const int zoneA = m_qml->property("zoneA").toInt();
            const int zoneD = m_ctrl->property("iPDCZoneDStatus").toInt();
            if (badView.isEmpty() && (zoneA < 0 || zoneA > 15 || zoneD < 0 || zoneD > 15))
                badView = QString("zone A %1, zone D %2").arg(zoneA).arg(zoneD);
            m_ctrl->property("iBlowerStatus");
            m_ctrl->property("iDriverTempStatus");
        }
        sim::clearRecords(); // the climate reads leave one record each
    }
    sim::waitIdle();
    for (int i = 0; i < 5; ++i)
        fixture::settle();

    QVERIFY2(torn.isEmpty(), qPrintable("torn front record: " + torn));
    QVERIFY2(badView.isEmpty(), qPrintable(badView));
    QVERIFY(copies > 0);

    Sent all;
    for (int w = 1; w <= kWorkers; ++w) {
        const Sent& s = sent[w];
        all.front += s.front, all.rear += s.rear, all.climate += s.climate, all.seat += s.seat;
        all.video2 += s.video2, all.videoOther += s.videoOther, all.frontConn += s.frontConn;
        all.otherConn += s.otherConn, all.views += s.views;
    }
    const int notifications = all.front + all.rear + all.climate + all.seat + all.video2 +
                              all.videoOther + all.frontConn + all.otherConn + all.views;
    qInfo("soak: %d notifications handled (%d front, %d rear, %d climate, %d seat, %d video, "
          "%d connection, %d view), %d record copies on the owning thread",
          notifications, all.front, all.rear, all.climate, all.seat, all.video2 + all.videoOther,
          all.frontConn + all.otherConn, all.views, copies);
    QVERIFY2(notifications >= perWorker * kWorkers, qPrintable(QString::number(notifications)));

    // Each notification handled at most once, and the last one of every kind
    // always: a kind whose owning thread fell behind by its bound took only
    // the newest state of those that followed.
    qInfo("soak: %d PDC, %d climate and %d seat deliveries", pdcChanges, acInfo, seatInfo);
    QVERIFY2(pdcChanges >= 2 && pdcChanges <= all.front + all.rear,
             qPrintable(QString::number(pdcChanges)));
    QVERIFY2(acInfo >= 1 && acInfo <= all.climate, qPrintable(QString::number(acInfo)));
    QVERIFY2(seatInfo >= 1 && seatInfo <= all.seat, qPrintable(QString::number(seatInfo)));
    const int cvbsEvents = m_qml->property("cvbsEvents").toInt();
    const int frontConnEvents = m_qml->property("frontConnEvents").toInt();
    const int views = m_qml->property("views").toInt();
    qInfo("soak: %d video, %d front connection and %d view deliveries", cvbsEvents, frontConnEvents,
          views);
    QVERIFY2(cvbsEvents >= 1 && cvbsEvents <= all.video2, qPrintable(QString::number(cvbsEvents)));
    QVERIFY2(frontConnEvents >= 1 && frontConnEvents <= all.frontConn,
             qPrintable(QString::number(frontConnEvents)));
    QVERIFY2(views >= 1 && views <= all.views, qPrintable(QString::number(views)));

    // The last state of every stream, through the properties and the bindings.
    QCOMPARE(m_ctrl->property("iPDCZoneAStatus").toInt(), 5);  // code(1, 3)
    QCOMPARE(m_ctrl->property("iPDCZoneBStatus").toInt(), 11); // code(2, 4)
    QCOMPARE(m_ctrl->property("iPDCZoneCStatus").toInt(), 15); // code(0, 4)
    QCOMPARE(m_ctrl->property("iPDCZoneDStatus").toInt(), 7);  // code(2, 0)
    QCOMPARE(m_ctrl->property("iPDCZoneFLStatus").toInt(), 1);
    QCOMPARE(m_ctrl->property("iPDCZoneFRStatus").toInt(), 2);
    QCOMPARE(m_ctrl->property("iPDCZoneFLMStatus").toInt(), 3);
    QCOMPARE(m_ctrl->property("iPDCZoneFRMStatus").toInt(), 4);
    QCOMPARE(m_ctrl->property("iPDCZoneRLStatus").toInt(), 0);
    QCOMPARE(m_ctrl->property("iPDCZoneRLMStatus").toInt(), 4);
    QCOMPARE(m_ctrl->property("iPDCZoneRRStatus").toInt(), 2);
    QCOMPARE(m_ctrl->property("iPDCZoneRRMStatus").toInt(), 0);
    QCOMPARE(m_ctrl->getPDCFrontSystemStatus(), 1);
    QCOMPARE(m_ctrl->getPDCRearSystemStatus(), 1);
    QCOMPARE(m_ctrl->getPdcFrontSysStatus(), 1);
    QCOMPARE(m_ctrl->getPdcRearSysStatus(), 1);
    QCOMPARE(m_qml->property("zoneA").toInt(), 5);
    QCOMPARE(m_qml->property("zoneD").toInt(), 7);
    QCOMPARE(m_qml->property("frm").toInt(), 4);
    QCOMPARE(m_qml->property("rl").toInt(), 0);

    QCOMPARE(m_ctrl->property("iBlowerStatus").toInt(), 5);
    QCOMPARE(m_ctrl->property("iAirModeStatus").toInt(), 3);
    QCOMPARE(m_ctrl->property("iDriverTempStatus").toInt(), 50);
    QCOMPARE(m_ctrl->property("iPassengerTempStatus").toInt(), 33);
    QCOMPARE(m_ctrl->property("iSyncStatus").toInt(), 1);
    QCOMPARE(m_ctrl->property("iCcuOffStatus").toInt(), 0); // the unit was reported on last
    QCOMPARE(m_qml->property("blower").toInt(), 5);
    QCOMPARE(m_qml->property("driverTemp").toInt(), 50);
    QCOMPARE(m_qml->property("ccuOff").toInt(), 0);
    QCOMPARE(m_ctrl->property("iDriverHeatStatus").toInt(), 0);
    QCOMPARE(m_ctrl->property("iPassengerHeatStatus").toInt(), 1);
    QCOMPARE(m_ctrl->property("iDriverVentStatus").toInt(), 2);
    QCOMPARE(m_ctrl->property("iPassengerVentStatus").toInt(), 3);
    QCOMPARE(m_qml->property("passengerVent").toInt(), 3);

    QCOMPARE(m_qml->property("lastCvbs").toInt(), sent[3].lastCvbs);
    QCOMPARE(m_qml->property("lastCvbs").toInt(), 1);
    QCOMPARE(m_qml->property("lastFrontConn").toInt(), 1);
    QCOMPARE(m_qml->property("lastView").toInt(), 201);
    QCOMPARE(m_ctrl->getAvmViewData(), 201);

    QVERIFY2(fixture::errorLines().isEmpty(), qPrintable(fixture::errorLines().join("")));
}

QTEST_MAIN(tst_Soak)
#include "tst_soak.moc"
