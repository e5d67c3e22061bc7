// The virtual-time dispatcher installed as the main thread's, in a GUI
// application on the offscreen platform: Qt timers at their virtual deadlines,
// the clock held while the vehicle's threads work, advancing on request,
// sockets and window events through Qt's own dispatcher, animations on the
// same clock.

#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPauseAnimation>
#include <QSocketNotifier>
#include <QTimer>
#include <QVariantAnimation>
#include <QWindow>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>

#include "sim_control.h"
#include "virtual_animation_driver.h"
#include "virtual_dispatcher.h"

using host::VirtualClock;
using host::VirtualEventDispatcher;

namespace {

// Dispatcher, animation driver and tests all read this one clock. It runs on from test to test, so
// each test notes its own start and compares differences.
VirtualClock g_clock;

// Waits for the vehicle's threads as the host does before each pass.
void vehicleBarrier() {
    // Without this wait the clock could jump to the next deadline while a vehicle thread is still
    // working on something that belongs to the present moment.
    if (!sim::idle())
        sim::waitIdle();
}

} // namespace

class tst_VirtualDispatcher : public QObject {
    Q_OBJECT
public:
    // The dispatcher is made in main() before the application and is only borrowed here.
    explicit tst_VirtualDispatcher(VirtualEventDispatcher* d) : m_d(d) {}

private slots:
    void init();
    void timersFireAtDeadlines_data();
    void timersFireAtDeadlines();
    void sameDeadlineInStartOrder();
    void clockWaitsForTheVehicle();
    void advanceStopsAtTarget_data();
    void advanceStopsAtTarget();
    void settleRunsWhatIsDueOnly();
    void cancelledAdvanceStopsTheClock();
    void zeroTimerDoesNotHoldTheClock();
    void remainingTimeIsVirtual();
    void socketWakesTheDispatcher();
    void windowEventsArrive();
    void animationFollowsTheClock_data();
    void animationFollowsTheClock();
    void idleStretchIsOneJump();
    void postedQuitEndsBeforeTheNextDeadline();

private:
    // Runs the main loop until quit() or, as a guard, a virtual minute.
    // Runs loop until it quits, failing the test if 5 s of real time pass
    // first. The guard is a thread on the real clock, for the virtual clock
    // may be what is broken, and then a timer of its would never fire.
    void runLoop(QEventLoop& loop) {
        std::mutex lock;
        std::condition_variable ended;
        bool done = false;
        std::atomic<bool> late{false};
        std::thread guard([&] {
            std::unique_lock<std::mutex> hold(lock);
            if (!ended.wait_for(hold, std::chrono::seconds(5), [&] { return done; })) {
                late = true;
                QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
            }
        });
        loop.exec();
        {
            std::lock_guard<std::mutex> hold(lock);
            done = true;
        }
        ended.notify_one();
        guard.join();
        QVERIFY2(!late, "the loop did not end within 5 s of real time");
    }
    VirtualEventDispatcher* m_d;
    std::unique_ptr<host::VirtualAnimationDriver> m_driver; // once run, for the rest
};

// QTest calls this before every test function and data row. Several tests switch automatic advance
// off and leave it so, and this puts it back.
void tst_VirtualDispatcher::init() {
    m_d->setAutoAdvance(true);
    m_d->setBarrier(vehicleBarrier);
}

void tst_VirtualDispatcher::timersFireAtDeadlines_data() {
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("count");
    QTest::newRow("precise") << 500 << int(Qt::PreciseTimer) << 3;
    // On the real clock Qt may shift a coarse timer by up to 5 percent, 150 ms here. The test
    // wants exactly 3000, 6000 and 9000.
    QTest::newRow("coarse: no rounding on a virtual clock") << 3000 << int(Qt::CoarseTimer) << 3;
    // Qt keeps such timers only to full seconds on the real clock, so 1500 is chosen to show any
    // rounding.
    QTest::newRow("very coarse") << 1500 << int(Qt::VeryCoarseTimer) << 2;
    QTest::newRow("a minute") << 60000 << int(Qt::CoarseTimer) << 2;
}

