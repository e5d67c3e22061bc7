// Whether hmi-host tears Qt down at its end or ends its process once the
// outputs are written: only where someone watches the teardown.

#include <QtTest>

#include "app/process_end.h"

// Table-driven checks of when the host tears Qt down at its end, and of the predicates that detect
// a reason to. Qt Test runs a slot once per row of the matching _data() slot, and QFETCH picks the
// columns up by name and type, so both must agree. build() has no table, since its expected value
// is fixed at compile time.
class tst_ProcessEnd : public QObject {
    Q_OBJECT
private slots:
    void tearsDown_data();
    void tearsDown();
    void preloaded_data();
    void preloaded();
    void qmlDebugger_data();
    void qmlDebugger();
    void build();
};

// Only the row with no reason expects false. The next four set one input each, so an input dropped
// from the decision fails its own row.
void tst_ProcessEnd::tearsDown_data() {
    QTest::addColumn<bool>("built");
    QTest::addColumn<bool>("debugger");
    QTest::addColumn<bool>("ownScreens");
    QTest::addColumn<bool>("preloaded");
    QTest::addColumn<bool>("tearsDown");
    QTest::newRow("built-in screens") << false << false << false << false << false;
    QTest::newRow("sanitizer build") << true << false << false << false << true;
    QTest::newRow("QML debugger") << false << true << false << false << true;
    QTest::newRow("screens of --qml") << false << false << true << false << true;
    QTest::newRow("a preloaded library") << false << false << false << true << true;
    QTest::newRow("all") << true << true << true << true << true;
}

void tst_ProcessEnd::tearsDown() {
    QFETCH(bool, built);
    QFETCH(bool, debugger);
    QFETCH(bool, ownScreens);
    QFETCH(bool, preloaded);
    QFETCH(bool, tearsDown);
    // The braces fill the argument by position. Swapped inputs would still pass, as each one alone
    // gives true.
    QCOMPARE(host::tearsDown({built, debugger, ownScreens, preloaded}), tearsDown);
}

void tst_ProcessEnd::preloaded_data() {
    QTest::addColumn<QString>("ldPreload");
    QTest::addColumn<bool>("library");
    QTest::newRow("unset") << "" << false;
    // Separators with nothing between them name no library.
    QTest::newRow("blank") << " : " << false;
    QTest::newRow("the capture") << "/usr/lib/acctrl/libacctrl-capture.so" << true;
    // The two literals join into one colon-separated value, in which both entries are valgrind's.
    QTest::newRow("valgrind's own") << "/usr/libexec/valgrind/vgpreload_core-amd64-linux.so:"
                                       "/usr/libexec/valgrind/vgpreload_memcheck-amd64-linux.so"
                                    << false;
    // A space separates entries too, and one entry that isn't valgrind's is enough for true.
    QTest::newRow("valgrind's and another, by spaces")
        << "/usr/libexec/valgrind/vgpreload_core-amd64-linux.so libacctrl-capture.so" << true;
    QTest::newRow("a name only") << "libfoo.so" << true;
}

void tst_ProcessEnd::preloaded() {
    QFETCH(QString, ldPreload);
    QFETCH(bool, library);
    QCOMPARE(host::preloadsLibrary(ldPreload), library);
}

void tst_ProcessEnd::qmlDebugger_data() {
    QTest::addColumn<QStringList>("qtArguments");
    QTest::addColumn<bool>("starts");
    QTest::newRow("none") << QStringList{"hmi-host"} << false;
    QTest::newRow("other Qt options") << QStringList{"hmi-host", "-platform", "offscreen"} << false;
    QTest::newRow("inline value") << QStringList{"hmi-host", "-qmljsdebugger=port:3768,block"}
                                  << true;
    QTest::newRow("two dashes") << QStringList{"hmi-host", "--qmljsdebugger=port:3768"} << true;
    QTest::newRow("value apart") << QStringList{"hmi-host", "-qmljsdebugger", "port:3768"} << true;
    // The option's name must end there or at "=", so a bare prefix match would fail this row.
    QTest::newRow("a longer name") << QStringList{"hmi-host", "-qmljsdebuggers=x"} << false;
    QTest::newRow("a value that looks like it")
        << QStringList{"hmi-host", "-platform", "-qmljsdebuggerish"} << false;
}

void tst_ProcessEnd::qmlDebugger() {
    QFETCH(QStringList, qtArguments);
    QFETCH(bool, starts);
    QCOMPARE(host::startsQmlDebugger(qtArguments), starts);
}

// A sanitizer build, or one configured with AC_TEARDOWN_AT_END, tears down.
void tst_ProcessEnd::build() {
    // Used as an expression, so the build must define the macro with a value, 0 included.
    bool expected = TEARDOWN_AT_END != 0;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    expected = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    // The nested #if keeps __has_feature(...) away from preprocessors that lack it and couldn't
    // parse the call.
    expected = true;
#endif
#endif
    QCOMPARE(host::builtToTearDown(), expected);
}

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tst_ProcessEnd)
#include "tst_process_end.moc"
