// The expect and ramp lines of the command language, parsed and checked
// against a probe that stands in for the running host.

#include <QtTest>

#include "commands/commands.h"
#include "commands/expect.h"

namespace {

// Answers an expectation's questions from plain maps that a test fills in. A key that is missing
// stands for something the host does not have. Signals, error lines and the marks between them
// live in the event log, which the test feeds directly.
class FakeProbe : public host::Probe {
public:
    QVariantMap controller;
    // The key is built by controllerCall() with bare commas, so an entry must be written without
    // spaces between the arguments.
    QVariantMap calls; // "name(arg,arg)" -> what it returns
    QVariantMap vehicle;
    QVariantMap items;          // "objectName.property" -> its value
    // Kept so that image() can see which file, target and tolerance the parsed line asked for.
    host::PictureCheck picture; // the last one looked at
    // The last frame of each opcode. These bytes carry no mark; absence() records its frames
    // through the log instead.
    std::map<unsigned, std::vector<uint8_t>> frames;
    QString shown = QStringLiteral("climate");
    QStringList declared{QStringLiteral("climate"), QStringLiteral("drive")};
    host::EventLog log;

    bool controllerValue(const QString& name, QVariant* value) override {
        if (!controller.contains(name))
            return false;
        *value = controller.value(name);
        return true;
    }
    bool controllerCall(const QString& name, const QStringList& args, QVariant* value,
                        QString* error) override {
        const QString call = name + '(' + args.join(',') + ')';
        if (!calls.contains(call)) {
            *error = QStringLiteral("no call %1").arg(call);
            return false;
        }
        // value may be null, which only asks whether the call is answered. error is written
        // without a check, so a caller must pass one.
        if (value != nullptr)
            *value = calls.value(call);
        return true;
    }
    bool controllerSignal(const QString& name) override { return log.hasSignal(name); }
    QVariantMap vehicleState() override { return vehicle; }
    bool lastFrame(unsigned opcode, std::vector<uint8_t>* bytes) override {
        // Looked up with count() first, since the index operator would insert an empty frame for
        // an opcode that was not sent.
        if (frames.count(opcode) == 0)
            return false;
        *bytes = frames[opcode];
        return true;
    }
    QString screen() override { return shown; }
    QStringList screens() override { return declared; }
    bool pictureMatches(const host::PictureCheck& check, QString* got, bool* settled) override {
        // Stores the request before answering. Only same.png matches, whatever the target and
        // tolerance, so a test can choose the outcome by the file name.
        picture = check;
        *got = QStringLiteral("picture off");
        *settled = false;
        return check.file == QLatin1String("same.png");
    }
    bool itemValue(const QString& item, const QString& property, QVariant* value,
                   QString* error) override {
        const QString key = item + '.' + property;
        if (!items.contains(key)) {
            *error = QStringLiteral("no %1").arg(key);
            return false;
        }
        *value = items.value(key);
        return true;
    }
    const host::EventLog& events() override { return log; }
};

} // namespace

// Stands in for the controller's signals.
class FakeController : public QObject {
    Q_OBJECT
signals:
    void pdcOn();
    void pdcOff();
    // The one signal with arguments, and so the one that shows how patterns and counts treat them.
    void pdcchange(int rear, int front);
};

// The probe and signals the rows look at; returns the mark after which they look.
quint64 setUp(FakeProbe* probe, FakeController* controller) {
    // Values of different types: a number, a true and a false, so that the rows can compare flags
    // with both words and digits.
    probe->controller = {{"iPDCZoneCStatus", 14}, {"bFlag", true}, {"bOff", false}};
    // One entry for each way to address the state: a list, a text of several words, and a key that
    // itself contains a dot.
    probe->vehicle = {
        {"seat", QVariantList{0, 2, 0, 1}}, {"versionReport", "00 01 02"}, {"connection.front", 2}};
    probe->frames[1882] = {0x01, 0x01, 0x04, 0x0f};
    probe->calls = {{"headerTouchCheck(1,2.5)", 3}};
    probe->items = {
        {"drive.blower.text", "FAN 3"}, {"drive.dial.value", 2.5}, {"drive.visible", true}};
    // Before the first emit, since the log can only record signals from a controller it watches.
    probe->log.watch(controller);
    // What came before the mark is not looked at.
    emit controller->pdcOff();
    probe->log.addError(QStringLiteral("CACLib::registerCallBack(),m_app_v4l = 0"));
    // Everything logged above lies before the mark. The rows about pdcOff and m_app_v4l depend on
    // this line staying between the two groups.
    const quint64 mark = probe->log.now();
    emit controller->pdcOn();
    // Two emissions that differ only in the first argument: "pdcchange 1 *" matches one of them,
    // "pdcchange * 0" both.
    emit controller->pdcchange(1, 0);
    emit controller->pdcchange(0, 0);
    probe->log.addError(QStringLiteral("CACLib::getACInfo(),m_rpc_info = 0"));
    return mark;
}

