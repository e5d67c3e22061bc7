// The host's signal log: every signal of the source with its arguments and time,
// a bounded ring, rows told to the view only when published, pause and filter.

#include <QClipboard>
#include <QGuiApplication>
#include <QtTest>

#include "screens/signal_log.h"

namespace {

class Source : public QObject {
    Q_OBJECT
signals:
    void pdcOn();
    void pdcchange(int rear, int front);
    void ignitionStateChange(bool canState = true);
    void avmViewsChanged(int viewData);
};

QStringList lines(const host::SignalLog& log) {
    QStringList out;
    for (int r = 0; r < log.rowCount(); ++r)
        out << log.data(log.index(r), host::SignalLog::LineRole).toString().trimmed();
    return out;
}

} // namespace

class tst_SignalLog : public QObject {
    Q_OBJECT
private slots:
    void recordsEverySignalWithArguments();
    void rowsWaitForPublish();
    void ringKeepsTheNewest();
    void filterByName_data();
    void filterByName();
    void pauseFreezesRows();
    void viewCountsAreTheToldOnes();
    void textIsOldestFirst();
    void copyPutsTheRowsOnTheClipboard();
    void linesSinceReadsOnWhateverTheView();
};

void tst_SignalLog::recordsEverySignalWithArguments() {
    Source s;
    qint64 now = 1500;
    host::SignalLog log;
    log.attach(&s, [&] { return now; });
    emit s.pdcOn();
    emit s.pdcchange(1, 0);
    now = 2250;
    emit s.ignitionStateChange(); // the default argument, one entry
    emit s.ignitionStateChange(false);
    emit s.avmViewsChanged(-3);
    log.publish();
    QCOMPARE(log.total(), qint64(5));
    QCOMPARE(lines(log), QStringList({"2.250  avmViewsChanged(-3)", "2.250  ignitionStateChange(0)",
                                      "2.250  ignitionStateChange(1)", "1.500  pdcchange(1, 0)",
                                      "1.500  pdcOn"}));
    QCOMPARE(log.data(log.index(3), host::SignalLog::NameRole).toString(), QString("pdcchange"));
    QCOMPARE(log.data(log.index(3), host::SignalLog::ArgsRole).toString(), QString("(1, 0)"));
    QCOMPARE(log.data(log.index(3), host::SignalLog::TimeRole).toDouble(), 1.5);
}

void tst_SignalLog::rowsWaitForPublish() {
    Source s;
    host::SignalLog log;
    log.attach(&s, [] { return 0; });
    QSignalSpy inserted(&log, &QAbstractItemModel::rowsInserted);
    for (int i = 0; i < 1000; ++i)
        emit s.pdcchange(i, 0);
    QCOMPARE(log.rowCount(), 0); // nothing told to the view per signal
    QCOMPARE(inserted.count(), 0);
    // The publish timer tells the view once for the whole burst.
    QTRY_COMPARE(log.rowCount(), 1000);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(lines(log).first(), QString("0.000  pdcchange(999, 0)"));
}

void tst_SignalLog::ringKeepsTheNewest() {
    Source s;
    host::SignalLog log(5);
    log.attach(&s, [] { return 0; });
    for (int i = 0; i < 3; ++i)
        emit s.avmViewsChanged(i);
    log.publish();
    QCOMPARE(log.rowCount(), 3);
    for (int i = 3; i < 12; ++i) {
        emit s.avmViewsChanged(i);
        if (i == 5)
            log.publish(); // rows leave at the bottom as the ring overwrites them
    }
    log.publish();
    QCOMPARE(log.total(), qint64(12));
    QCOMPARE(log.kept(), 5);
    QCOMPARE(lines(log), QStringList({"0.000  avmViewsChanged(11)", "0.000  avmViewsChanged(10)",
                                      "0.000  avmViewsChanged(9)", "0.000  avmViewsChanged(8)",
                                      "0.000  avmViewsChanged(7)"}));
}

void tst_SignalLog::filterByName_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("empty: all") << "" << QStringList{"avmViewsChanged", "pdcchange", "pdcOn"};
    QTest::newRow("any case") << "PDC" << QStringList{"pdcchange", "pdcOn"};
    QTest::newRow("inner part") << "Change" << QStringList{"avmViewsChanged", "pdcchange"};
    QTest::newRow("spaces around") << " pdcOn " << QStringList{"pdcOn"};
    QTest::newRow("nothing") << "radio" << QStringList{};
}