void tst_VirtualDispatcher::timersFireAtDeadlines() {
    QFETCH(int, interval);
    QFETCH(int, type);
    QFETCH(int, count);
    const int64_t start = g_clock.now();
    QTimer timer;
    timer.setInterval(interval);
    timer.setTimerType(Qt::TimerType(type));
    QVector<int64_t> at;
    QEventLoop loop;
    connect(&timer, &QTimer::timeout, [&] {
        at << g_clock.now() - start;
        if (at.size() == count)
            loop.quit();
    });
    timer.start();
    QTimer::singleShot(interval * count + 1000, &loop, [&loop] { loop.exit(1); });
    runLoop(loop);
    QVector<int64_t> expected;
    for (int k = 1; k <= count; ++k)
        expected << int64_t(k) * interval;
    QCOMPARE(at, expected);
}

void tst_VirtualDispatcher::sameDeadlineInStartOrder() {
    QStringList order;
    QEventLoop loop;
    QTimer a;
    QTimer b;
    QTimer c;
    for (auto* t : {&a, &b, &c}) {
        t->setSingleShot(true);
        t->setInterval(100);
    }
    connect(&a, &QTimer::timeout, [&] { order << "a"; });
    connect(&b, &QTimer::timeout, [&] { order << "b"; });
    connect(&c, &QTimer::timeout, [&] {
        order << "c";
        loop.quit();
    });
    // Started in another order than declared and connected, so that only the starting order can
    // explain the result. c starts last because its handler ends the loop.
    b.start();
    a.start();
    c.start();
    runLoop(loop);
    QCOMPARE(order, (QStringList{"b", "a", "c"}));
}

void tst_VirtualDispatcher::clockWaitsForTheVehicle() {
    // What a vehicle thread posts while it works lands at the moment it was
    // asked for, however long the thread takes in real time.
    const int64_t start = g_clock.now();
    int64_t landedAt = -1;
    QObject receiver;
    QEventLoop loop;
    sim::post(0, [&] {
        // Real time, against a timer of 10 virtual ms below. If the clock did not wait for this
        // job, it would reach 10 first and the posted call would land there instead of at 0.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        QMetaObject::invokeMethod(
            &receiver, [&] { landedAt = g_clock.now() - start; }, Qt::QueuedConnection);
    });
    // Makes sure the job is still running when the loop starts; otherwise the test would pass
    // without any waiting.
    QVERIFY(!sim::idle()); // the job sleeps for a while yet
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    runLoop(loop);
    QCOMPARE(landedAt, int64_t(0));
    QVERIFY(sim::idle());
}

void tst_VirtualDispatcher::advanceStopsAtTarget_data() {
    QTest::addColumn<int>("advanceMs");
    QTest::addColumn<int>("firings");
    QTest::newRow("short of the first deadline") << 499 << 0;
    // The deadlines are 500, 1000 and 1500, and one that falls on the target itself still fires.
    QTest::newRow("on a deadline") << 1500 << 3;
    // The next deadline, 2000, lies past the target, yet the clock must go on from 1500 to 1750
    // before the request is done.
    QTest::newRow("between deadlines") << 1750 << 3;
}

void tst_VirtualDispatcher::advanceStopsAtTarget() {
    QFETCH(int, advanceMs);
    QFETCH(int, firings);
    m_d->setAutoAdvance(false);
    const int64_t start = g_clock.now();
    QTimer timer;
    timer.setInterval(500);
    int fired = 0;
    connect(&timer, &QTimer::timeout, [&] { ++fired; });
    timer.start();
    QEventLoop loop;
    int64_t doneAt = -1;
    m_d->advance(advanceMs, [&] {
        doneAt = g_clock.now() - start;
        loop.quit();
    });
    runLoop(loop);
    QCOMPARE(doneAt, int64_t(advanceMs));
    QCOMPARE(fired, firings);
    // Nothing moves by itself: a later turn of the loop leaves the clock alone.
    QCoreApplication::processEvents();
    QCOMPARE(g_clock.now() - start, int64_t(advanceMs));
    QCOMPARE(fired, firings);
}

void tst_VirtualDispatcher::settleRunsWhatIsDueOnly() {
    m_d->setAutoAdvance(false);
    const int64_t start = g_clock.now();
    QStringList ran;
    QObject receiver;
    QMetaObject::invokeMethod(
        &receiver, [&] { ran << "posted"; }, Qt::QueuedConnection);
    QTimer::singleShot(0, &receiver, [&] { ran << "zero"; });
    QTimer::singleShot(1, &receiver, [&] { ran << "later"; });
    sim::post(0, [&] {
        QMetaObject::invokeMethod(
            &receiver, [&] { ran << "vehicle"; }, Qt::QueuedConnection);
    });
    QEventLoop loop;
    m_d->advance(0, [&] { loop.quit(); });
    runLoop(loop);
    QCOMPARE(g_clock.now(), start);
    ran.sort();
    QCOMPARE(ran, (QStringList{"posted", "vehicle", "zero"}));
}

