// The climate pop-up pages: which pages close when one opens, the order of the
// hide and show signals, the status a receiver sees while they are delivered,
// and the three page timers.

#include <QElapsedTimer>
#include <QtTest>

#include "climate_support.h"

using namespace climatetest;

namespace {
// These names are spliced into "get…PageStatus" and "set…PageStatus" for lookup by name, so they
// must match the controller's spelling exactly. Their order fixes the digit positions in
// statuses(): with DriverTemp alone shown the string is "1 0 1 1 1". Reordering them changes the
// meaning of the expected strings below.
const char* const kPages[] = {"Adjustment", "DriverTemp", "PassengerTemp", "DriverSeat",
                              "PassengerSeat"};
}

// Drives the page toggles and page timers of one controller that lives through the whole run, so a
// page or timer left on by one test would reach the next unless init() undoes it. A typical test
// brings pages up with open(), performs one action, then compares the recorded signals and the
// status string. Toggles are invoked by name and deliver their signals before returning, while
// timer tests have to spin the event loop or trigger timeout() themselves.
class tst_ClimatePages : public climatetest::ClimateTest {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void toggle_data();
    void toggle();
    void statusDuringDelivery_data();
    void statusDuringDelivery();
    void toggleTraces();
    void statusReadLeavesPages();
    void timerStartStop_data();
    void timerStartStop();
    void driverTempTimerShowsAgain();
    void passengerTempTimerClosesDriverTemp();
    void adjustmentTimerRestarts();
    void adjustmentTimerExpiryToggles();
    void adjustmentStopReadsStatus();
    void adjustmentButtonStopDoesNotRead();

private:
    int status(const QString& page);
    QString statuses();
    void togglePage(const QString& page);
    bool open(const QStringList& pages);
};

// A failure here makes Qt Test skip the test functions, which use m_ctrl and the timers without
// checking them again. The last check pins the starting state: the five pages begin hidden.
void tst_ClimatePages::initTestCase() {
    startUp();
    QVERIFY(m_ctrl != nullptr);
    QVERIFY2(m_timers.complete(), "the parentless timers were not found");
    QCOMPARE(statuses(), QString("1 1 1 1 1"));
}

// Returns the shared controller to five hidden pages and three stopped timers. Timers go first so
// that no expiry can reopen a page once the loop has closed it. The adjustment timer is stopped
// through the btn variant because acAdjustMentTimerstop would also read the climate status.
void tst_ClimatePages::init() {
    m_ctrl->acAdjustMentbtnTimerstop();
    m_ctrl->acDriverTempTimerstop();
    m_ctrl->acPassengerTimerstop();
    // The setters toggle, so calling one on a hidden page would open it; hence the status check
    // first. Hiding a page opens no other, so one pass is enough.
    for (const char* page : kPages)
        if (status(page) == 0)
            togglePage(page);
    // timerStartStop and adjustmentButtonStopDoesNotRead expect an empty recorder without clearing
    // it themselves, so the hide signals from the loop above must not remain once init() is done.
    reattach();
    // The callback set in statusDuringDelivery captures that function's locals by reference, so it
    // must not outlive the test.
    m_rec->onSignal = nullptr;
}

// The -1 survives if the getter cannot be invoked. It is neither shown nor hidden, so open()
// returns false and a comparison of statuses() fails, while init() leaves such a page alone.
int tst_ClimatePages::status(const QString& page) {
    int value = -1;
    QMetaObject::invokeMethod(m_ctrl, qPrintable("get" + page + "PageStatus"),
                              Q_RETURN_ARG(int, value));
    return value;
}

// Adjustment, driver temperature, passenger temperature, driver seat,
// passenger seat; 0 shown, 1 hidden.
QString tst_ClimatePages::statuses() {
    // Reading the statuses has a side effect: the adjustment and temperature getters write a trace
    // line. Tests that compare get traces therefore clear the log after the last call to this
    // helper.
    QStringList out;
    for (const char* page : kPages)
        out << QString::number(status(page));
    return out.join(' ');
}

void tst_ClimatePages::togglePage(const QString& page) {
    // QVERIFY returns from this helper alone. If the invocation fails, the test is marked as
    // failed, but the caller carries on with its next statement.
    QVERIFY(QMetaObject::invokeMethod(m_ctrl, qPrintable("set" + page + "PageStatus")));
}

