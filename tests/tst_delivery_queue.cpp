// The per-kind queue of states waiting for the owning thread: every state below
// the bound, the newest replacing the last entry at it, oldest first out.

#include <QtTest>

#include "logic/delivery_queue.h"

class tst_DeliveryQueue : public QObject {
    Q_OBJECT
private slots:
    void pushThenPop_data();
    void pushThenPop();
    void roomComesBackWithEachPop();
};

void tst_DeliveryQueue::pushThenPop_data() {
    QTest::addColumn<int>("pushed"); // states 1..pushed into a queue of bound 4
    QTest::addColumn<int>("taken");  // pushes that asked for a delivery
    QTest::addColumn<QList<int>>("popped");
    QTest::newRow("none") << 0 << 0 << QList<int>{};
    QTest::newRow("one") << 1 << 1 << QList<int>{1};
    QTest::newRow("just below the bound") << 3 << 3 << QList<int>{1, 2, 3};
    QTest::newRow("at the bound") << 4 << 4 << QList<int>{1, 2, 3, 4};
    QTest::newRow("just past the bound") << 5 << 4 << QList<int>{1, 2, 3, 5};
    QTest::newRow("far past the bound") << 1000 << 4 << QList<int>{1, 2, 3, 1000};
}

void tst_DeliveryQueue::pushThenPop() {
    QFETCH(int, pushed);
    QFETCH(int, taken);
    QFETCH(QList<int>, popped);
    delivery::Queue<int, 4> queue;
    int accepted = 0;
    for (int s = 1; s <= pushed; ++s)
        accepted += queue.push(s) ? 1 : 0;
    QCOMPARE(accepted, taken);
    QCOMPARE(queue.size(), size_t(taken));
    QList<int> out;
    int state = 0;
    while (queue.pop(state))
        out << state;
    QCOMPARE(out, popped);
    QCOMPARE(queue.size(), size_t(0));
}

// Round and round the ring: at the bound each pop makes room for exactly one
// more, and the order stays oldest first.
void tst_DeliveryQueue::roomComesBackWithEachPop() {
    delivery::Queue<int, 3> queue;
    int next = 0, expected = 0, state = 0;
    for (int i = 0; i < 3; ++i)
        QVERIFY(queue.push(next++));
    for (int round = 0; round < 10; ++round) {
        QVERIFY(queue.pop(state));
        QCOMPARE(state, expected++);
        QVERIFY(queue.push(next++));
        QVERIFY(!queue.push(-1));       // full again: replaces the newest...
        QVERIFY(!queue.push(next - 1)); // ...which is restored here
        QCOMPARE(queue.size(), size_t(3));
    }
    for (int i = 0; i < 3; ++i) {
        QVERIFY(queue.pop(state));
        QCOMPARE(state, expected++);
    }
    QVERIFY(!queue.pop(state));
}

QTEST_APPLESS_MAIN(tst_DeliveryQueue)
#include "tst_delivery_queue.moc"
