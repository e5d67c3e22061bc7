// A stop signal's way through the host, in the host's own process: noticed at
// once, a loop that does not come back interrupted, the loop taking it undoing
// that, and the application's loop run afterwards ending though its quit came
// before it.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>
#include <unistd.h>

#include "base/unix_signals.h"

class tst_HostSignals : public QObject {
    Q_OBJECT
private slots:
    void stopSignalPath();
};

// One function: the handlers take one stop signal per process.
void tst_HostSignals::stopSignalPath() {
    host::installSignalHandlers();
    host::SignalWatcher watcher;
    QCOMPARE(host::stopSignal(), 0);
    QVERIFY(!host::waitForStop(20));

    std::atomic<int> interrupts{0};
    int resumes = 0;
    int interruptsAtResume = -1;
    const host::StuckWatch watch([&interrupts] { ++interrupts; },
                                 [&] {
                                     interruptsAtResume = interrupts;
                                     ++resumes;
                                 });
    int arrived = 0;
    connect(&watcher, &host::SignalWatcher::arrived, this, [&arrived](int signal) {
        arrived = signal;
        QCoreApplication::quit();
    });

    // Sent while the host waits outside any loop (for a pipe's other end).
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ::kill(::getpid(), SIGTERM);
    }).detach();
    QVERIFY(host::waitForStop(20000));
    QCOMPARE(host::stopSignal(), SIGTERM);
    ::alarm(0); // the host's last resort, which the signal armed: a hang here fails below

    // The loop does not come back (a script caught in a loop): the watch
    // interrupts it, once, and nothing is resumed yet.
    QElapsedTimer guard;
    guard.start();
    while (interrupts == 0 && guard.elapsed() < 20000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    QCOMPARE(interrupts.load(), 1);
    QCOMPARE(resumes, 0);
    QCOMPARE(arrived, 0);

    // Taken in a loop of its own, as a screenshot's wait for its frame is.
    QEventLoop nested;
    QTimer::singleShot(20000, &nested, &QEventLoop::quit);
    nested.exec();
    QCOMPARE(arrived, SIGTERM);
    QCOMPARE(resumes, 1);
    QCOMPARE(interruptsAtResume, 1);

    // The application's loop ends at once; the guard would end a forgetful one.
    bool hung = false;
    QTimer::singleShot(20000, this, [&hung] {
        hung = true;
        QCoreApplication::quit();
    });
    host::execUntilStopped(*QCoreApplication::instance());
    QVERIFY(!hung);
    QCOMPARE(interrupts.load(), 1);

    // Another stop signal after it: the first one still decides.
    ::raise(SIGINT);
    ::alarm(0);
    QCOMPARE(host::stopSignal(), SIGTERM);
}

QTEST_GUILESS_MAIN(tst_HostSignals)
#include "tst_host_signals.moc"
