// The virtual timer list on its own: when each timer is due, in which order
// timers due together fire, and what stopping and listing them give.

#include <QtTest>

#include "timer_queue.h"

using host::TimerQueue;

namespace {

struct Arm {
    int id;
    int64_t interval;
    int64_t at; // when it is armed
};

// Runs the queue as the dispatcher does, jumping from deadline to deadline up
// to horizon, and lists "time:id" for each firing.
QStringList run(TimerQueue& q, int64_t from, int64_t horizon, const QVector<int>& stopAfterFirst) {
    QStringList fired;
    int64_t now = from;
    int64_t next = 0;
    while (q.nextDeadline(now, &next) && next <= horizon) {
        // A deadline that is already past must not turn the clock back.
        now = std::max(now, next);
        // Taken once per deadline, so that a timer re-armed by the inner loop waits for the next
        // round instead of firing again in this one.
        const uint64_t pass = q.pass();
        int id = 0;
        const void* object = nullptr;
        bool counts = false;
        while (q.takeDue(now, pass, &id, &object, &counts)) {
            fired << QStringLiteral("%1:%2").arg(now).arg(id);
            // The queue has no single-shot timers: takeDue() has already armed the timer again,
            // and removing it here is what makes it fire once.
            if (stopAfterFirst.contains(id))
                q.remove(id);
        }
    }
    return fired;
}

} // namespace

// Lets a list of Arm travel through QTest's data table, which stores its cells by meta-type.
Q_DECLARE_METATYPE(QVector<Arm>)

class tst_TimerQueue : public QObject {
    Q_OBJECT
private slots:
    void firings_data();
    void firings();
    void remaining_data();
    void remaining();
    void armedDuringPassWaits();
    void jumpedPastFiresOnce();
    void zeroIntervalDoesNotHoldTheClock();
    void stoppingAndListing();
};

void tst_TimerQueue::firings_data() {
    QTest::addColumn<QVector<Arm>>("arms");
    QTest::addColumn<int64_t>("horizon");
    QTest::addColumn<QVector<int>>("singleShot");
    QTest::addColumn<QStringList>("expected");
    // The int64_t casts are needed here and below: QTest checks each value against its column's
    // type, and a plain 1500 is an int.
    QTest::newRow("repeats on whole intervals")
        << QVector<Arm>{{1, 500, 0}} << int64_t(1500) << QVector<int>{}
        << QStringList{"500:1", "1000:1", "1500:1"};
    // Both are due at 3000. Timer 1 got that deadline at 0, timer 2 only when it fired at 2500, so
    // timer 1 goes first.
    QTest::newRow("together in the order armed; a re-armed one goes last")
        << QVector<Arm>{{1, 3000, 0}, {2, 500, 0}} << int64_t(3000) << QVector<int>{}
        << QStringList{"500:2", "1000:2", "1500:2", "2000:2", "2500:2", "3000:1", "3000:2"};
    // Timer 2 is due at 50 + 100 = 150 and then at 250; timer 1 stays on 100 and 200.
    QTest::newRow("armed later counts from then")
        << QVector<Arm>{{1, 100, 0}, {2, 100, 50}} << int64_t(250) << QVector<int>{}
        << QStringList{"100:1", "150:2", "200:1", "250:2"};
    // Timer 2 is removed after 20000, so there is no firing at 40000.
    QTest::newRow("single shot fires once")
        << QVector<Arm>{{1, 60000, 0}, {2, 20000, 0}} << int64_t(60000) << QVector<int>{2}
        << QStringList{"20000:2", "60000:1"};
    QTest::newRow("nothing past the horizon")
        << QVector<Arm>{{7, 3001, 0}} << int64_t(3000) << QVector<int>{} << QStringList{};
    // The interval is taken as 0, so the deadline is the arming time 10 and not 5.
    QTest::newRow("negative interval is due at once")
        << QVector<Arm>{{1, -5, 10}} << int64_t(10) << QVector<int>{1} << QStringList{"10:1"};
}

void tst_TimerQueue::firings() {
    QFETCH(QVector<Arm>, arms);
    QFETCH(int64_t, horizon);
    QFETCH(QVector<int>, singleShot);
    QFETCH(QStringList, expected);
    TimerQueue q;
    QStringList fired;
    int64_t now = 0;
    for (const Arm& a : arms) {
        // The arms must be listed by rising time, as each one first runs the queue up to its own
        // moment. A timer due exactly then fires before the new one is armed.
        fired << run(q, now, a.at, singleShot); // what falls due before this one is armed
        now = a.at;
        q.add(a.id, a.interval, 0, nullptr, now);
    }
    fired << run(q, now, horizon, singleShot);
    QCOMPARE(fired, expected);
}

