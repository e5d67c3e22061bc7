// Interface coverage: merging runs, the coverage file, the report against the
// plug-in's own universe, what the recorder makes of signals and calls, and
// hmi-cov from the command line.

#include <QMetaMethod>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include "ACCtrl.h"
#include "coverage.h"
#include "interface_recorder.h"
#include "plugin_universe.h"

using namespace coverage;

// QtTest runs each private slot as a test; where a slot of the same name with _data exists, that
// fills a table first and the test runs once per row. The tests share no members, so what one
// needs it builds itself.
class tst_Coverage : public QObject {
    Q_OBJECT
private slots:
    void mergeAddsCounts();
    void fileRoundTrip();
    void badFiles_data();
    void badFiles();
    void totalsComeFromTheController_data();
    void totalsComeFromTheController();
    void oneMoreTouchedProperty_data();
    void oneMoreTouchedProperty();
    void recorderSortsWhatItSees_data();
    void recorderSortsWhatItSees();
    void screensNameProperties_data();
    void screensNameProperties();
    void everySlotIsCalled();
    void toolMergesRuns();
    void toolRefusesBadFile();
    void toolRefusesBadInput_data();
    void toolRefusesBadInput();
};

// Three cases in one merge: a detail on both sides (1 + 2 = 3), a detail that only b has, and an
// item that only a has, which must survive. A note without a detail is found under the empty one.
void tst_Coverage::mergeAddsCounts() {
    Coverage a, b;
    a.note(kSignalsEmitted, "pdcchange", "0,1");
    a.note(kPropertiesRead, "iACStatus");
    b.note(kSignalsEmitted, "pdcchange", "0,1", 2);
    b.note(kSignalsEmitted, "pdcchange", "1,1");
    a.merge(b);
    QCOMPARE(a.items(kSignalsEmitted).value("pdcchange").value("0,1"), qint64(3));
    QCOMPARE(a.items(kSignalsEmitted).value("pdcchange").value("1,1"), qint64(1));
    QCOMPARE(a.items(kPropertiesRead).value("iACStatus").value(""), qint64(1));
}

// Compares the written text as well as one count, so a topic, item or detail lost on the way shows
// too. The count of 4 tells a kept number from one reset to 1.
void tst_Coverage::fileRoundTrip() {
    Coverage a;
    a.note(kOpcodesSent, "1882", QString(), 4);
    a.note(kSignalsEmitted, "avmViewsChanged", "3");
    Coverage back;
    QString why;
    QVERIFY2(Coverage::fromJson(a.toJson(), &back, &why), qPrintable(why));
    QCOMPARE(back.toJson(), a.toJson());
    QCOMPARE(back.items(kOpcodesSent).value("1882").value(""), qint64(4));
}

void tst_Coverage::badFiles_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("message");
    QTest::newRow("not JSON") << QByteArray("{") << "not JSON";
    QTest::newRow("other format") << QByteArray(R"({"coverage":2,"topics":{}})")
                                  << "not a coverage file of format 1";
    QTest::newRow("item not an object")
        << QByteArray(R"({"coverage":1,"topics":{"slots called":{"adjTimer":3}}})")
        << "slots called: 'adjTimer' is not an object";
    QTest::newRow("negative count")
        << QByteArray(R"({"coverage":1,"topics":{"slots called":{"adjTimer":{"":-1}}}})")
        << "slots called: adjTimer: count of '' is not a whole number from 1 to";
    QTest::newRow("fractional count")
        << QByteArray(R"({"coverage":1,"topics":{"slots called":{"adjTimer":{"":1.5}}}})")
        << "slots called: adjTimer: count of '' is not a whole number from 1 to";
    // A name is in a run only when it was touched: a count of 0 is no count.
    QTest::newRow("count of 0")
        << QByteArray(R"({"coverage":1,"topics":{"slots called":{"adjTimer":{"":0}}}})")
        << "slots called: adjTimer: count of '' is not a whole number from 1 to";
}

// Runs on a Coverage that already holds a count, since fromJson() must leave its output alone when
// it fails. The message is compared by its start, as the count messages go on with the upper
// limit.
void tst_Coverage::badFiles() {
    QFETCH(QByteArray, json);
    QFETCH(QString, message);
    Coverage c;
    c.note(kSlotsCalled, "adjTimer");
    const QByteArray before = c.toJson();
    QString why;
    QVERIFY(!Coverage::fromJson(json, &c, &why));
    QVERIFY2(why.startsWith(message), qPrintable(why));
    QCOMPARE(c.toJson(), before); // a bad file leaves what was there
}