// Each test function pairs a table of rows with one body, and each body builds its own probe,
// controller or log. No state passes from one row to the next, so rows can be added, moved or run
// singly.
class tst_HostExpect : public QObject {
    Q_OBJECT
private slots:
    void checked_data();
    void checked();
    void settles_data();
    void settles();
    void order_data();
    void order();
    void absence_data();
    void absence();
    void image_data();
    void image();
    void nearest_data();
    void nearest();
    void refused_data();
    void refused();
    void deadline_data();
    void deadline();
    void logKeepsNewest_data();
    void logKeepsNewest();
    void rampSteps_data();
    void rampSteps();
};

void tst_HostExpect::checked_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("holds");
    // Compared only when the expectation does not hold; in a row that holds, the text is not
    // checked and may be left empty.
    QTest::addColumn<QString>("got");
    QTest::newRow("property") << "iPDCZoneCStatus 14" << true << "14";
    QTest::newRow("property differs") << "iPDCZoneCStatus 13" << false << "14";
    // A flag can be written as a word or a digit: true is matched by 1, and further down false by
    // 0. The text reported is always the word.
    QTest::newRow("bool as 1") << "bFlag 1" << true << "true";
    QTest::newRow("bool as false") << "bFlag false" << false << "true";
    QTest::newRow("bool true against false") << "bOff true" << false << "false";
    QTest::newRow("bool 1 against false") << "bOff 1" << false << "false";
    QTest::newRow("bool 0 as false") << "bOff 0" << true << "";
    QTest::newRow("no such property")
        << "iNone 1" << false << "no controller property or get query named 'iNone'";
    // One word for each element: 0, 2, any, 1 against the list 0 2 0 1. The next two rows show
    // that two words do not match four elements unless "..." takes the rest.
    QTest::newRow("vehicle list") << "vehicle seat 0 2 * 1" << true << "0 2 0 1";
    QTest::newRow("vehicle list too short") << "vehicle seat 0 2" << false << "0 2 0 1";
    QTest::newRow("vehicle list open end") << "vehicle seat 0 2 ..." << true << "0 2 0 1";
    QTest::newRow("vehicle element") << "vehicle seat[1] 2" << true << "2";
    // Indexes start at 0, so [1] is the 2 in 0 2 0 1, and [4] is the first one past the end.
    QTest::newRow("vehicle element past the end")
        << "vehicle seat[4] 2" << false << "seat has 4 element(s)";
    QTest::newRow("vehicle value by name") << "vehicle connection.front 2" << true << "";
    QTest::newRow("vehicle value by name differs") << "vehicle connection.front 1" << false << "2";
    QTest::newRow("vehicle text as words") << "vehicle versionReport 00 * 02" << true << "00 01 02";
    QTest::newRow("frame with wildcard") << "frame 1882 01 * 04 ..." << true << "01 01 04 0f";
    QTest::newRow("frame byte differs") << "frame 1882 01 01 05 ..." << false << "01 01 04 0f";
    // Five bytes are asked for and four were sent. The reported text is what was sent, without a
    // hint at the length.
    QTest::newRow("frame too long") << "frame 1882 01 01 04 0f 00" << false << "01 01 04 0f";
    // "..." accepts any bytes, but there has to be a frame: an opcode that was never sent does not
    // count as an empty one.
    QTest::newRow("frame never sent") << "frame 1885 ..." << false << "no frame 1885 sent";
    QTest::newRow("signal seen") << "signal pdcOn" << true << "pdcOn";
    QTest::newRow("signal with arguments")
        << "signal pdcchange 1 *" << true << "pdcchange(1,0), pdcchange(0,0)";
    QTest::newRow("signal count") << "signal pdcchange count 2" << true
                                  << "2 of pdcchange(1,0), pdcchange(0,0)";
    // Only pdcchange(0,0) fits both arguments, so the count is 1, while the text still lists both
    // emissions.
    QTest::newRow("signal count with arguments")
        << "signal pdcchange 0 0 count 2" << false << "1 of pdcchange(1,0), pdcchange(0,0)";
    // count is the exact number, never at least.
    QTest::newRow("signal count exceeded")
        << "signal pdcchange count 1" << false << "2 of pdcchange(1,0), pdcchange(0,0)";
    // Arguments match all of a signal's, not the first ones.
    QTest::newRow("signal with fewer arguments")
        << "signal pdcchange 1" << false << "pdcchange(1,0), pdcchange(0,0)";
    // pdcOff was emitted, but before the mark, so it is neither found nor listed among the signals
    // seen.
    QTest::newRow("signal missing")
        << "signal pdcOff" << false << "no pdcOff; seen: pdcOn, pdcchange(1,0), pdcchange(0,0)";
    QTest::newRow("no such signal")
        << "signal pdcNone" << false << "no controller signal named 'pdcNone'";
    QTest::newRow("screen") << "screen climate" << true << "";
    QTest::newRow("screen in another case") << "screen CLIMATE" << true << "";
    // A declared screen that is not shown gives the current screen as the result. An undeclared
    // one, in the next row, gives the list of names instead, so that a misspelling is not mistaken
    // for a wrong screen.
    QTest::newRow("a declared screen not shown") << "screen drive" << false << "climate";
    QTest::newRow("a screen not declared")
        << "screen radio" << false
        << "'radio' is not a screen the display declares (climate|drive)";
    // The test splits the line at each space, so the quoted text arrives as two words, "FAN and
    // 3", and has to be put together again before it is compared.
    QTest::newRow("item text in quotes") << "item drive.blower.text \"FAN 3\"" << true << "";
    QTest::newRow("item text differs") << "item drive.blower.text \"FAN 4\"" << false << "FAN 3";
    QTest::newRow("item text with a wildcard") << "item drive.blower.text FAN *" << true << "";
    QTest::newRow("item any value") << "item drive.blower.text *" << true << "";
    // 2.50 and 2.5 differ as text and are equal as numbers.
    QTest::newRow("item number as a number") << "item drive.dial.value 2.50" << true << "";
    QTest::newRow("item number differs") << "item drive.dial.value 2.4" << false << "2.5";
    QTest::newRow("item flag") << "item drive.visible true" << true << "";
    QTest::newRow("item missing") << "item drive.fan.text 3" << false << "no drive.fan.text";
    QTest::newRow("error line") << "error CACLib::getACInfo(),m_rpc_info = 0" << true << "";
    // The logged text has no tags. They are accepted in front of the pattern, so a line can be
    // copied from the output with them.
    QTest::newRow("error line with tags and wildcard")
        << "error [HMI][LOG_ERR] *m_rpc_info = 0" << true << "";
    // A wildcard pattern matches the whole line, not a part of it.
    QTest::newRow("error line part")
        << "error rpc_info*" << false << "error lines: CACLib::getACInfo(),m_rpc_info = 0";
    QTest::newRow("error line missing")
        << "error *m_app_v4l*" << false << "error lines: CACLib::getACInfo(),m_rpc_info = 0";
    QTest::newRow("error line count") << "error *m_rpc_info = 0 count 1" << true << "";
    // Only one error line follows the mark, so "*" matches 1 of 1. The line written before the
    // mark is in neither number.
    QTest::newRow("error line count differs")
        << "error * count 2" << false << "1 matching of 1 error line(s)";
    // A count of 0 holds while no line matches, and the next row shows it failing as soon as one
    // does.
    QTest::newRow("error line count 0") << "error *m_app_v4l* count 0" << true << "";
    QTest::newRow("error line count exceeded")
        << "error * count 0" << false << "1 matching of 1 error line(s)";
    // The space after the comma splits the call into two words. They are joined and passed on as
    // separate arguments, which gives the probe's key headerTouchCheck(1,2.5).
    QTest::newRow("call with arguments") << "headerTouchCheck(1, 2.5) 3" << true << "";
    QTest::newRow("call returns another value") << "headerTouchCheck(1,2.5) 4" << false << "3";
    QTest::newRow("call nobody answers")
        << "headerTouchCheck(2, 2) 3" << false << "no call headerTouchCheck(2,2)";
}

