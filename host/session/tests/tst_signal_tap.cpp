// The one tap on a controller's signals: what it connects to, and that every
// listener gets every emission once, in the order the listeners were added;
// the window's signal log and the expectations' event log on one tap.

#include <QtTest>

#include "base/signal_tap.h"
#include "commands/event_log.h"
#include "screens/signal_log.h"

namespace {

// Gives Source one signal that it inherits, so the tests can tell it from those Source declares
// itself. Its kind must come with own false.
class Base : public QObject {
    Q_OBJECT
signals:
    void inherited(int value);
};

class Source : public Base {
    Q_OBJECT
signals:
    void pair(int a, bool b);
    void bare();
    // moc lists a signal with a default argument twice, as withDefault(int) and as a clone without
    // the argument. The tap is expected to keep the full one alone, so an emission is not counted
    // twice.
    void withDefault(int x = 1);
};

// Writes "name:listener" for each emission into one shared list.
class Recorder : public host::SignalTap::Listener {
public:
    // The tap must outlive the recorder, which looks up each kind in it on arrival. The log is
    // shared, so the order of entries across recorders can be seen.
    Recorder(const host::SignalTap* tap, QString tag, QStringList* log)
        : m_tap(tap), m_tag(std::move(tag)), m_log(log) {}
    void signalArrived(int kind, void** args) override {
        // kind is an index into the tap's kinds, and the name and the argument types come from
        // there.
        const host::SignalTap::Kind& k = m_tap->kinds()[static_cast<size_t>(kind)];
        QStringList values;
        // args has the layout of a Qt metacall: args[0] is the place of the return value, so
        // argument p is at args[p + 1]. For pair(3, true) the values become "3" and "true".
        for (int p = 0; p < k.types.size(); ++p)
            values << QVariant(k.types[p], args[p + 1]).toString();
        *m_log << QStringLiteral("%1(%2):%3").arg(k.name, values.join(','), m_tag);
    }

private:
    const host::SignalTap* m_tap;
    QString m_tag;
    QStringList* m_log;
};

// Goes through all the kinds instead of stopping at the first match, so a signal tapped twice
// shows as *times 2. Returns null when none matches.
const host::SignalTap::Kind* kindNamed(const host::SignalTap& tap, const QString& name,
                                       int* times) {
    const host::SignalTap::Kind* found = nullptr;
    *times = 0;
    for (const host::SignalTap::Kind& k : tap.kinds())
        if (k.name == name) {
            found = &k;
            ++*times;
        }
    return found;
}

} // namespace

class tst_SignalTap : public QObject {
    Q_OBJECT
private slots:
    void kinds_data();
    void kinds();
    void everyListenerInOrder();
    void bothLogsOnOneTap();
};

void tst_SignalTap::kinds_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("times"); // 0: not tapped
    QTest::addColumn<bool>("own");
    QTest::addColumn<int>("arguments");
    QTest::newRow("two arguments") << "pair" << 1 << true << 2;
    QTest::newRow("none") << "bare" << 1 << true << 0;
    QTest::newRow("default argument: once, whole") << "withDefault" << 1 << true << 1;
    QTest::newRow("a base class's") << "inherited" << 1 << false << 1;
    // With times 0 there is no kind to look at, so the last two columns of these rows are never
    // compared.
    QTest::newRow("QObject's own") << "destroyed" << 0 << false << 0;
    QTest::newRow("QObject's name") << "objectNameChanged" << 0 << false << 0;
}

void tst_SignalTap::kinds() {
    QFETCH(QString, name);
    QFETCH(int, times);
    QFETCH(bool, own);
    QFETCH(int, arguments);
    Source source;
    host::SignalTap tap(&source);
    int seen = 0;
    const host::SignalTap::Kind* k = kindNamed(tap, name, &seen);
    QCOMPARE(seen, times);
    // The count above has already confirmed that the signal is meant to be missing.
    if (k == nullptr)
        return;
    QCOMPARE(k->own, own);
    QCOMPARE(k->types.size(), arguments);
}

void tst_SignalTap::everyListenerInOrder() {
    Source source;
    host::SignalTap tap(&source);
    QStringList log;
    Recorder first(&tap, QStringLiteral("first"), &log);
    Recorder second(&tap, QStringLiteral("second"), &log);
    tap.addListener(&first);
    tap.addListener(&second);
    emit source.pair(3, true);
    emit source.bare();
    emit source.withDefault();
    emit source.inherited(-7);
    // The entries alternate between the listeners for each emission. The log is compared with no
    // event loop in between, so delivery has to be direct.
    const QStringList want = {"pair(3,true):first",   "pair(3,true):second",
                              "bare():first",         "bare():second",
                              "withDefault(1):first", "withDefault(1):second",
                              "inherited(-7):first",  "inherited(-7):second"};
    QCOMPARE(log, want);
}

void tst_SignalTap::bothLogsOnOneTap() {
    Source source;
    host::SignalTap tap(&source);
    host::SignalLog signalLog;
    host::EventLog events;
    signalLog.listen(&tap, [] { return 0; });
    events.listen(&tap);
    emit source.pair(1, false);
    emit source.inherited(2);
    emit source.bare();
    // The window's log shows what the controller's own class declares; the
    // expectations see every signal.
    signalLog.publish();
    // pair and bare count; inherited comes from Base and does not.
    QCOMPARE(signalLog.total(), 2);
    QStringList names;
    for (const host::LoggedSignal& s : events.signalsSince(0))
        names << s.name + '(' + s.args.join(',') + ')';
    // The parentheses keep the commas in the braces from splitting the macro's arguments.
    QCOMPARE(names, (QStringList{"pair(1,false)", "inherited(2)", "bare()"}));
    QVERIFY(events.hasSignal(QStringLiteral("inherited")));
}

QTEST_GUILESS_MAIN(tst_SignalTap)
#include "tst_signal_tap.moc"
