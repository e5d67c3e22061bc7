// What a run of hmi-host reports beside its verdict: the JSON trace of the
// platform boundary, the state dump's pages, the coverage file that hmi-cov
// reads.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include "host_bench.h"

using namespace bench;

// Each slot plays one or two scenarios through the bench's host() and then checks what came out:
// the printed trace lines, the state dump, or the coverage file, once through hmi-cov and once
// directly. The slots share no members, and those that write files use a temporary directory of
// their own, so their order does not matter.
class tst_HostReports : public QObject {
    Q_OBJECT
private slots:
    void jsonTrace();
    void dumpPagesFromController();
    void coverageNamesOneMoreWrite();
    void coverageCountsExpectationReads();
};

// Collects one known command and one known notification from the printed JSON lines while checking
// that each object is well formed, then compares their fields with fixed values.
void tst_HostReports::jsonTrace() {
    const Run r = host({"--scenario", fixture("expect-pass"), "--trace", "--trace-format=json"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.errLines.join('\n')));
    int objects = 0;
    // Both stay empty if no line matches. The comparisons below then fail, because a missing key
    // reads as an empty string or array.
    QJsonObject command, notification;
    for (const QString& line : r.out.split('\n', Qt::SkipEmptyParts)) {
        // The output may hold other lines besides the trace, so only those that open with a brace
        // are parsed and counted.
        if (!line.startsWith('{'))
            continue;
        QJsonParseError error;
        const QJsonObject o = QJsonDocument::fromJson(line.toUtf8(), &error).object();
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(line));
        ++objects;
        for (const char* key :
             {"time", "service", "direction", "kind", "opcode", "meaning", "bytes"})
            QVERIFY2(o.contains(key), qPrintable(line));
        // A later match replaces an earlier one, so the last climate command of the run is the one
        // compared. Events without an opcode carry null here and cannot match.
        if (o.value("kind") == "command" && o.value("opcode") == 1882)
            command = o;
        if (o.value("kind") == "notify" && o.value("opcode") == 1901)
            notification = o;
    }
    // Without a lower bound, a run that printed no objects would get through the loop without a
    // single check.
    QVERIFY(objects > 20);
    QCOMPARE(command.value("service").toString(), QStringLiteral("core"));
    QCOMPARE(command.value("direction").toString(), QStringLiteral("out"));
    QCOMPARE(command.value("meaning").toString(), QStringLiteral("set climate items: BLOWER=4"));
    // The payload is longer than the 18 items the trace can name. Byte 2 is the BLOWER item, so
    // its 4 has to agree with the BLOWER=4 in the meaning above.
    QCOMPARE(command.value("bytes").toArray().size(), 25);
    QCOMPARE(command.value("bytes").toArray().at(2).toInt(), 4);
    QVERIFY(command.value("time").toDouble() > 0);
    QCOMPARE(notification.value("direction").toString(), QStringLiteral("in"));
    QCOMPARE(notification.value("meaning").toString(), QStringLiteral("rear PDC frame"));
}

// Opens the adjustment page by a tap, confirms through the expect line that its status is 0,
// switches to parking and reads the dump written by the run. The page must still be reported as
// open although the screen is now another one.
void tst_HostReports::dumpPagesFromController() {
    QTemporaryDir dir;
    const QString dump = dir.filePath("state.json");
    // The adjustment page stays open in the controller while another screen shows.
    const QString scenario = writeFile(dir, "pages.scn",
                                       "0.3 tap climate.header 200 40\n"
                                       "+0.3 expect getAdjustmentPageStatus 0\n"
                                       "+0 show parking\n"
                                       "+0.3 end\n");
    const Run r = host({"--scenario", scenario, "--dump-state", dump});
    QVERIFY2(r.exitCode == 0, qPrintable(r.errLines.join('\n')));
    const QJsonObject hmi = readJson(dump).value("hmi").toObject();
    QCOMPARE(hmi.value("screen").toString(), QStringLiteral("parking"));
    // Comparing the whole object also catches a page that is missing from the dump or newly added
    // to it, not just a wrong flag.
    QCOMPARE(hmi.value("pages").toObject(), (QJsonObject{{"adjustment", true},
                                                         {"driverTemp", false},
                                                         {"passengerTemp", false},
                                                         {"driverSeat", false},
                                                         {"passengerSeat", false}}));
}