void tst_HostExpect::checked() {
    QFETCH(QString, line);
    QFETCH(bool, holds);
    QFETCH(QString, got);
    FakeProbe probe;
    FakeController controller;
    const quint64 mark = setUp(&probe, &controller);

    host::Expectation e;
    QString error;
    QVERIFY2(host::parseExpect(line.split(' '), &e, &error), qPrintable(error));
    // The three names the probe does not have: a property, a signal and a call. The undeclared
    // screen and the missing item are not among them: unknownName() stays empty there, and only
    // check() reports them.
    const bool known =
        e.name != "iNone" && e.name != "pdcNone" && !line.startsWith("headerTouchCheck(2");
    QVERIFY2(e.unknownName(probe).isEmpty() == known, qPrintable(e.unknownName(probe)));
    QString seen;
    bool settled = false;
    // check() returns whether the expectation holds now. The text and the settled flag are results
    // beside it.
    QCOMPARE(e.check(probe, mark, &seen, &settled), holds);
    if (!holds)
        QCOMPARE(seen, got);
}

// Whether waiting longer could still change the outcome: a count already
// exceeded fails at once, not at the deadline.
void tst_HostExpect::settles_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("settled");
    // Two emissions are already more than the one asked for, and an emission cannot be taken back.
    // With a count of 3, in the next row, a third may still come.
    QTest::newRow("signal count exceeded") << "signal pdcchange count 1" << true;
    QTest::newRow("signal count not yet reached") << "signal pdcchange count 3" << false;
    // Both (1,0) and (0,0) fit "* 0", so arguments narrow the count first, and 2 is then past 1.
    QTest::newRow("signal count with arguments exceeded") << "signal pdcchange * 0 count 1" << true;
    QTest::newRow("error count exceeded") << "error * count 0" << true;
    QTest::newRow("error count not yet reached") << "error * count 2" << false;
    QTest::newRow("property may still change") << "iPDCZoneCStatus 13" << false;
}