// Shows the pages in the given order, starting from the hidden state init() leaves. Order matters
// because opening one page may close another: {"Adjustment", "DriverTemp"} ends with both shown,
// whereas the reverse order would end at "0 1 1 1 1". A page named twice would be hidden again by
// its second toggle and give false. An empty list just clears the log and the recorder.
bool tst_ClimatePages::open(const QStringList& pages) {
    for (const QString& page : pages) {
        togglePage(page);
        if (status(page) != 0)
            return false;
    }
    // Drops the traces and signals of the setup, so that a test compares what its own action
    // produced.
    sim::clearLog();
    m_rec->clear();
    return true;
}

// The columns are the pages opened beforehand, the page toggled, the exact signals in order, and
// the final statuses. Adjustment can share the screen with one temperature page; the other pairs
// close one another, which is why no row starts with two temperature pages or with a seat page
// beside another page.
void tst_ClimatePages::toggle_data() {
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("signalOrder");
    QTest::addColumn<QString>("after");

    const QStringList none;
    // From the fully hidden state a toggle emits its own show signal and nothing else, with no
    // hide signal for pages that were hidden already.
    QTest::newRow("show adjustment")
        << none << "Adjustment" << QStringList{"showAdjustment"} << "0 1 1 1 1";
    QTest::newRow("show driver temp")
        << none << "DriverTemp" << QStringList{"showDriverTemp"} << "1 0 1 1 1";
    QTest::newRow("show passenger temp")
        << none << "PassengerTemp" << QStringList{"showPassengerTemp"} << "1 1 0 1 1";
    QTest::newRow("show driver seat")
        << none << "DriverSeat" << QStringList{"showDriverSeat"} << "1 1 1 0 1";
    QTest::newRow("show passenger seat")
        << none << "PassengerSeat" << QStringList{"showPassengerSeat"} << "1 1 1 1 0";

    // Toggling a shown page hides it and opens nothing in its place. The last two rows of this
    // group start with two pages up and check that the other one is untouched.
    QTest::newRow("hide adjustment") << QStringList{"Adjustment"} << "Adjustment"
                                     << QStringList{"hideAdjustment"} << "1 1 1 1 1";
    QTest::newRow("hide driver temp") << QStringList{"DriverTemp"} << "DriverTemp"
                                      << QStringList{"hideDriverTemp"} << "1 1 1 1 1";
    QTest::newRow("hide passenger temp") << QStringList{"PassengerTemp"} << "PassengerTemp"
                                         << QStringList{"hidePassengerTemp"} << "1 1 1 1 1";
    QTest::newRow("hide driver seat") << QStringList{"DriverSeat"} << "DriverSeat"
                                      << QStringList{"hideDriverSeat"} << "1 1 1 1 1";
    QTest::newRow("hide passenger seat") << QStringList{"PassengerSeat"} << "PassengerSeat"
                                         << QStringList{"hidePassengerSeat"} << "1 1 1 1 1";
    QTest::newRow("hide adjustment, driver temp stays")
        << QStringList{"Adjustment", "DriverTemp"} << "Adjustment" << QStringList{"hideAdjustment"}
        << "1 0 1 1 1";
    QTest::newRow("hide driver temp, adjustment stays")
        << QStringList{"Adjustment", "DriverTemp"} << "DriverTemp" << QStringList{"hideDriverTemp"}
        << "0 1 1 1 1";

    // Opening the adjustment page closes whichever temperature or seat page is up, and that page's
    // hide signal comes before showAdjustment.
    QTest::newRow("adjustment over driver temp")
        << QStringList{"DriverTemp"} << "Adjustment"
        << QStringList{"hideDriverTemp", "showAdjustment"} << "0 1 1 1 1";
    QTest::newRow("adjustment over passenger temp")
        << QStringList{"PassengerTemp"} << "Adjustment"
        << QStringList{"hidePassengerTemp", "showAdjustment"} << "0 1 1 1 1";
    QTest::newRow("adjustment over driver seat")
        << QStringList{"DriverSeat"} << "Adjustment"
        << QStringList{"hideDriverSeat", "showAdjustment"} << "0 1 1 1 1";
    QTest::newRow("adjustment over passenger seat")
        << QStringList{"PassengerSeat"} << "Adjustment"
        << QStringList{"hidePassengerSeat", "showAdjustment"} << "0 1 1 1 1";

    // The rule is not symmetric: a temperature page opens on top of the adjustment page without
    // closing it, so Adjustment stays 0 here. The other temperature page and the seat pages do get
    // closed.
    QTest::newRow("driver temp over adjustment") << QStringList{"Adjustment"} << "DriverTemp"
                                                 << QStringList{"showDriverTemp"} << "0 0 1 1 1";
    QTest::newRow("driver temp over adjustment and passenger temp")
        << QStringList{"Adjustment", "PassengerTemp"} << "DriverTemp"
        << QStringList{"hidePassengerTemp", "showDriverTemp"} << "0 0 1 1 1";
    QTest::newRow("driver temp over driver seat")
        << QStringList{"DriverSeat"} << "DriverTemp"
        << QStringList{"hideDriverSeat", "showDriverTemp"} << "1 0 1 1 1";
    QTest::newRow("driver temp over passenger seat")
        << QStringList{"PassengerSeat"} << "DriverTemp"
        << QStringList{"hidePassengerSeat", "showDriverTemp"} << "1 0 1 1 1";

    // Mirrors the driver temperature group: Adjustment stays shown, while the driver temperature
    // page and either seat page give way.
    QTest::newRow("passenger temp over adjustment")
        << QStringList{"Adjustment"} << "PassengerTemp" << QStringList{"showPassengerTemp"}
        << "0 1 0 1 1";
    QTest::newRow("passenger temp over adjustment and driver temp")
        << QStringList{"Adjustment", "DriverTemp"} << "PassengerTemp"
        << QStringList{"hideDriverTemp", "showPassengerTemp"} << "0 1 0 1 1";
    QTest::newRow("passenger temp over driver seat")
        << QStringList{"DriverSeat"} << "PassengerTemp"
        << QStringList{"hideDriverSeat", "showPassengerTemp"} << "1 1 0 1 1";
    QTest::newRow("passenger temp over passenger seat")
        << QStringList{"PassengerSeat"} << "PassengerTemp"
        << QStringList{"hidePassengerSeat", "showPassengerTemp"} << "1 1 0 1 1";

    // A seat page closes the adjustment page too, so two hide signals can precede the show signal.
    // Adjustment goes first, then the temperature page. Two rows are needed because the two
    // temperature pages cannot be open together.
    QTest::newRow("driver seat over adjustment and passenger temp")
        << QStringList{"Adjustment", "PassengerTemp"} << "DriverSeat"
        << QStringList{"hideAdjustment", "hidePassengerTemp", "showDriverSeat"} << "1 1 1 0 1";
    QTest::newRow("driver seat over adjustment and driver temp")
        << QStringList{"Adjustment", "DriverTemp"} << "DriverSeat"
        << QStringList{"hideAdjustment", "hideDriverTemp", "showDriverSeat"} << "1 1 1 0 1";
    QTest::newRow("driver seat over passenger seat")
        << QStringList{"PassengerSeat"} << "DriverSeat"
        << QStringList{"hidePassengerSeat", "showDriverSeat"} << "1 1 1 0 1";

    // Same order as for the driver seat: hideAdjustment, then the temperature page's hide signal,
    // then showPassengerSeat. The two seat pages also exclude each other.
    QTest::newRow("passenger seat over adjustment and driver temp")
        << QStringList{"Adjustment", "DriverTemp"} << "PassengerSeat"
        << QStringList{"hideAdjustment", "hideDriverTemp", "showPassengerSeat"} << "1 1 1 1 0";
    QTest::newRow("passenger seat over adjustment and passenger temp")
        << QStringList{"Adjustment", "PassengerTemp"} << "PassengerSeat"
        << QStringList{"hideAdjustment", "hidePassengerTemp", "showPassengerSeat"} << "1 1 1 1 0";
    QTest::newRow("passenger seat over driver seat")
        << QStringList{"DriverSeat"} << "PassengerSeat"
        << QStringList{"hideDriverSeat", "showPassengerSeat"} << "1 1 1 1 0";
}

