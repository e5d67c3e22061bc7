// The controller reached through its meta-object: calls with typed arguments,
// property writes, and what a wrong name, count or argument gets.

#include <QQmlEngine>
#include <QtTest>

#include "commands/meta_call.h"
#include "plugin_fixture.h"

using namespace host;

// One engine and one controller serve the whole run. The resolve tests hand over only the
// controller's meta-object, while the last two tests invoke and write on the controller itself and
// leave its state changed, so a test added after them can't count on the starting values.
class tst_MetaCall : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void resolvesCalls_data();
    void resolvesCalls();
    void resolvesWrites_data();
    void resolvesWrites();
    void splitsCallText_data();
    void splitsCallText();
    void callsReachTheController();
    void writesReachTheController();

private:
    QQmlEngine m_engine;
    // Set once in initTestCase, which Qt Test runs before the other slots, and not deleted by this
    // class.
    QObject* m_ctrl = nullptr;
};

void tst_MetaCall::initTestCase() {
    m_ctrl = fixture::startPlugin(m_engine);
    // A failure here makes Qt Test skip the test functions, several of which dereference m_ctrl
    // without a check of their own.
    QVERIFY(m_ctrl != nullptr);
}

void tst_MetaCall::resolvesCalls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("error"); // "" when it resolves
    QTest::addColumn<QVariantList>("args");
    QTest::newRow("no arguments") << "getPDCInfo" << QStringList{} << "" << QVariantList{};
    // The expected values are typed ints: "0x20" must arrive as 32, and "-1" must be taken as a
    // negative number.
    QTest::newRow("ints, hex too") << "setAVMPositionData" << QStringList{"10", "0x20", "-1"} << ""
                                   << QVariantList{10, 32, -1};
    QTest::newRow("doubles") << "headerTouchCheck" << QStringList{"1.5", "2"} << ""
                             << QVariantList{1.5, 2.0};
    // The first word looks numeric but must stay a string, so the conversion has to follow the
    // parameter's type and not the word's look.
    QTest::newRow("string and int") << "setCoreRpcState" << QStringList{"1.2.3", "9"} << ""
                                    << QVariantList{QString("1.2.3"), 9};
    QTest::newRow("slot") << "ignitionStateChangeslot" << QStringList{"2", "true"} << ""
                          << QVariantList{2, true};
    QTest::newRow("unknown name") << "frobnicate" << QStringList{}
                                  << "'frobnicate' is not a slot or invokable of the controller"
                                  << QVariantList{};
    // Signals are listed among a meta-object's methods too, so finding the name is not enough; the
    // answer must equal the one for an unknown name.
    QTest::newRow("a signal is not called")
        << "pdcOn" << QStringList{} << "'pdcOn' is not a slot or invokable of the controller"
        << QVariantList{};
    QTest::newRow("too many arguments")
        << "getPDCInfo" << QStringList{"1"} << "getPDCInfo takes 0 argument(s), not 1"
        << QVariantList{};
    QTest::newRow("text for a number")
        << "setCCUControlSwitch" << QStringList{"on"}
        << "setCCUControlSwitch: argument 1 (int ccuState): 'on' is not a whole number"
        << QVariantList{};
    // One above the largest int. The expected text differs from the one for "on", so a number that
    // is too big must be told apart from a word that is no number.
    QTest::newRow("past the int range")
        << "setCCUControlSwitch" << QStringList{"2147483648"}
        << "setCCUControlSwitch: argument 1 (int ccuState): '2147483648' is out of the range of "
           "int (-2147483648 to 2147483647)"
        << QVariantList{};
    QTest::newRow("below the int range")
        << "setCCUControlSwitch" << QStringList{"-2147483649"}
        << "setCCUControlSwitch: argument 1 (int ccuState): '-2147483649' is out of the range of "
           "int (-2147483648 to 2147483647)"
        << QVariantList{};
    // The lowest int is accepted, one above the row before. It is written as a subtraction because
    // 2147483648 does not fit an int, so negating that literal would not give an int expression.
    QTest::newRow("at the int range") << "setCCUControlSwitch" << QStringList{"-2147483648"} << ""
                                      << QVariantList{int(-2147483647 - 1)};
    QTest::newRow("not a boolean")
        << "ignitionStateChangeslot" << QStringList{"2", "yes"}
        << "ignitionStateChangeslot: argument 2 (bool canState): 'yes' is not true|false"
        << QVariantList{};
    QTest::newRow("not a finite number")
        << "headerTouchCheck" << QStringList{"nan", "1"}
        << "headerTouchCheck: argument 1 (double x): 'nan' is not a finite number"
        << QVariantList{};
}