void tst_HostExpect::settles() {
    QFETCH(QString, line);
    QFETCH(bool, settled);
    FakeProbe probe;
    FakeController controller;
    const quint64 mark = setUp(&probe, &controller);
    host::Expectation e;
    QString error;
    QVERIFY2(host::parseExpect(line.split(' '), &e, &error), qPrintable(error));
    QString seen;
    // Starts as the opposite of what is expected, so the row passes only if check() really writes
    // the flag.
    bool done = !settled;
    // None of these rows holds; only the prospect of still holding differs.
    QVERIFY(!e.check(probe, mark, &seen, &done));
    QVERIFY2(done == settled, qPrintable(seen));
}

void tst_HostExpect::order_data() {
    QTest::addColumn<QStringList>("emitted");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("holds");
    const QStringList three{"pdcOn", "pdcOff", "pdcchange"};
    // Without "exactly" other signals may lie between the named ones: pdcOff is skipped here, and
    // fails the same names two rows below.
    QTest::newRow("in order") << three << "signals pdcOn pdcchange" << true;
    QTest::newRow("all in order, exactly")
        << three << "signals pdcOn pdcOff pdcchange exactly" << true;
    QTest::newRow("one between, exactly") << three << "signals pdcOn pdcchange exactly" << false;
    QTest::newRow("out of order") << three << "signals pdcchange pdcOn" << false;
    // The first pdcOn is followed by pdcchange, which breaks the run. The match has to start again
    // at the second pdcOn, directly followed by pdcOff.
    QTest::newRow("a later start") << QStringList{"pdcOn", "pdcchange", "pdcOn", "pdcOff"}
                                   << "signals pdcOn pdcOff exactly" << true;
    // Each name in the line needs an emission of its own; one pdcOn cannot serve for both, as the
    // next row shows.
    QTest::newRow("twice") << QStringList{"pdcOn", "pdcOn"} << "signals pdcOn pdcOn" << true;
    QTest::newRow("only once") << QStringList{"pdcOn"} << "signals pdcOn pdcOn" << false;
}