void tst_VirtualDispatcher::cancelledAdvanceStopsTheClock() {
    // A waiter that is satisfied early gives up its request: the clock goes no
    // further than the one still asked for.
    m_d->setAutoAdvance(false);
    const int64_t start = g_clock.now();
    bool farDone = false;
    const int far = m_d->advance(5000, [&] { farDone = true; });
    QEventLoop loop;
    QTimer::singleShot(700, [&] { m_d->cancel(far); });
    m_d->advance(1000, [&] { loop.quit(); });
    runLoop(loop);
    // Left alone the loop now waits for the outside world; a request still
    // standing would move the clock instead.
    QEventLoop idle;
    std::thread waker([&idle] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        QMetaObject::invokeMethod(&idle, "quit", Qt::QueuedConnection);
    });
    idle.exec();
    waker.join();
    QCOMPARE(g_clock.now() - start, int64_t(1000));
    QVERIFY(!farDone);
}

void tst_VirtualDispatcher::zeroTimerDoesNotHoldTheClock() {
    const int64_t start = g_clock.now();
    QTimer spinner;
    // A zero timer is due at every moment. Were it taken as the next deadline, the clock would
    // stay at the start and the 200 ms timer would never come.
    spinner.setInterval(0);
    int spins = 0;
    connect(&spinner, &QTimer::timeout, [&] { ++spins; });
    spinner.start();
    QEventLoop loop;
    QTimer::singleShot(200, &loop, &QEventLoop::quit);
    runLoop(loop);
    QCOMPARE(g_clock.now() - start, int64_t(200));
    // One firing would only show that the timer started; a second shows that it goes on.
    QVERIFY2(spins >= 2, qPrintable(QString::number(spins)));
}

void tst_VirtualDispatcher::remainingTimeIsVirtual() {
    m_d->setAutoAdvance(false);
    QTimer timer;
    timer.start(3000);
    QEventLoop loop;
    m_d->advance(1200, [&] { loop.quit(); });
    runLoop(loop);
    QCOMPARE(timer.remainingTime(), 1800);
}