void tst_HostReports::coverageNamesOneMoreWrite() {
    // Two runs alike but for one more property written: hmi-cov's count of
    // written properties goes up by one, and that name leaves the never list.
    QTemporaryDir dir;
    const QString base =
        "+0 set iBlowerStatus 5\n+0.1 conn front fault\n+0.1 expect iBlowerStatus *\n";
    QStringList written;
    QString connections;
    // The first pass adds nothing, the second one more property write. The size of written serves
    // as the run number, 0 and then 1, because the list grows at the end of each pass.
    for (const QString& extra : {QString(), QStringLiteral("+0 set iMaxStatus 2\n")}) {
        const QString n = QString::number(written.size());
        const QString json = dir.filePath("run" + n + ".json");
        const QString file = writeFile(dir, "run" + n + ".scn", (base + extra).toUtf8());
        const Run r = host({"--scenario", file, "--coverage", json});
        QCOMPARE(r.exitCode, 0);
        const Run cov = run(QStringLiteral(HMI_COV), {json});
        QCOMPARE(cov.exitCode, 0);
        const QStringList line =
            cov.out.split('\n').filter(QRegularExpression("^properties written"));
        // Exactly one summary line per run keeps written[0] and written[1] matched to the first
        // and second run.
        QCOMPARE(line.size(), 1);
        written << line[0];
        // Each pass overwrites this, so the check after the loop sees the second run. A missing
        // line gives an empty string, on which the search for PdcFront=1 fails.
        connections = cov.out.split('\n').filter(QRegularExpression("^connection states")).value(0);
    }
    // The settings notification of the front PDC unit counts as that state seen.
    QVERIFY2(!connections.contains(QRegularExpression("\\bPdcFront=2\\b")) &&
                 connections.contains(QRegularExpression("\\bPdcFront=1\\b")),
             qPrintable(connections));
    // Captures the written count and the total separately: the count must rise by exactly one,
    // while the total must stay the same for both runs.
    const QRegularExpression count("^properties written +(\\d+)/(\\d+)");
    const QRegularExpressionMatch before = count.match(written[0]);
    const QRegularExpressionMatch after = count.match(written[1]);
    QVERIFY2(before.hasMatch() && after.hasMatch(), qPrintable(written.join('\n')));
    QCOMPARE(after.captured(1).toInt(), before.captured(1).toInt() + 1);
    QCOMPARE(after.captured(2), before.captured(2));
    // The line also lists the names not written, so the property has to appear after the first run
    // and be gone after the second.
    QVERIFY(written[0].contains("iMaxStatus"));
    QVERIFY(!written[1].contains("iMaxStatus"));
}

// What an expectation reads of the controller counts as read, beside what the
// screens read: five more expectations on one property, five reads or more.
void tst_HostReports::coverageCountsExpectationReads() {
    QTemporaryDir dir;
    QVector<double> reads;
    // The value names the files and sets how many expect lines are added. For 0, repeated() gives
    // an empty text and only the first expectation remains.
    for (int extra : {0, 5}) {
        const QString n = QString::number(extra);
        const QString json = dir.filePath("run" + n + ".json");
        const QByteArray text = "+0.1 expect iBlowerStatus *\n" +
                                QByteArray("+0 expect iBlowerStatus 3\n").repeated(extra);
        const Run r = host({"--virtual-time", "--scenario",
                            writeFile(dir, "run" + n + ".scn", text), "--coverage", json});
        QCOMPARE(r.exitCode, 0);
        // A key missing anywhere on this path ends in 0 and not in an error, which is why the
        // check below also asks for at least one read in the first run.
        reads << readJson(json)
                     .value("topics")
                     .toObject()
                     .value("properties read")
                     .toObject()
                     .value("iBlowerStatus")
                     .toObject()
                     .value("")
                     .toDouble();
    }
    // Other reads may be counted too, so this is a lower bound: if the first run counts 3, the
    // second needs 8 or more.
    QVERIFY2(reads[0] >= 1 && reads[1] >= reads[0] + 5,
             qPrintable(QStringLiteral("%1 then %2").arg(reads[0]).arg(reads[1])));
}

QTEST_GUILESS_MAIN(tst_HostReports)
#include "tst_host_reports.moc"