void tst_ClimatePages::toggle() {
    QFETCH(QStringList, shown);
    QFETCH(QString, page);
    QFETCH(QStringList, signalOrder);
    QFETCH(QString, after);

    QVERIFY(open(shown));
    togglePage(page);
    // The lists are compared whole, so an extra, missing, repeated or reordered signal fails the
    // row even when the final statuses are right.
    QCOMPARE(climateSignals(*m_rec), signalOrder);
    QCOMPARE(statuses(), after);
}

void tst_ClimatePages::statusDuringDelivery_data() {
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("seen"); // signal: the statuses while it is delivered

    // hideAdjustment goes out before the page's status changes; every other
    // signal after.
    QTest::newRow("hide adjustment")
        << QStringList{"Adjustment"} << "Adjustment" << QStringList{"hideAdjustment: 0 1 1 1 1"};
    QTest::newRow("hide driver temp")
        << QStringList{"DriverTemp"} << "DriverTemp" << QStringList{"hideDriverTemp: 1 1 1 1 1"};
    QTest::newRow("hide passenger seat") << QStringList{"PassengerSeat"} << "PassengerSeat"
                                         << QStringList{"hidePassengerSeat: 1 1 1 1 1"};
    // Both statuses have changed before the first signal leaves: during hideDriverTemp the
    // adjustment page already reads 0 and the driver temperature page already reads 1.
    QTest::newRow("show adjustment over driver temp")
        << QStringList{"DriverTemp"} << "Adjustment"
        << QStringList{"hideDriverTemp: 0 1 1 1 1", "showAdjustment: 0 1 1 1 1"};
    // The driver seat reads 0 from the first signal on, so the new page's status is set before the
    // others are closed. During hideAdjustment the adjustment and passenger temperature pages
    // still read 0. By hidePassengerTemp both read 1, giving "1 1 1 0 1", which stays the same
    // through showDriverSeat.
    QTest::newRow("show driver seat over adjustment and passenger temp")
        << QStringList{"Adjustment", "PassengerTemp"} << "DriverSeat"
        << QStringList{"hideAdjustment: 0 1 0 0 1", "hidePassengerTemp: 1 1 1 0 1",
                       "showDriverSeat: 1 1 1 0 1"};
}