void tst_HostExpect::order() {
    QFETCH(QStringList, emitted);
    QFETCH(QString, line);
    QFETCH(bool, holds);
    FakeProbe probe;
    FakeController controller;
    probe.log.watch(&controller);
    emit controller.pdcOff(); // before the look-back point
    const quint64 mark = probe.log.now();
    // Tries the signal with two ints first, which fits only pdcchange. For pdcOn and pdcOff that
    // call returns false, and the one without arguments follows. The || keeps pdcchange from being
    // emitted a second time.
    for (const QString& name : emitted)
        QMetaObject::invokeMethod(&controller, name.toLatin1().constData(), Q_ARG(int, 1),
                                  Q_ARG(int, 0)) ||
            QMetaObject::invokeMethod(&controller, name.toLatin1().constData());
    host::Expectation e;
    QString error;
    QVERIFY2(host::parseExpect(line.split(' '), &e, &error), qPrintable(error));
    QVERIFY(e.unknownName(probe).isEmpty());
    QString got;
    bool settled = false;
    QCOMPARE(e.check(probe, mark, &got, &settled), holds);
    QVERIFY(!settled); // what is missing may still come
    // The text lists names alone, without the arguments that a single signal expectation shows,
    // and leaves out the pdcOff from before the mark.
    if (!holds)
        QCOMPARE(got, emitted.join(", "));
}

void tst_HostExpect::absence_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("seen");
    // The length of the window in milliseconds: "for 0.5" gives 500, and a line without "for"
    // gives 0.
    QTest::addColumn<qint64>("windowMs");
    QTest::addColumn<QString>("got");
    QTest::newRow("no signal, none since the mark")
        << "no signal pdcOff" << false << qint64(0) << "none";
    QTest::newRow("no signal, seen") << "no signal pdcOn for 0.5" << true << qint64(500) << "pdcOn";
    QTest::newRow("no frame, sent before the mark")
        << "no frame 1885 for 2" << false << qint64(2000) << "none";
    QTest::newRow("no frame, sent")
        << "no frame 1882" << true << qint64(0) << "1 frame(s) 1882 sent";
    // The error line after the mark is counted in the total but does not fit the pattern, hence 0
    // of 1.
    QTest::newRow("no error, written before the mark")
        << "no error *m_app_v4l*" << false << qint64(0) << "0 matching of 1 error line(s)";
    QTest::newRow("no error, written") << "no error *m_rpc_info = 0 for 1" << true << qint64(1000)
                                       << "1 matching of 1 error line(s)";
}

void tst_HostExpect::absence() {
    QFETCH(QString, line);
    QFETCH(bool, seen);
    QFETCH(qint64, windowMs);
    QFETCH(QString, got);
    FakeProbe probe;
    FakeController controller;
    probe.log.watch(&controller);
    emit controller.pdcOff();
    // Recorded in the log and not in probe.frames, because an absence has to know whether a frame
    // came before or after the mark.
    probe.log.addFrame(1885);
    probe.log.addError(QStringLiteral("CACLib::registerCallBack(),m_app_v4l = 0"));
    const quint64 mark = probe.log.now();
    emit controller.pdcOn();
    probe.log.addFrame(1882);
    probe.log.addError(QStringLiteral("CACLib::getACInfo(),m_rpc_info = 0"));
    host::Expectation e;
    QString error;
    QVERIFY2(host::parseExpect(line.split(' '), &e, &error), qPrintable(error));
    QVERIFY(e.absent);
    // An absence keeps its window in the same field that holds the deadline of other expectations.
    QCOMPARE(e.withinMs, windowMs);
    QString text;
    bool settled = false;
    // An absence never holds by looking: it holds once its window has passed.
    QVERIFY(!e.check(probe, mark, &text, &settled));
    // Something seen settles the matter at once, as a failure. With nothing seen the flag stays
    // false and the window has to run out.
    QCOMPARE(settled, seen);
    QCOMPARE(text, got);
    // The expected text is the whole line, with its "for" part, unlike a deadline, which is cut
    // from the text.
    QCOMPARE(e.failure(text), QStringLiteral("expected %1, got %2").arg(line, got));
}