void tst_Coverage::totalsComeFromTheController_data() {
    QTest::addColumn<QString>("topic");
    QTest::addColumn<int>("type"); // QMetaMethod::MethodType
    QTest::newRow("signals") << QString(kSignalsEmitted) << int(QMetaMethod::Signal);
    QTest::newRow("slots") << QString(kSlotsCalled) << int(QMetaMethod::Slot);
    QTest::newRow("invokables") << QString(kInvokablesCalled) << int(QMetaMethod::Method);
}

void tst_Coverage::totalsComeFromTheController() {
    QFETCH(QString, topic);
    QFETCH(int, type);
    // Distinct names of the controller's own methods of that kind.
    const QMetaObject& mo = CACCtrl::staticMetaObject;
    // A set, because overloads and default arguments make several meta-methods of one name.
    // Starting at methodOffset() leaves out inherited methods such as deleteLater().
    QSet<QString> names;
    for (int i = mo.methodOffset(); i < mo.methodCount(); ++i)
        if (mo.method(i).methodType() == type)
            names.insert(QString::fromLatin1(mo.method(i).name()));
    const Universe u = pluginUniverse();
    const QStringList items = u.items.value(topic);
    QCOMPARE(QSet<QString>(items.begin(), items.end()), names);
    QCOMPARE(items.size(), names.size()); // each once
    QCOMPARE(u.items.value(kPropertiesRead).size(), mo.propertyCount() - mo.propertyOffset());
}

void tst_Coverage::oneMoreTouchedProperty_data() {
    QTest::addColumn<QStringList>("touched");
    QTest::addColumn<QString>("added");
    QTest::newRow("first of all") << QStringList{} << "bHMIStatus";
    QTest::newRow("beside others") << QStringList{"iACStatus", "iCVBSStatus"} << "iPDCZoneAStatus";
    QTest::newRow("the last one") << QStringList{"bHMIStatus"} << "iPDCZoneRRMStatus";
}

// Touching one new property must raise covered by 1, leave total alone and take just that name out
// of never, with the others still in their order.
void tst_Coverage::oneMoreTouchedProperty() {
    QFETCH(QStringList, touched);
    QFETCH(QString, added);
    const Universe u = pluginUniverse();
    Coverage run;
    for (const QString& p : touched)
        run.note(kPropertiesRead, p);
    // A topic missing from the report gives an empty row, whose never list fails the check on
    // before.
    auto row = [&](const Coverage& c) {
        for (const TopicReport& r : report(c, u))
            if (r.topic == kPropertiesRead)
                return r;
        return TopicReport();
    };
    const TopicReport before = row(run);
    QVERIFY(before.never.contains(added));
    Coverage more = run;
    more.note(kPropertiesRead, added);
    // With nothing touched before, value() falls back to added, so that name is noted twice;
    // otherwise the first touched name is repeated. Either way covered may rise by 1 only.
    more.note(kPropertiesRead, touched.value(0, added)); // again: no new name
    const TopicReport after = row(more);
    QCOMPARE(after.covered, before.covered + 1);
    QCOMPARE(after.total, before.total);
    QStringList expectedNever = before.never;
    expectedNever.removeOne(added);
    QCOMPARE(after.never, expectedNever);
    // The text check spans all topics: a new row needs a name that no other topic lists as never
    // touched and that is not part of a longer name listed there.
    QVERIFY(reportText(report(run, u)).contains(added));
    QVERIFY(!reportText(report(more, u)).contains(added));
}

void tst_Coverage::recorderSortsWhatItSees_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("item");
    QTest::newRow("show signal") << "signal"
                                 << "showDriverSeat" << kPageStates << "DriverSeat shown";
    QTest::newRow("hide signal") << "signal"
                                 << "hideAdjustment" << kPageStates << "Adjustment hidden";
    QTest::newRow("slot") << "call"
                          << "adjTimer" << kSlotsCalled << "adjTimer";
    QTest::newRow("invokable") << "call"
                               << "getPDCInfo" << kInvokablesCalled << "getPDCInfo";
}