void tst_ClimatePages::statusDuringDelivery() {
    QFETCH(QStringList, shown);
    QFETCH(QString, page);
    QFETCH(QStringList, seen);

    QVERIFY(open(shown));
    QStringList got;
    // The callback runs inside the emission and calls the getters from there, so it captures the
    // state a connected receiver would find, not the state after the toggle has returned.
    m_rec->onSignal = [&](const SignalRecorder::Entry& e) {
        if (isClimateSignal(e.name))
            got << e.name + ": " + statuses();
    };
    togglePage(page);
    // Cleared before the comparison because QCOMPARE returns on a mismatch, and the callback
    // refers to got, which dies with this function.
    m_rec->onSignal = nullptr;
    QCOMPARE(got, seen);
}

// The adjustment and temperature toggles trace the status they start from,
// also when another page's toggle calls them; the seat toggles do not trace.
void tst_ClimatePages::toggleTraces() {
    QVERIFY(open({"Adjustment", "PassengerTemp"}));
    // Closes both open pages through their own toggles, so each leaves one trace with its starting
    // status 0. The toggle of the seat page adds no line of its own.
    togglePage("DriverSeat");
    QCOMPARE(climatetest::traces({"set"}, 4),
             (QStringList{"setAdjustmentPageStatus m_adjustmentPageStatus = 0 \n",
                          "setPassengerTempPageStatus m_passengerTempPageStatus = 0 \n"}));

    sim::clearLog();
    // The page starts hidden, so the setter traces 1, and the getter afterwards traces 0. This
    // toggle also closes the driver seat page left open above, which adds no trace, nor does
    // reading that page's status.
    togglePage("DriverTemp");
    m_ctrl->getDriverTempPageStatus();
    m_ctrl->getDriverSeatPageStatus();
    QCOMPARE(climatetest::traces({"set", "get"}, 4),
             (QStringList{"setDriverTempPageStatus m_driverTempPageStatus = 1 \n",
                          "getDriverTempPageStatus m_driverTempPageStatus = 0 \n"}));

    sim::clearLog();
    // Both read 1 because opening the driver seat page at the start of the test closed them.
    m_ctrl->getAdjustmentPageStatus();
    m_ctrl->getPassengerTempPageStatus();
    QCOMPARE(climatetest::traces({"get"}, 4),
             (QStringList{"getAdjustmentPageStatus m_adjustmentPageStatus = 1 \n",
                          "getPassengerTempPageStatus m_passengerTempPageStatus = 1 \n"}));
}