void tst_HostExpect::image_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("levels");
    QTest::addColumn<double>("share");
    QTest::addColumn<qint64>("withinMs");
    // Without options the target is the display, with 48 levels and a share of 0.0025, and there
    // is no waiting. The share is a fraction: 1.5% in the third row becomes 0.015.
    QTest::newRow("the display, at once") << "image same.png"
                                          << "same.png"
                                          << "display" << 48 << 0.0025 << qint64(0);
    QTest::newRow("the window, given time") << "image golden/w.png window within 2"
                                            << "golden/w.png"
                                            << "window" << 48 << 0.0025 << qint64(2000);
    QTest::newRow("an item, a tolerance") << "image drive.png drive tolerance 10 1.5%"
                                          << "drive.png"
                                          << "drive" << 10 << 0.015 << qint64(0);
    // A tolerance of zero is accepted as given and does not fall back to the defaults.
    QTest::newRow("exactly") << "image same.png tolerance 0 0%"
                             << "same.png"
                             << "display" << 0 << 0.0 << qint64(0);
}

void tst_HostExpect::image() {
    QFETCH(QString, line);
    QFETCH(QString, file);
    QFETCH(QString, target);
    QFETCH(int, levels);
    QFETCH(double, share);
    QFETCH(qint64, withinMs);
    host::Expectation e;
    QString error;
    QVERIFY2(host::parseExpect(line.split(' '), &e, &error), qPrintable(error));
    QCOMPARE(e.what, host::Expectation::Image);
    QCOMPARE(e.withinMs, withinMs);
    FakeProbe probe;
    QString got;
    bool settled = true;
    // The mark is 0 because a picture is compared as it is now, not by what the log holds. Only
    // the rows with same.png hold.
    QCOMPARE(e.check(probe, 0, &got, &settled), file == "same.png");
    QCOMPARE(probe.picture.file, file);
    QCOMPARE(probe.picture.target, target);
    QCOMPARE(probe.picture.levels, levels);
    QCOMPARE(probe.picture.share, share);
    // These lines give no "within", and the message then leaves out the deadline. A row with time
    // given would have it in the text.
    if (withinMs == 0)
        QCOMPARE(e.failure(got), QStringLiteral("expected %1, got picture off").arg(line));
}

void tst_HostExpect::nearest_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("nearest");
    // One missing letter puts drive.blower first. The list is always filled up to the limit, so
    // the second place goes to the next best name, however far off.
    QTest::newRow("one letter off") << "drive.blowr" << QStringList{"drive.blower", "drive.page"};
    QTest::newRow("case ignored") << "DRIVE.PAGE" << QStringList{"drive.page", "drive.blower"};
    // Nothing resembles x, so length decides: nav.drive has 9 characters, drive.page 10 and
    // drive.blower 12.
    QTest::newRow("far from all, shortest first") << "x" << QStringList{"nav.drive", "drive.page"};
}

void tst_HostExpect::nearest() {
    QFETCH(QString, name);
    QFETCH(QStringList, nearest);
    const QStringList names{"drive.blower", "drive.page", "climateScreen", "nav.drive"};
    QCOMPARE(host::nearestNames(names, name, 2), nearest);
    // A limit above the number of names returns each of the four and no more.
    QCOMPARE(host::nearestNames(names, name, 9).size(), names.size());
}