void tst_MetaCall::resolvesCalls() {
    QFETCH(QString, name);
    QFETCH(QStringList, words);
    QFETCH(QString, error);
    QFETCH(QVariantList, args);
    MetaCall call;
    QString why;
    const bool ok = resolveCall(*m_ctrl->metaObject(), name, words, &call, &why);
    // Compared before the result so that a failure shows the message itself. On success the
    // message must still be empty.
    QCOMPARE(why, error);
    QCOMPARE(ok, error.isEmpty());
    if (ok) {
        QCOMPARE(QString::fromLatin1(call.method.name()), name);
        QCOMPARE(call.args, args);
        // QVariant compares numbers across types, so an int 2 would equal a double 2.0 above.
        // Checking each type against the parameter catches an argument of the wrong type; the list
        // comparison has already proved the sizes equal.
        for (int i = 0; i < args.size(); ++i)
            QCOMPARE(call.args[i].userType(), call.method.parameterType(i));
    }
}

void tst_MetaCall::resolvesWrites_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("error");
    QTest::newRow("writable int") << "iACStatus"
                                  << "2"
                                  << "";
    QTest::newRow("read-only") << "iCVBSStatus"
                               << "1"
                               << "'iCVBSStatus' is read-only";
    // QObject itself declares objectName, so the meta-object does know it; the row demands that
    // this inherited property is refused as if it did not exist.
    QTest::newRow("not a property") << "objectName"
                                    << "x"
                                    << "'objectName' is not a property of the controller";
    QTest::newRow("text for a number") << "iACStatus"
                                       << "on"
                                       << "iACStatus (int): 'on' is not a whole number";
}

void tst_MetaCall::resolvesWrites() {
    QFETCH(QString, name);
    QFETCH(QString, word);
    QFETCH(QString, error);
    QMetaProperty p;
    QVariant value;
    QString why;
    QCOMPARE(resolveWrite(*m_ctrl->metaObject(), name, word, &p, &value, &why), error.isEmpty());
    QCOMPARE(why, error);
    if (error.isEmpty())
        QCOMPARE(QString::fromLatin1(p.name()), name);
}

void tst_MetaCall::splitsCallText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isCall");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no arguments") << "getPDCInfo()" << true << "getPDCInfo" << QStringList{};
    // The blank after the comma must not end up in the second argument.
    QTest::newRow("two") << "headerTouchCheck(1, 2.5)" << true << "headerTouchCheck"
                         << QStringList{"1", "2.5"};
    QTest::newRow("a property") << "iACStatus" << false << "" << QStringList{};
    // Without the closing parenthesis the text is no call at all, and no partial name or argument
    // is expected.
    QTest::newRow("unclosed") << "headerTouchCheck(1" << false << "" << QStringList{};
}

void tst_MetaCall::splitsCallText() {
    QFETCH(QString, text);
    QFETCH(bool, isCall);
    QFETCH(QString, name);
    QFETCH(QStringList, args);
    QString n;
    QStringList a;
    QCOMPARE(splitCallText(text, &n, &a), isCall);
    // The outputs are compared for calls only; what they hold after a false result is left open.
    if (isCall) {
        QCOMPARE(n, name);
        QCOMPARE(a, args);
    }
}

void tst_MetaCall::callsReachTheController() {
    // A page getter returns what its setter left: the call went through.
    MetaCall get, set;
    QString why;
    QVERIFY(resolveCall(*m_ctrl->metaObject(), "getAdjustmentPageStatus", {}, &get, &why));
    QVERIFY(resolveCall(*m_ctrl->metaObject(), "setAdjustmentPageStatus", {}, &set, &why));
    QVariant before, after, none;
    QVERIFY(invokeCall(m_ctrl, get, &before, &why));
    QVERIFY(invokeCall(m_ctrl, set, &none, &why));
    // A setter that returns nothing must leave the result variant invalid.
    QVERIFY(!none.isValid());
    QVERIFY(invokeCall(m_ctrl, get, &after, &why));
    QCOMPARE(after.userType(), int(QMetaType::Int));
    // Holds only if the controller was not already in the state the setter selects, so keep
    // earlier tests from calling setAdjustmentPageStatus.
    QVERIFY(before != after);
    // Reads the getter a second time through Qt's own typed call, so the value from invokeCall is
    // checked against an independent path.
    int direct = -1;
    QMetaObject::invokeMethod(m_ctrl, "getAdjustmentPageStatus", Q_RETURN_ARG(int, direct));
    QCOMPARE(after.toInt(), direct);
}

void tst_MetaCall::writesReachTheController() {
    QMetaProperty p;
    QVariant value;
    QString why;
    QVERIFY(resolveWrite(*m_ctrl->metaObject(), "iBlowerStatus", "5", &p, &value, &why));
    // Drops what start-up and earlier tests recorded, so that the count below covers this one
    // write.
    sim::clearRecords();
    QVERIFY(p.write(m_ctrl, value));
    // The write accessor sent a climate command with the blower byte.
    const std::vector<sim::Record> sent = sim::records("core_rpc_send_command");
    // Must come before sent[0]: a failed QCOMPARE leaves the function, so an empty list is never
    // indexed.
    QCOMPARE(sent.size(), size_t(1));
    QCOMPARE(sent[0].opcode, 1882u);
    QCOMPARE(int(sent[0].bytes.at(2)), 5);
}

// Creates the application object before the test object, as the QQmlEngine member needs one to
// exist when it is built.
QTEST_MAIN(tst_MetaCall)
#include "tst_meta_call.moc"