void tst_ClimatePages::statusReadLeavesPages() {
    QVERIFY(open({"Adjustment", "DriverTemp"}));
    sim::setReply(sim::codes::kClimateStatus, baselineStatus());
    // The reply is queued beforehand because the read completes within this call: its signal is
    // checked straight afterwards. The two open pages must neither close nor emit anything when a
    // status comes in.
    m_ctrl->getACInfo();
    QCOMPARE(climateSignals(*m_rec), QStringList{"acInfoStatusChanged"});
    QCOMPARE(statuses(), QString("0 0 1 1 1"));
}

void tst_ClimatePages::timerStartStop_data() {
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QByteArray>("stop");
    QTest::addColumn<int>("timer");

    // The number is an index into the timers array in timerStartStop, so the two must keep the
    // same order. Adjustment is paired with the btn stop, since the other stop reads the status
    // and emits acInfoStatusChanged, which would break that test's check for no signals.
    QTest::newRow("adjustment") << QByteArray("acAdjustMentTimerstart")
                                << QByteArray("acAdjustMentbtnTimerstop") << 0;
    QTest::newRow("driver temp") << QByteArray("acDriverTempTimerstart")
                                 << QByteArray("acDriverTempTimerstop") << 1;
    QTest::newRow("passenger temp")
        << QByteArray("acPassengerTimerstart") << QByteArray("acPassengerTimerstop") << 2;
}

void tst_ClimatePages::timerStartStop() {
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, stop);
    QFETCH(int, timer);

    QTimer* const timers[] = {m_timers.adjustment, m_timers.driverTemp, m_timers.passengerTemp};
    QTimer* t = timers[timer];
    QVERIFY(!t->isActive());
    QVERIFY(QMetaObject::invokeMethod(m_ctrl, start.constData()));
    QVERIFY(t->isActive());
    // A repeating timer keeps expiring until it is stopped, so the matching stop call is needed
    // even after a page has been shown.
    QVERIFY(!t->isSingleShot());
    // Starting one page's timer must not start either of the others.
    for (QTimer* other : timers)
        if (other != t)
            QVERIFY(!other->isActive());
    QVERIFY(QMetaObject::invokeMethod(m_ctrl, stop.constData()));
    QVERIFY(!t->isActive());
    QVERIFY(climateSignals(*m_rec).isEmpty());
}