void tst_HostExpect::refused_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("message");
    QTest::newRow("one signal in order")
        << "signals pdcOn"
        << "expect signals: give two signal names or more, in order";
    QTest::newRow("no signal without a name") << "no signal"
                                              << "expect no signal: give one "
                                                 "signal name";
    // The message quotes the word that was refused, so the author of a scenario finds it in the
    // line.
    QTest::newRow("no frame with a bad window")
        << "no frame 1882 for x"
        << "expect no frame: for takes seconds from 0 to 3600, not 'x'";
    QTest::newRow("item without a property")
        << "item drive"
        << "expect item: 'drive' is not an item's property (OBJECTNAME.PROPERTY)";
    QTest::newRow("item without a value") << "item drive.blower.text"
                                          << "expect item drive.blower.text: give the value";
    QTest::newRow("image without a file") << "image"
                                          << "expect image: give the golden picture's FILE.png";
    QTest::newRow("image not a PNG") << "image golden.jpg"
                                     << "expect image: give the golden picture's FILE.png";
    // A second word after the target is not taken for an option, since only "tolerance" may follow
    // there.
    QTest::newRow("image with two targets")
        << "image a.png drive page"
        << "expect image a.png: give one of display, window or an item's objectName, then "
           "tolerance LEVELS PERCENT%";
    QTest::newRow("image tolerance without a percent sign")
        << "image a.png tolerance 10 2"
        << "expect image: tolerance takes LEVELS (0 to 255) and PERCENT% (0 to 100), not '10 2'";
    // 255 is the highest level, so 256 is the first value to be refused.
    QTest::newRow("image tolerance too high")
        << "image a.png tolerance 256 2%"
        << "expect image: tolerance takes LEVELS (0 to 255) and PERCENT% (0 to 100), not '256 2%'";
    // Only signals, frames and error lines can be expected to stay away; a screen cannot.
    QTest::newRow("no screen") << "no screen climate"
                               << "expect no: give signal NAME, frame OPCODE or error TEXT";
    QTest::newRow("absence with a deadline")
        << "no signal pdcOn within 2"
        << "expect no signal: the window is 'for SECONDS', not within";
    QTest::newRow("error count not a number")
        << "error x count -1"
        << "expect error: count takes a number from 0, not '-1'";
    // Without the closing parenthesis the words are joined to the end of the line, and the message
    // shows all of them.
    QTest::newRow("unclosed call") << "getX(1 2"
                                   << "expect: 'getX(1 2' is not a call (METHOD(ARG, "
                                      "...))";
    QTest::newRow("call without a value") << "getX(1)"
                                          << "expect getX(1): give one value";
}

void tst_HostExpect::refused() {
    QFETCH(QString, line);
    QFETCH(QString, message);
    host::Expectation e;
    QString error;
    QVERIFY(!host::parseExpect(line.split(' '), &e, &error));
    // The whole message is compared, so changing its wording in the parser means changing the row
    // too.
    QCOMPARE(error, message);
}

void tst_HostExpect::deadline_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<qint64>("withinMs");
    QTest::addColumn<QString>("text");
    // Expectations of this sort wait for a default time. Absences and pictures without a time have
    // 0 instead, as absence() and image() check.
    QTest::newRow("default") << "screen camera" << host::kDefaultWithinMs << "screen camera";
    QTest::newRow("given") << "iX 1 within 2.5" << qint64(2500) << "iX 1";
    // A deadline that is written as 0 is kept as 0 and not replaced by the default.
    QTest::newRow("zero") << "signal pdcOn count 1 within 0" << qint64(0) << "signal pdcOn count 1";
    // 3600 seconds, the upper limit itself, is still accepted and gives 3600000 ms.
    QTest::newRow("the longest") << "iX 1 within 3600" << qint64(3600000) << "iX 1";
}

void tst_HostExpect::deadline() {
    QFETCH(QString, line);
    QFETCH(qint64, withinMs);
    QFETCH(QString, text);
    host::Expectation e;
    QString error;
    QVERIFY2(host::parseExpect(line.split(' '), &e, &error), qPrintable(error));
    QCOMPARE(e.withinMs, withinMs);
    // "within" and its number are cut from the text, since failure() adds the deadline itself: "iX
    // 1 within 2.5" leaves "iX 1" and reports "expected iX 1 within 2.5 s, got x".
    QCOMPARE(e.text, text);
    QCOMPARE(e.failure("x"), QStringLiteral("expected %1 within %2 s, got x")
                                 .arg(text, QString::number(withinMs / 1000.0)));
}

void tst_HostExpect::logKeepsNewest_data() {
    QTest::addColumn<bool>("errors"); // error lines, or signals
    QTest::newRow("signals") << false;
    QTest::newRow("error lines") << true;
}