void tst_Coverage::recorderSortsWhatItSees() {
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, topic);
    QFETCH(QString, item);
    Recorder r(CACCtrl::staticMetaObject);
    if (kind == "signal")
        r.signal(name, {}, nullptr);
    else
        r.methodCalled(name);
    QVERIFY(r.coverage().items(topic).contains(item));
    // The same name counts in no other method topic.
    for (const QString& t : {QString(kSlotsCalled), QString(kInvokablesCalled)})
        if (t != topic)
            QVERIFY(r.coverage().items(t).isEmpty());
}

void tst_Coverage::screensNameProperties_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("expected");
    // Blanks around the dot are allowed in QML, so the second name must be found too.
    QTest::newRow("binding") << QStringList{"text: acCtrl.iACStatus + acCtrl . iMaxStatus"}
                             << QStringList{"iACStatus", "iMaxStatus"};
    // getPDCInfo fits the pattern but is dropped, as the controller has no property of that name.
    QTest::newRow("method is no property")
        << QStringList{"onClicked: acCtrl.getPDCInfo()"} << QStringList{};
    // myacCtrl ends in the context name; the pattern's word boundary must keep it from matching.
    QTest::newRow("other object") << QStringList{"x: other.iACStatus; y: myacCtrl.iMaxStatus"}
                                  << QStringList{};
    // A name counts once for each file that names it, in the files' order.
    QTest::newRow("several files")
        << QStringList{"y: acCtrl.iMaxStatus", "", "x: acCtrl.iACStatus; z: acCtrl.iMaxStatus"}
        << QStringList{"iMaxStatus", "iACStatus", "iMaxStatus"};
}

void tst_Coverage::screensNameProperties() {
    QFETCH(QStringList, files);
    QFETCH(QStringList, expected);
    QCOMPARE(referencedProperties(files, "acCtrl", CACCtrl::staticMetaObject), expected);
    if (files.size() == 1)
        QCOMPARE(referencedProperties(files.first(), "acCtrl", CACCtrl::staticMetaObject),
                 expected);
}

namespace {
// Returns the path written, or an empty one on failure, which hmi-cov cannot open, so the caller's
// exit code check fails. The file is closed on return and so complete before the process starts.
QString writeRun(const QTemporaryDir& dir, const QString& name, const Coverage& c) {
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(c.toJson()) < 0)
        return QString();
    return path;
}
} // namespace

void tst_Coverage::everySlotIsCalled() {
    // The scenario that calls every slot names each of the controller's slots.
    QFile f(EVERY_SLOT_SCENARIO);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Takes the word after call where call is the second word of a line, as in "100 call
    // adjTimer". MultilineOption lets ^ match at each line, not just at the start of the text. The
    // scenario is only read here, not run.
    const QRegularExpression call(QStringLiteral("^\\S+\\s+call\\s+(\\w+)"),
                                  QRegularExpression::MultilineOption);
    QSet<QString> called;
    for (auto it = call.globalMatch(QString::fromUtf8(f.readAll())); it.hasNext();)
        called.insert(it.next().captured(1));
    const QStringList slotNames = pluginUniverse().items.value(kSlotsCalled);
    // With an empty universe the loop would find nothing missing and the test would pass without
    // checking anything.
    QVERIFY(!slotNames.isEmpty());
    QStringList missing;
    for (const QString& name : slotNames)
        if (!called.contains(name))
            missing << name;
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(' ')));
}