// Left running after its page was hidden, the timer shows the page again on
// its next expiry.
void tst_ClimatePages::driverTempTimerShowsAgain() {
    QVERIFY(open({"DriverTemp"}));
    m_ctrl->acDriverTempTimerstart();
    QElapsedTimer clock;
    clock.start();
    togglePage("DriverTemp");
    // Removes the hideDriverTemp just emitted; otherwise it would precede showDriverTemp in the
    // comparison below.
    m_rec->clear();

    QTRY_VERIFY_WITH_TIMEOUT(m_rec->count("showDriverTemp") == 1, 5000);
    // Coarse timers may fire up to 5 % early, and the clock starts just after
    // the timer.
    QVERIFY2(clock.elapsed() >= 2800, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(climateSignals(*m_rec), QStringList{"showDriverTemp"});
    QCOMPARE(statuses(), QString("1 0 1 1 1"));
    // The expiry does not stop the timer. It is still running when the test ends, and init() stops
    // it before the next one.
    QVERIFY(m_timers.driverTemp->isActive());
}

void tst_ClimatePages::passengerTempTimerClosesDriverTemp() {
    QVERIFY(open({"DriverTemp"}));
    // The passenger temperature page has not been opened here; its timer alone brings it up. The
    // expiry follows the same closing rule as a direct toggle, hiding the driver temperature page
    // first.
    m_ctrl->acPassengerTimerstart();

    QTRY_VERIFY_WITH_TIMEOUT(m_rec->count("showPassengerTemp") == 1, 5000);
    QCOMPARE(climateSignals(*m_rec), (QStringList{"hideDriverTemp", "showPassengerTemp"}));
    QCOMPARE(statuses(), QString("1 1 0 1 1"));
}

// Each start restarts the full 60 s (a scaled-down "twice, 40 s apart"). The
// timer keeps whole seconds, so the two readings are at least a second apart.
void tst_ClimatePages::adjustmentTimerRestarts() {
    m_ctrl->acAdjustMentTimerstart();
    QTest::qWait(2000);
    const int beforeRestart = m_timers.adjustment->remainingTime();
    m_ctrl->acAdjustMentTimerstart();
    const int afterRestart = m_timers.adjustment->remainingTime();

    // After the 2 s wait about 58000 ms remain, which is below 59000. Had the second start left
    // the running timer alone, the second reading would be no higher than the first and would miss
    // the lower bound. The upper bound of 61000 leaves room for rounding to whole seconds.
    QVERIFY2(beforeRestart < 59000, qPrintable(QString::number(beforeRestart)));
    QVERIFY2(afterRestart > 59000 && afterRestart <= 61000,
             qPrintable(QString::number(afterRestart)));
    QVERIFY(m_timers.adjustment->isActive());
}

// The 60 s are not waited out: the timer's own timeout() drives the slot.
void tst_ClimatePages::adjustmentTimerExpiryToggles() {
    QVERIFY(open({"PassengerTemp"}));
    m_ctrl->acAdjustMentTimerstart();

    // Invoked by name because timeout() is a private signal that code outside QTimer cannot emit
    // directly. The first call finds the page hidden and shows it; the second finds it shown and
    // hides it.
    QVERIFY(QMetaObject::invokeMethod(m_timers.adjustment, "timeout"));
    QCOMPARE(climateSignals(*m_rec), (QStringList{"hidePassengerTemp", "showAdjustment"}));
    QVERIFY(QMetaObject::invokeMethod(m_timers.adjustment, "timeout"));
    // The recorder is not cleared between the two expiries, so this list holds the signals of
    // both.
    QCOMPARE(climateSignals(*m_rec),
             (QStringList{"hidePassengerTemp", "showAdjustment", "hideAdjustment"}));
    QCOMPARE(statuses(), QString("1 1 1 1 1"));
    QVERIFY(m_timers.adjustment->isActive());
}

// Leaving the adjustment page reads the climate status at once and ends a
// pending read-back.
void tst_ClimatePages::adjustmentStopReadsStatus() {
    QVERIFY(open({"Adjustment"}));
    sim::setReply(sim::codes::kClimateStatus, baselineStatus());
    m_ctrl->acAdjustMentTimerstart();
    // Starts the delayed read-back that the stop call is expected to cancel. The value 3 differs
    // from the blower level 5 in the baseline reply, so the final check can tell a fresh status
    // from the local write.
    m_ctrl->setBlowerStatus(3);
    QVERIFY(m_timers.readBack->isActive());
    m_rec->clear();

    QVERIFY(QMetaObject::invokeMethod(m_ctrl, "acAdjustMentTimerstop"));

    QVERIFY(!m_timers.adjustment->isActive());
    QVERIFY(!m_timers.readBack->isActive());
    // Exactly one read: the stop call performs it at once, and the cancelled read-back must not
    // add a second. The page itself stays open, since stopping the timer does not toggle it.
    QCOMPARE(reads(sim::codes::kClimateStatus).size(), size_t(1));
    QCOMPARE(climateSignals(*m_rec), QStringList{"acInfoStatusChanged"});
    QCOMPARE(m_ctrl->getBlowerStatus(), 5);
    QCOMPARE(statuses(), QString("0 1 1 1 1"));
}

void tst_ClimatePages::adjustmentButtonStopDoesNotRead() {
    // With a reply ready, an unwanted read would show up twice, in reads() and as
    // acInfoStatusChanged.
    sim::setReply(sim::codes::kClimateStatus, baselineStatus());
    m_ctrl->acAdjustMentTimerstart();

    QVERIFY(QMetaObject::invokeMethod(m_ctrl, "acAdjustMentbtnTimerstop"));

    QVERIFY(!m_timers.adjustment->isActive());
    QVERIFY(reads(sim::codes::kClimateStatus).empty());
    QVERIFY(climateSignals(*m_rec).isEmpty());
}

// Provides the application object that the timers and waiting macros need. The moc output is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(tst_ClimatePages)
#include "tst_climate_pages.moc"