void tst_HostExpect::logKeepsNewest() {
    QFETCH(bool, errors);
    // Past what the log keeps: the oldest go, the newest stay, in order.
    const int total = 2 * host::EventLog::kKeep + 5000;
    host::EventLog log;
    FakeController controller;
    log.watch(&controller);
    // Numbered from 1, so an entry's value is also its position, and the last one equals the
    // total.
    for (int i = 1; i <= total; ++i) {
        if (errors)
            log.addError(QString::number(i));
        else
            emit controller.pdcchange(i, 0);
    }
    QStringList kept;
    if (errors) {
        for (const host::LoggedError& e : log.errorsSince(0))
            kept << e.text;
    } else {
        for (const host::LoggedSignal& s : log.signalsSince(0))
            kept << s.args.value(0);
    }
    // The size is a range, not one number: the log may let entries pile up to twice kKeep before
    // it drops the old ones, but must not fall below kKeep.
    QVERIFY2(kept.size() >= host::EventLog::kKeep && kept.size() <= 2 * host::EventLog::kKeep,
             qPrintable(QString::number(kept.size())));
    QCOMPARE(kept.last(), QString::number(total));
    // With n entries kept, the oldest is total - n + 1. Of 10 entries with 4 kept, these would be
    // 7 to 10. A gap would move the first number down.
    QCOMPARE(kept.first(), QString::number(total - kept.size() + 1));
}

void tst_HostExpect::rampSteps_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QVector<qint64>>("times");
    QTest::addColumn<QStringList>("values");
    // 130 cm in 3 s would be a step every 23 ms: 0.1 s steps instead.
    QTest::newRow("sensor in 0.1 s steps")
        << "ramp sensor rlm 150 20 3.0" << QVector<qint64>{0, 100, 200, 2900, 3000}
        << QStringList{"150", "146", "141", "24", "20"};
    // Three steps in 2000 ms are 666.67 ms apart. The times are cut to whole milliseconds, 666 and
    // 1333, and the last is 2000 again.
    QTest::newRow("clamp in steps of 1")
        << "ramp clamp 0 3 2" << QVector<qint64>{0, 666, 1333, 2000}
        << QStringList{"0", "1", "2", "3"};
    QTest::newRow("downwards past zero")
        << "ramp bsw-sys 1 -1 1" << QVector<qint64>{0, 500, 1000} << QStringList{"1", "0", "-1"};
    // Equal ends still give two steps, one at the start and one at the end, so the ramp lasts its
    // full time.
    QTest::newRow("no change") << "ramp seat driverheat 2 2 0.5" << QVector<qint64>{0, 500}
                               << QStringList{"2", "2"};
}

void tst_HostExpect::rampSteps() {
    QFETCH(QString, line);
    QFETCH(QVector<qint64>, times);
    QFETCH(QStringList, values);
    host::Command c;
    QString error;
    QVERIFY2(host::parseCommand(line.split(' '), &c, &error), qPrintable(error));
    QCOMPARE(c.kind, host::Command::Generator);
    QVector<qint64> at;
    QStringList got;
    // count is the number of intervals, so there is one step more than that: the sensor ramp has
    // 30 intervals and 31 steps.
    for (qint64 k = 0; k <= c.ramp->count; ++k) {
        host::Command step;
        QVERIFY2(c.ramp->step(k, &step, &error), qPrintable(error));
        // Each step is a complete command of its own, of the vehicle kind, with the value as its
        // last word.
        QCOMPARE(step.kind, host::Command::Vehicle);
        at << c.ramp->atMs(k);
        got << step.words.last();
    }
    // The sensor ramp's 31 entries shrink to the 5 listed in its row. Ramps with no more entries
    // than their row are compared whole.
    if (at.size() > times.size()) { // long ramps: compare the first three and last two
        at = at.mid(0, 3) + at.mid(at.size() - 2);
        got = got.mid(0, 3) + got.mid(got.size() - 2);
    }
    QCOMPARE(at, times);
    QCOMPARE(got, values);
}

// Runs without an application object or event loop. The tests emit and look in the same call, so
// the log has to record a signal while it is being emitted.
QTEST_APPLESS_MAIN(tst_HostExpect)
#include "tst_host_expect.moc"