void tst_TimerQueue::remaining_data() {
    QTest::addColumn<int64_t>("interval");
    QTest::addColumn<int64_t>("now");
    QTest::addColumn<int64_t>("expected");
    QTest::newRow("just armed") << int64_t(3000) << int64_t(0) << int64_t(3000);
    QTest::newRow("part way") << int64_t(3000) << int64_t(1200) << int64_t(1800);
    QTest::newRow("due") << int64_t(3000) << int64_t(3000) << int64_t(0);
    // 3000 - 4000 would be -1000, which must come out as 0, because a negative result is kept for
    // an unknown id.
    QTest::newRow("overdue is due, not negative") << int64_t(3000) << int64_t(4000) << int64_t(0);
}

void tst_TimerQueue::remaining() {
    QFETCH(int64_t, interval);
    QFETCH(int64_t, now);
    QFETCH(int64_t, expected);
    TimerQueue q;
    q.add(4, interval, 0, nullptr, 0);
    QCOMPARE(q.remaining(4, now), expected);
    // No timer has id 5, and -1 keeps that apart from 0, a timer that is due.
    QCOMPARE(q.remaining(5, now), int64_t(-1));
}

void tst_TimerQueue::armedDuringPassWaits() {
    // A handler that starts a zero timer must not be called again in the same pass.
    TimerQueue q;
    q.add(1, 0, 0, nullptr, 0);
    // Read after timer 1 is armed and before timer 2 is, so it divides the two.
    const uint64_t pass = q.pass();
    int id = 0;
    const void* object = nullptr;
    bool counts = false;
    QVERIFY(q.takeDue(0, pass, &id, &object, &counts));
    QCOMPARE(id, 1);
    QVERIFY(counts);
    q.add(2, 0, 0, nullptr, 0);
    // Two timers are due at 0 here, timer 1 armed again by its own firing and timer 2 just added,
    // and both are too new for this pass.
    QVERIFY(!q.takeDue(0, pass, &id, &object, &counts));
    // The next pass takes both, the re-armed one first.
    const uint64_t second = q.pass();
    QVERIFY(q.takeDue(0, second, &id, &object, &counts));
    QCOMPARE(id, 1);
    QVERIFY2(!counts, "a zero timer firing again at the same moment is no new work");
    QVERIFY(q.takeDue(0, second, &id, &object, &counts));
    QCOMPARE(id, 2);
    QVERIFY(counts);
}

void tst_TimerQueue::zeroIntervalDoesNotHoldTheClock() {
    TimerQueue q;
    q.add(1, 0, 0, nullptr, 0);
    q.add(2, 250, 0, nullptr, 0);
    int64_t next = -1;
    QVERIFY(q.nextDeadline(0, &next));
    QCOMPARE(next, int64_t(0)); // not fired yet: due now
    QVERIFY(!q.hasSpentZeroTimers(0));
    int id = 0;
    const void* object = nullptr;
    bool counts = false;
    QVERIFY(q.takeDue(0, q.pass(), &id, &object, &counts));
    // Having fired at 0, the zero timer counts as spent for that moment only; nextDeadline() then
    // passes over it to 250.
    QVERIFY(q.hasSpentZeroTimers(0));
    QVERIFY(q.nextDeadline(0, &next));
    QCOMPARE(next, int64_t(250));
    q.remove(2);
    // Timer 1 is still in the queue, but being spent at 0 it gives no deadline to move the clock
    // to.
    QVERIFY(!q.nextDeadline(0, &next));
}

void tst_TimerQueue::stoppingAndListing() {
    TimerQueue q;
    int a = 0;
    int b = 0;
    q.add(1, 100, 1, &a, 0);
    q.add(2, 50, 2, &b, 0);
    q.add(3, 10, 0, &a, 0);
    QCOMPARE(q.size(), size_t(3));
    const std::vector<TimerQueue::Timer> ofA = q.timersOf(&a);
    QCOMPARE(int(ofA.size()), 2);
    // The deadlines are 100, 50 and 10, so timer 3 comes before timer 1 although it was added
    // last.
    QCOMPARE(ofA[0].id, 3); // the earlier deadline first
    QCOMPARE(ofA[1].id, 1);
    QCOMPARE(ofA[1].type, 1);
    QVERIFY(q.removeAll(&a));
    QVERIFY(!q.removeAll(&a));
    QVERIFY(q.timersOf(&a).empty());
    // Timer 1 went with the other timers of a, so only timer 2 is left to remove.
    QVERIFY(!q.remove(1));
    QVERIFY(q.remove(2));
    QVERIFY(q.empty());
    int64_t next = 0;
    QVERIFY(!q.nextDeadline(0, &next));
}

// A repeating timer that the clock was moved far past fires once when it is
// looked at, then one interval on: no burst of the firings it missed.
void tst_TimerQueue::jumpedPastFiresOnce() {
    TimerQueue q;
    q.add(1, 100, Qt::PreciseTimer, nullptr, 0);
    QCOMPARE(run(q, 1050, 1300, {}), (QStringList{"1050:1", "1150:1", "1250:1"}));
}

QTEST_APPLESS_MAIN(tst_TimerQueue)
#include "tst_timer_queue.moc"