void tst_VirtualDispatcher::socketWakesTheDispatcher() {
    // With the clock held, only the socket can end the wait.
    m_d->setAutoAdvance(false);
    const int64_t start = g_clock.now();
    QLocalServer server;
    const QString name = QStringLiteral("tst-vtime-%1").arg(getpid());
    QLocalServer::removeServer(name);
    QVERIFY(server.listen(name));
    QEventLoop loop;
    QByteArray got;
    connect(&server, &QLocalServer::newConnection, [&] {
        QLocalSocket* s = server.nextPendingConnection();
        connect(s, &QLocalSocket::readyRead, [&, s] {
            got += s->readAll();
            if (got.endsWith('\n'))
                loop.quit();
        });
    });
    std::thread client([name] {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (socket.waitForConnected(5000)) {
            socket.write("advance 1\n");
            socket.waitForBytesWritten(5000);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    runLoop(loop);
    client.join();
    QCOMPARE(got, QByteArray("advance 1\n"));
    QCOMPARE(g_clock.now(), start);
}

void tst_VirtualDispatcher::windowEventsArrive() {
    QWindow window;
    window.resize(64, 48);
    window.show();
    QEventLoop loop;
    QTimer poll;
    // Exposure comes from the platform's window system and not from a Qt timer, so this poll
    // succeeds only if the dispatcher passes such events on. If it does not, the guard in
    // runLoop() ends the wait.
    connect(&poll, &QTimer::timeout, [&] {
        if (window.isExposed())
            loop.quit();
    });
    poll.start(5);
    runLoop(loop);
    QVERIFY(window.isExposed());
}

void tst_VirtualDispatcher::animationFollowsTheClock_data() {
    QTest::addColumn<bool>("pause");
    QTest::addColumn<int>("duration");
    QTest::newRow("an animation") << false << 480;
    QTest::newRow("a pause, as a QML Timer is") << true << 1000;
    QTest::newRow("another animation after the first") << false << 3000;
}

void tst_VirtualDispatcher::animationFollowsTheClock() {
    QFETCH(bool, pause);
    QFETCH(int, duration);
    // QTest uses one test object for all rows, so the later rows find the driver already running.
    if (m_driver == nullptr) {
        m_driver.reset(new host::VirtualAnimationDriver(&g_clock));
        m_driver->run();
    }
    QVariantAnimation variant;
    variant.setStartValue(0);
    variant.setEndValue(100);
    QPauseAnimation still;
    QAbstractAnimation* animation = &variant;
    if (pause)
        animation = &still;
    variant.setDuration(duration);
    still.setDuration(duration);
    const int64_t start = g_clock.now();
    int64_t finishedAt = -1;
    QEventLoop loop;
    connect(animation, &QAbstractAnimation::finished, [&] {
        finishedAt = g_clock.now() - start;
        loop.quit();
    });
    int halfway = -1;
    // Samples the position at half the time, 240 for a duration of 480.
    QTimer::singleShot(duration / 2, [&] { halfway = animation->currentTime(); });
    animation->start();
    runLoop(loop);
    // Frames come every kFrameMs of virtual time: the end lands on the first
    // frame at or after the duration, the middle within a frame of it.
    const int frame = host::VirtualAnimationDriver::kFrameMs;
    QVERIFY2(finishedAt >= duration && finishedAt <= duration + frame,
             qPrintable(QString::number(finishedAt)));
    // currentTime() moves only with frames, so the sample shows the last frame's value: never past
    // the middle, and less than two frames behind it.
    QVERIFY2(halfway > duration / 2 - 2 * frame && halfway <= duration / 2,
             qPrintable(QString::number(halfway)));
}

// With the animation driver running and nothing animating, a long wait is a
// jump to its deadline, not a frame every 16 ms of it; an animation started
// at its end still runs frame by frame.
void tst_VirtualDispatcher::idleStretchIsOneJump() {
    if (m_driver == nullptr) {
        m_driver.reset(new host::VirtualAnimationDriver(&g_clock));
        m_driver->run();
    }
    int passes = 0;
    m_d->setBarrier([&passes] {
        ++passes;
        vehicleBarrier();
    });
    const int64_t start = g_clock.now();
    QEventLoop loop;
    QVariantAnimation later;
    later.setDuration(160);
    later.setStartValue(0);
    later.setEndValue(100);
    int changes = 0;
    connect(&later, &QVariantAnimation::valueChanged, [&changes] { ++changes; });
    connect(&later, &QAbstractAnimation::finished, &loop, &QEventLoop::quit);
    const int day = 24 * 3600 * 1000;
    int idlePasses = -1;
    QTimer::singleShot(day, [&] {
        idlePasses = passes;
        later.start();
    });
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, [&loop] { loop.exit(1); });
    guard.start(day + 60000);
    QCOMPARE(loop.exec(), 0);
    QVERIFY2(idlePasses >= 0 && idlePasses < 100,
             qPrintable(QStringLiteral("%1 passes for a virtual day").arg(idlePasses)));
    QVERIFY2(changes >= 160 / host::VirtualAnimationDriver::kFrameMs,
             qPrintable(QStringLiteral("%1 frames of the later animation").arg(changes)));
    QVERIFY2(g_clock.now() - start <= day + 160 + host::VirtualAnimationDriver::kFrameMs,
             qPrintable(QString::number(g_clock.now() - start)));
}

// A quit posted from a timer ends the loop at that moment, before the clock
// moves on to the next deadline (however far that is).
void tst_VirtualDispatcher::postedQuitEndsBeforeTheNextDeadline() {
    QEventLoop loop;
    QTimer later;
    later.setSingleShot(true);
    later.start(10000);
    int64_t endedAt = -1;
    QTimer::singleShot(2000, [&] {
        endedAt = g_clock.now();
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    QCOMPARE(loop.exec(), 0);
    QVERIFY(endedAt >= 0);
    QCOMPARE(g_clock.now(), endedAt);
    QVERIFY(later.isActive());
}

int main(int argc, char** argv) {
    // The dispatcher has to be set before the application exists, because the application's
    // constructor installs one of its own when it finds none. setEventDispatcher() takes
    // ownership, so nothing here deletes it.
    auto* dispatcher = new VirtualEventDispatcher(&g_clock);
    QCoreApplication::setEventDispatcher(dispatcher);
    QGuiApplication app(argc, argv);
    tst_VirtualDispatcher tc(dispatcher);
    const int failed = QTest::qExec(&tc, argc, argv);
    // The vehicle's threads post to objects on the main thread, so they are stopped while the
    // application still exists.
    sim::stopWorkers();
    return failed;
}

#include "tst_virtual_dispatcher.moc"