void tst_SignalLog::filterByName() {
    QFETCH(QString, filter);
    QFETCH(QStringList, names);
    Source s;
    host::SignalLog log;
    log.attach(&s, [] { return 0; });
    emit s.pdcOn();
    log.setFilter(filter); // applies to what is recorded already and to what comes
    emit s.pdcchange(0, 1);
    emit s.avmViewsChanged(2);
    log.publish();
    QStringList got;
    for (int r = 0; r < log.rowCount(); ++r)
        got << log.data(log.index(r), host::SignalLog::NameRole).toString();
    QCOMPARE(got, names);
    QCOMPARE(log.total(), qint64(3)); // the filter hides, it does not drop
}

void tst_SignalLog::pauseFreezesRows() {
    Source s;
    host::SignalLog log;
    log.attach(&s, [] { return 0; });
    emit s.avmViewsChanged(1);
    log.publish();
    log.setPaused(true);
    QSignalSpy counts(&log, &host::SignalLog::countsChanged);
    emit s.avmViewsChanged(2);
    emit s.avmViewsChanged(3);
    QTRY_VERIFY(counts.count() > 0); // the view learns how many wait
    QCOMPARE(lines(log), QStringList{"0.000  avmViewsChanged(1)"});
    QCOMPARE(log.unseen(), qint64(2));
    log.setPaused(false);
    QCOMPARE(lines(log).first(), QString("0.000  avmViewsChanged(3)"));
    QCOMPARE(log.rowCount(), 3);
    QCOMPARE(log.unseen(), qint64(0));
}

// What QML reads: the counts as the view was last told, like its rows, so that
// a view made later shows what one made at the start shows.
void tst_SignalLog::viewCountsAreTheToldOnes() {
    Source s;
    host::SignalLog log(2);
    log.attach(&s, [] { return 0; });
    const auto counts = [&log] {
        return QVariantList{log.property("total"), log.property("kept"), log.property("unseen")};
    };
    emit s.pdcOn();
    QCOMPARE(counts(), (QVariantList{0, 0, 0}));
    log.publish();
    emit s.pdcOn();
    emit s.pdcOn();
    QCOMPARE(log.total(), qint64(3)); // recorded, not yet told
    QCOMPARE(counts(), (QVariantList{1, 1, 0}));
    QCOMPARE(log.rowCount(), 1);
    log.setPaused(true);
    emit s.pdcOn();
    log.publish();
    QCOMPARE(counts(), (QVariantList{4, 2, 3}));
}

void tst_SignalLog::textIsOldestFirst() {
    Source s;
    qint64 now = 0;
    host::SignalLog log;
    log.attach(&s, [&] { return now; });
    emit s.pdcOn();
    now = 12345;
    emit s.pdcchange(1, 1);
    log.publish();
    QCOMPARE(log.text(), QString("   0.000  pdcOn\n  12.345  pdcchange(1, 1)\n"));
}

void tst_SignalLog::copyPutsTheRowsOnTheClipboard() {
    Source s;
    host::SignalLog log;
    log.attach(&s, [] { return 0; });
    emit s.pdcOn();
    emit s.avmViewsChanged(4);
    log.setFilter("avm");
    log.publish();
    QGuiApplication::clipboard()->clear();
    log.copy(); // the rows shown, not the filtered-out ones
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("   0.000  avmViewsChanged(4)\n"));
}

// The browser panel's clients read on from their own place: every signal,
// whatever the view filters or pauses, and a count of what the ring lost.
void tst_SignalLog::linesSinceReadsOnWhateverTheView() {
    Source s;
    host::SignalLog log(4);
    log.attach(&s, [] { return qint64(1000); });
    log.setFilter("pdcchange");
    log.setPaused(true);
    quint64 seq = 0;
    QCOMPARE(log.linesSince(&seq, 10), QStringList());
    emit s.pdcOn();
    emit s.pdcchange(2, 3);
    QStringList got = log.linesSince(&seq, 10);
    for (QString& l : got)
        l = l.trimmed();
    QCOMPARE(got, QStringList({"1.000  pdcOn", "1.000  pdcchange(2, 3)"}));
    QCOMPARE(seq, quint64(2));
    for (int i = 0; i < 7; ++i)
        emit s.avmViewsChanged(i);
    // 9 signals, 4 kept: the 3 after the reader's place are gone.
    got = log.linesSince(&seq, 2);
    QCOMPARE(got.size(), 3);
    QCOMPARE(got[0].trimmed(), QString("…  (3 dropped)"));
    QCOMPARE(got[1].trimmed(), QString("1.000  avmViewsChanged(3)"));
    QCOMPARE(got[2].trimmed(), QString("1.000  avmViewsChanged(4)"));
    QCOMPARE(seq, quint64(7));
    got = log.linesSince(&seq, 10);
    QCOMPARE(got.size(), 2);
    QCOMPARE(seq, quint64(9));
}

QTEST_MAIN(tst_SignalLog)
#include "tst_signal_log.moc"