void tst_Coverage::toolMergesRuns() {
    QTemporaryDir dir;
    Coverage a, b;
    a.note(kPropertiesRead, "iACStatus");
    b.note(kPropertiesRead, "iMaxStatus");
    b.note(kPropertiesRead, "iACStatus");
    const QString html = dir.filePath("cov.html");
    const QString merged = dir.filePath("merged.json");
    QProcess p;
    p.start(HMI_COV, {writeRun(dir, "a.json", a), writeRun(dir, "b.json", b), "--html", html,
                      "--merged", merged});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    // The expected output comes from the same library functions the tool uses, so these
    // comparisons check that the tool reads, merges and writes everything; the layout itself is
    // checked by the two table rows below. iACStatus is in both runs, so its row shows 2.
    Coverage both = a;
    both.merge(b);
    const Universe u = pluginUniverse();
    QCOMPARE(out, reportText(report(both, u)));
    QFile m(merged);
    QVERIFY(m.open(QIODevice::ReadOnly));
    QCOMPARE(m.readAll(), both.toJson());
    QFile h(html);
    QVERIFY(h.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(h.readAll());
    QCOMPARE(page, reportHtml(report(both, u), both, u));
    // What was touched is marked so, and what was not is marked never.
    QVERIFY2(page.contains(R"(<tr class="seen"><td>iACStatus</td><td>2</td>)"), qPrintable(page));
    QVERIFY2(page.contains(R"(<tr class="never"><td>iPDCZoneCStatus</td><td>0</td>)"),
             qPrintable(page));
}

// An empty array is valid JSON but no coverage document. The tool reads all inputs before it
// writes, so a refused one must leave no HTML page behind.
void tst_Coverage::toolRefusesBadFile() {
    QTemporaryDir dir;
    const QString bad = dir.filePath("bad.json");
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[]");
    f.close();
    const QString html = dir.filePath("cov.html");
    QProcess p;
    p.start(HMI_COV, {bad, "--html", html});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 65);
    QCOMPARE(QString::fromUtf8(p.readAllStandardError()),
             QStringLiteral("hmi-cov: %1: not a coverage file of format 1\n").arg(bad));
    QVERIFY(!QFile::exists(html));
}

namespace {
// Builds a one-count document as text, so that counts like 1e300 or 9000000000000000000 reach the
// parser exactly as spelled instead of passing through a qint64. The item is not escaped: a quote
// or backslash in it would break the JSON.
QByteArray oneCount(const QByteArray& item, const QByteArray& count) {
    return R"({"coverage":1,"topics":{"slots called":{")" + item + R"(":{"":)" + count + "}}}}";
}
// flush() pushes the buffer out, so a failed write shows here and not unseen when f closes.
bool put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}
} // namespace

void tst_Coverage::toolRefusesBadInput_data() {
    // DIR holds a.json (a run), big.json (a count near 2^63), huge.json (1e300),
    // max.json (2^53 - 1), five.json (5), names.json (names with %1 and %2),
    // large.json (over the size cap), fifo (no writer), sub/ (a folder).
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("err");
    QTest::addColumn<QString>("check"); // m.json's count, or text cov.html holds
    // The limit is 2^53, the value of kMaxCount, spelled out so that a changed constant fails the
    // test.
    const QString count = "slots called: adjTimer: count of '' is not a whole number from 1 to "
                          "9007199254740992";
    QTest::newRow("no file") << QStringList{"--html", "DIR/cov.html"} << 64
                             << "hmi-cov: give one coverage file or more\n"
                             << "";
    QTest::newRow("html over the input") << QStringList{"DIR/a.json", "--html", "DIR/a.json"} << 64
                                         << "hmi-cov: --html names the input DIR/a.json\n"
                                         << "";
    // The path differs as text but leads to the same inode, which is what the tool compares; sub
    // must exist for it to resolve.
    QTest::newRow("merged over the input by another name")
        << QStringList{"DIR/a.json", "--merged", "DIR/sub/../a.json"} << 64
        << "hmi-cov: --merged names the input DIR/a.json\n"
        << "";
    // x does not exist yet, so the tool compares its folder and name instead of the file's own
    // inode.
    QTest::newRow("both outputs one file")
        << QStringList{"DIR/a.json", "--html", "DIR/x", "--merged", "DIR/x"} << 64
        << "hmi-cov: --html and --merged name the same file DIR/x\n"
        << "";
    // Each count fits a qint64 while their sum would not; the first file is already refused, so
    // nothing is added.
    QTest::newRow("count near 2^63") << QStringList{"DIR/big.json", "DIR/big.json"} << 65
                                     << "hmi-cov: DIR/big.json: " + count + "\n"
                                     << "";
    QTest::newRow("count of 1e300")
        << QStringList{"DIR/huge.json"} << 65 << "hmi-cov: DIR/huge.json: " + count + "\n"
        << "";
    // 9007199254740991 + 5 would be 9007199254740996; the sum stops at 9007199254740992.
    QTest::newRow("sum saturates")
        << QStringList{"DIR/max.json", "DIR/five.json", "--merged", "DIR/m.json"} << 0 << ""
        << "9007199254740992";
    // The page must show the item unchanged: QString::arg() applied to text that already holds it
    // would replace %1 and %2.
    QTest::newRow("%1 in names") << QStringList{"DIR/names.json", "--html", "DIR/cov.html"} << 0
                                 << ""
                                 << "<td>a%1b%2</td><td>7</td>";
    QTest::newRow("over the size cap")
        << QStringList{"DIR/large.json"} << 65
        << "hmi-cov: DIR/large.json: larger than 16 MiB, which no coverage file is\n"
        << "";
    // Opening a pipe for reading normally waits for a writer; the tool opens it without blocking
    // and refuses it by its type.
    QTest::newRow("pipe without a writer")
        << QStringList{"DIR/fifo"} << 66 << "hmi-cov: DIR/fifo: not a regular file\n"
        << "";
    QTest::newRow("device") << QStringList{"/dev/zero"} << 66
                            << "hmi-cov: /dev/zero: not a regular file\n"
                            << "";
    QTest::newRow("folder") << QStringList{"DIR/sub"} << 66
                            << "hmi-cov: DIR/sub: not a regular file\n"
                            << "";
}

// Each bad input is one line and an exit code, and no file is lost.
void tst_Coverage::toolRefusesBadInput() {
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, err);
    QFETCH(QString, check);
    QTemporaryDir dir;
    Coverage a;
    a.note(kPropertiesRead, "iACStatus");
    const QByteArray run = a.toJson();
    QVERIFY(put(dir.filePath("a.json"), run));
    QVERIFY(put(dir.filePath("big.json"), oneCount("adjTimer", "9000000000000000000")));
    QVERIFY(put(dir.filePath("huge.json"), oneCount("adjTimer", "1e300")));
    QVERIFY(put(dir.filePath("max.json"), oneCount("adjTimer", "9007199254740991")));
    QVERIFY(put(dir.filePath("five.json"), oneCount("adjTimer", "5")));
    QVERIFY(put(dir.filePath("names.json"), oneCount("a%1b%2", "7")));
    QVERIFY(QDir(dir.path()).mkdir("sub"));
    QFile large(dir.filePath("large.json"));
    // One byte over the limit of 16777216, set by resize() with no data written; the tool refuses
    // it by size before parsing.
    QVERIFY(large.open(QIODevice::WriteOnly) && large.resize(16 * 1024 * 1024 + 1));
    large.close();
    QVERIFY(::mkfifo(QFile::encodeName(dir.filePath("fifo")), 0600) == 0);
    args.replaceInStrings("DIR", dir.path());
    err.replace("DIR", dir.path());

    QProcess p;
    p.start(HMI_COV, args);
    // A tool that waits on the pipe or reads /dev/zero without end would hang the run; QFAIL
    // leaves the function, so the process is killed and reaped first.
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
        QFAIL("hmi-cov did not end within 20 s");
    }
    // The exit code means something only after a normal end; a crash must not pass as a refusal.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(QString::fromUtf8(p.readAllStandardError()), err);
    QCOMPARE(p.exitCode(), code);
    QFile back(dir.filePath("a.json"));
    QVERIFY(back.open(QIODevice::ReadOnly));
    QCOMPARE(back.readAll(), run);
    // Rows that write m.json have their count read back from it; the others look for text in the
    // page, and those with an empty check look at no output file.
    if (args.contains(dir.filePath("m.json"))) {
        Coverage merged;
        QString why;
        QFile m(dir.filePath("m.json"));
        QVERIFY(m.open(QIODevice::ReadOnly));
        QVERIFY2(Coverage::fromJson(m.readAll(), &merged, &why), qPrintable(why));
        QCOMPARE(QString::number(merged.items(kSlotsCalled).value("adjTimer").value("")), check);
    } else if (!check.isEmpty()) {
        QFile h(dir.filePath("cov.html"));
        QVERIFY(h.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(h.readAll());
        QVERIFY2(html.contains(check), qPrintable(html.section("adjTimer", 0, 0).right(300)));
    }
}

// Provides main(), which runs the slots. The moc include below is needed because the Q_OBJECT
// class is defined in this .cpp file and not in a header.
QTEST_MAIN(tst_Coverage)
#include "tst_coverage.moc"
