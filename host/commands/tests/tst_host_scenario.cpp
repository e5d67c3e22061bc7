// Scenario files as the host reads them: times, comments, and the messages that
// point at the line in error.

#include <QTemporaryDir>
#include <QtTest>

#include "commands/scenario.h"
#include "vehicle.h"

// Feeds scenario text to the host's reader inside the test process, without starting the host.
// parseScenario, readScenario and loadScenario take text, bytes and a path. Below them splitWords
// cuts a line into words and parseCommand makes a command of the words, while event() makes a
// line's command again when it is due. Accepted input is judged by its times and commands, refused
// input by the whole error message, so the wording is fixed here. numbers() goes a step further
// and runs the command on a vehicle. Each test builds its own objects.
class tst_HostScenario : public QObject {
    Q_OBJECT
private slots:
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
    void commandKinds();
    void words_data();
    void words();
    // Qt Test finds the rows of a test by name, the test's own name with _data added, so the two
    // need not stand side by side in this list.
    void numbers_data();
    void hexWherever_data();
    void hexWherever();
    void numbers();
    void timeRoundTrip_data();
    void timeRoundTrip();
    void files_data();
    void files();
    void madeWhenDue_data();
    void madeWhenDue();
    void picturesWindow_data();
    void picturesWindow();
};

// times holds the start of each command line and endMs the end of the scenario, both in
// milliseconds. The qint64 casts are needed: Qt Test checks a value's type against its column, and
// a plain int does not fit.
void tst_HostScenario::accepted_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVector<qint64>>("times");
    QTest::addColumn<qint64>("endMs");
    // +0.5 counts from the line above: 1000 + 500 = 1500 ms. An end line sets the end itself, so
    // no second is added to 2250.
    QTest::newRow("absolute and relative times")
        << "1 show climate\n+0.5 show parking\n2.25 end\n"
        << QVector<qint64>{1000, 1500, 2250} << qint64(2250);
    QTest::newRow("a second after the last line without end")
        << "0.5 reverse on\n"
        << QVector<qint64>{500} << qint64(1500);
    // The scenario lasts as long as what its lines started.
    QTest::newRow("a ramp that outlasts the last line")
        << "0.5 ramp sensor rlm 150 20 3\n1 reverse on\n"
        << QVector<qint64>{500, 1000} << qint64(4500);
    // Comments and blank lines leave the time alone: +1.125 counts from the command at 0, which
    // gives 1125, and the end lies 1000 ms later at 2125.
    QTest::newRow("comments and blank lines")
        << "# a comment\n\n   0 reverse on   # engage\n\t+1.125 reverse off\n"
        << QVector<qint64>{0, 1125} << qint64(2125);
    QTest::newRow("same time twice") << "1 sensor fl 30\n1 sensor fl 20\n"
                                     << QVector<qint64>{1000, 1000} << qint64(2000);
    QTest::newRow("attach at time 0") << "0 attach video fail\n"
                                      << QVector<qint64>{0} << qint64(1000);
}

void tst_HostScenario::accepted() {
    QFETCH(QString, text);
    QFETCH(QVector<qint64>, times);
    QFETCH(qint64, endMs);
    host::Scenario s;
    QString error;
    QVERIFY2(host::parseScenario(text, "t.scn", &s, &error), qPrintable(error));
    QVector<qint64> got;
    for (const host::ScenarioLine& e : s.lines)
        got << e.atMs;
    QCOMPARE(got, times);
    QCOMPARE(s.endMs, endMs);
}

// The messages are compared to the last character, unlike the beginnings in tst_host_expectations.
// Those that quote a range or a list of names have to follow when the parser's limits or names
// change.
void tst_HostScenario::refused_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("unknown command") << "1 fly away"
                                     << "t.scn:1: unknown command 'fly'";
    QTest::newRow("not a time") << "soon reverse on"
                                << "t.scn:1: 'soon' is not a time in seconds";
    QTest::newRow("negative time") << "-1 reverse on"
                                   << "t.scn:1: '-1' is not a time in seconds";
    // Half a millisecond is refused and not rounded to 0 or 1 ms, which would play the line at
    // another time than the one written.
    QTest::newRow("time finer than a millisecond")
        << "0.0005 reverse on"
        << "t.scn:1: '0.0005' has more than three decimals; times count whole milliseconds";
    QTest::newRow("ramp finer than a millisecond")
        << "1 ramp sensor rlm 20 40 0.0005"
        << "t.scn:1: ramp: '0.0005' has more than three decimals; times count whole "
           "milliseconds";
    QTest::newRow("screenshot name beginning with a dot")
        << "1 screenshot .hidden"
        << "t.scn:1: screenshot: '.hidden' is not a plain file name";
    QTest::newRow("ramp of no time") << "1 ramp sensor rlm 20 40 0"
                                     << "t.scn:1: ramp: '0' is not a duration from 0.001 to 3600 "
                                        "seconds";
    QTest::newRow("time without command") << "\n2"
                                          << "t.scn:2: a time needs a command after it";
    QTest::newRow("time runs backwards")
        << "2 reverse on\n1 reverse off"
        << "t.scn:2: time 1.000 lies before the line above (2.000)";
    QTest::newRow("attach after the start") << "1 attach video fail"
                                            << "t.scn:1: 'attach' only works at time 0";
    QTest::newRow("nothing after end") << "1 end\n2 reverse on"
                                       << "t.scn:2: nothing may follow 'end'";
    QTest::newRow("distance is not a number")
        << "0 sensor fl far"
        << "t.scn:1: sensor: 'far' is not a number from 0 to 10000";
    QTest::newRow("unknown sensor")
        << "0 sensor xx 10"
        << "t.scn:1: sensor: 'xx' is not one of fl|flm|frm|fr|rl|rlm|rrm|rr";
    QTest::newRow("screenshot outside the folder")
        << "1 screenshot ../x"
        << "t.scn:1: screenshot: '../x' is not a plain file name";
    QTest::newRow("tap with only X") << "1 tap display 10"
                                     << "t.scn:1: tap: give both X and Y, or neither";
    QTest::newRow("missing argument") << "1 reverse"
                                      << "t.scn:1: reverse takes 1 argument(s)";
    QTest::newRow("coding beyond 7") << "0 coding 8"
                                     << "t.scn:1: coding: '8' is not a number from 0 to 7";
    QTest::newRow("octal digits are no octal")
        << "0 coding 010"
        << "t.scn:1: coding: '010' is not a number from 0 to 7";
    QTest::newRow("hex without digits") << "0 sensor fl 0x"
                                        << "t.scn:1: sensor: '0x' is not a number from 0 to 10000";
    QTest::newRow("binary prefix") << "0 sensor fl 0b11"
                                   << "t.scn:1: sensor: '0b11' is not a number from 0 to 10000";
    QTest::newRow("fraction for an integer")
        << "0 sensor fl 4.5"
        << "t.scn:1: sensor: '4.5' is not a number from 0 to 10000";
    // -1 lies within the range and is refused for its form: a minus sign goes with decimal digits,
    // as in the -010 of numbers_data, but not with 0x.
    QTest::newRow("sign before hex") << "0 bsw-sys -0x1"
                                     << "t.scn:1: bsw-sys: '-0x1' is not a number from -128 to 127";
    // Usual conversions to double accept nan and inf. nan also compares false with both limits, so
    // a check that just rejects what lies below or above the range would let it through.
    QTest::newRow("NaN coordinate")
        << "1 tap display nan 5"
        << "t.scn:1: tap: 'nan' is not a coordinate from -1000000 to 1000000";
    QTest::newRow("infinite coordinate")
        << "1 press display 5 inf"
        << "t.scn:1: press: 'inf' is not a coordinate from -1000000 to 1000000";
    QTest::newRow("negative infinity")
        << "1 move display -infinity 5"
        << "t.scn:1: move: '-infinity' is not a coordinate from -1000000 to 1000000";
    QTest::newRow("coordinate beyond int")
        << "1 release display 2147483648 5"
        << "t.scn:1: release: '2147483648' is not a coordinate from -1000000 to 1000000";
    QTest::newRow("coordinate beyond double")
        << "1 tap display 1e400 5"
        << "t.scn:1: tap: '1e400' is not a coordinate from -1000000 to 1000000";
    QTest::newRow("hex coordinate")
        << "1 tap display 0x10 5"
        << "t.scn:1: tap: '0x10' is not a coordinate from -1000000 to 1000000";
    // One millisecond past the limit that the message names. The limit itself is accepted, as the
    // last row of timeRoundTrip_data shows.
    QTest::newRow("time beyond the latest")
        << "1000000000000.001 end"
        << "t.scn:1: time 1000000000000.001 lies beyond the latest time, 1000000000000.000";
    // The sum is checked, not just the number written: 999999999999 + 2 = 1000000000001 s,
    // although either number alone lies within the limit.
    QTest::newRow("relative time beyond the latest")
        << "999999999999 show climate\n+2 end"
        << "t.scn:2: time 1000000000001.000 lies beyond the latest time, 1000000000000.000";
    // Columns count from 1: "1 show" fills the first six, so the escape character stands at 7. The
    // message gives it in hex, since the raw character could act on the terminal that prints it.
    QTest::newRow("control character")
        << "1 show\x1b[1mclimate"
        << "t.scn:1: the line holds the control character 0x1b at column 7";
}

void tst_HostScenario::refused() {
    QFETCH(QString, text);
    QFETCH(QString, error);
    host::Scenario s;
    QString got;
    QVERIFY(!host::parseScenario(text, "t.scn", &s, &got));
    QCOMPARE(got, error);
}

// The words carry no time here, so attach parses on its own. That it works at time 0 alone is a
// rule of the scenario parser and is covered by refused_data.
void tst_HostScenario::commandKinds() {
    // Vehicle lines are recorded as written, host lines drive the window, and
    // attach results only exist before the plug-in starts.
    const QVector<QPair<QString, host::Command::Kind>> rows = {
        {"reverse on", host::Command::Vehicle},        {"notify 1576 5", host::Command::Vehicle},
        {"clamp crank", host::Command::Vehicle},       {"show system", host::Command::Host},
        {"screenshot a display", host::Command::Host}, {"attach core fail", host::Command::Boot}};
    for (const auto& row : rows) {
        host::Command c;
        QString error;
        QVERIFY2(host::parseCommand(host::splitWords(row.first), &c, &error), qPrintable(error));
        QVERIFY2(c.kind == row.second, qPrintable(row.first));
    }
}

void tst_HostScenario::words_data() {
    // A line, and its words joined by '|'.
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("words");
    QTest::newRow("spaces and tabs between words") << "  sensor\t fl  40 \t"
                                                   << "sensor|fl|40";
    // The # opens a comment without a space before it, so a word cannot contain one.
    QTest::newRow("a comment right after a word") << "reverse on#off"
                                                  << "reverse|on";
    QTest::newRow("a comment after a space") << "reverse on # off"
                                             << "reverse|on";
    QTest::newRow("only a comment") << "   # reverse on"
                                    << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("letters beyond ASCII")
        << QStringLiteral("tap gr\u00fcn \u00e4") << QStringLiteral("tap|gr\u00fcn|\u00e4");
    // Only ASCII whitespace parts words; a no-break space belongs to its word.
    QTest::newRow("no-break space")
        << QStringLiteral("tap a\u00a0b") << QStringLiteral("tap|a\u00a0b");
}

void tst_HostScenario::words() {
    QFETCH(QString, line);
    QFETCH(QString, words);
    QCOMPARE(host::splitWords(line).join('|'), words);
}

// The value comes back from the vehicle, so a row covers parsing and running together. numbers()
// picks the field by the first word and reads fixed places: sensor fl, conn front, climate
// drivertemp. A row for another sensor would be compared with the wrong field.
void tst_HostScenario::numbers_data() {
    // The command, and what the vehicle state shows of it afterwards.
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("value");
    QTest::newRow("leading zero is decimal") << "sensor fl 045" << 45;
    // 8 is not an octal digit, so a conversion that takes a leading zero for octal would refuse
    // this number, and it would read 045 in the row above as 37.
    QTest::newRow("eight after a zero") << "sensor fl 08" << 8;
    QTest::newRow("zeros only") << "sensor fl 000" << 0;
    QTest::newRow("hex") << "sensor fl 0x2c" << 44;
    QTest::newRow("hex in capitals") << "sensor fl 0X2C" << 44;
    QTest::newRow("coding 07") << "coding 07" << 7;
    QTest::newRow("negative decimal") << "bsw-sys -010" << -10;
    QTest::newRow("negative state") << "conn front -05" << -5;
    QTest::newRow("climate item") << "climate drivertemp 044" << 44;
}

// The row names are part of the test, because hexWherever() picks the field to read by them: "ramp
// from" and "ramp to" as a whole, the opcode rows by their ending, the rest as a count.
void tst_HostScenario::hexWherever_data() {
    // A whole number of the line's own, read back from the parsed command.
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("value");
    QTest::newRow("ramp from") << "ramp sensor fl 0x10 20 1" << 16;
    QTest::newRow("ramp to") << "ramp sensor fl 10 0x20 1" << 32;
    // 0x75A is 7 * 256 + 5 * 16 + 10 = 1882. The next row has the same value with a small a.
    QTest::newRow("frame opcode") << "expect frame 0x75A 01" << 1882;
    QTest::newRow("no frame opcode") << "expect no frame 0x75a" << 1882;
    QTest::newRow("signal count") << "expect signal pdcchange count 0x2" << 2;
    QTest::newRow("error count") << "expect error boom count 0X3" << 3;
}

// N is decimal or 0x wherever the language takes a whole number.
void tst_HostScenario::hexWherever() {
    QFETCH(QString, line);
    QFETCH(int, value);
    host::Command c;
    QString error;
    QVERIFY2(host::parseCommand(host::splitWords(line), &c, &error), qPrintable(error));
    const QString tag = QTest::currentDataTag();
    const int got = tag == "ramp from"       ? c.ramp->from
                    : tag == "ramp to"       ? c.ramp->to
                    : tag.endsWith("opcode") ? int(c.expect->opcode)
                                             : c.expect->count;
    QCOMPARE(got, value);
}

// Runs the parsed command on a fresh vehicle and reads the state straight after, so the change has
// to be in place when run() returns. The test sets nothing but the vehicle in the context, which
// limits the rows to commands that manage with that.
void tst_HostScenario::numbers() {
    QFETCH(QString, line);
    QFETCH(int, value);
    host::Command c;
    QString error;
    QVERIFY2(host::parseCommand(host::splitWords(line), &c, &error), qPrintable(error));
    sim::vehicle::Vehicle vehicle(sim::Delivery::CallingThread);
    host::Context context;
    context.vehicle = &vehicle;
    QVERIFY2(c.run(context, &error), qPrintable(error));
    const sim::vehicle::State s = vehicle.state();
    const QString name = c.words[0];
    // The last branch has no check of its own: a command word not listed above it is read as the
    // driver temperature.
    const int got = name == "sensor"    ? s.sensorDistance[sim::vehicle::kFL]
                    : name == "coding"  ? s.pdcCoding
                    : name == "bsw-sys" ? s.bswSysInfo
                    : name == "conn"    ? s.connection[sim::vehicle::kPdcFront]
                                        : s.climate[sim::vehicle::kDriverTemp];
    QCOMPARE(got, value);
}

void tst_HostScenario::timeRoundTrip_data() {
    // Every time the recorder writes reads back as itself, as do times a
    // scenario gives in other forms.
    QTest::addColumn<qint64>("ms");
    // The values sit on edges: 999 and 1000 at a full second, 86399999 to 86400001 around 24
    // hours, 2147483647 and 2147483648 around the largest 32-bit int, the last two at the limit.
    // 90061500 is one day, one hour, one minute and 1.5 s. The casts give the list a single
    // element type.
    for (qint64 ms : {qint64(0), qint64(1), qint64(999), qint64(1000), qint64(59999),
                      qint64(86399999), qint64(86400000), qint64(86400001), qint64(90061500),
                      qint64(2147483647), qint64(2147483648), qint64(31557600000123),
                      host::kMaxScenarioMs - 1, host::kMaxScenarioMs})
        QTest::newRow(qPrintable(host::formatTime(ms))) << ms;
}

void tst_HostScenario::timeRoundTrip() {
    QFETCH(qint64, ms);
    const QString stamp = host::formatTime(ms);
    host::Scenario s;
    QString error;
    QVERIFY2(host::parseScenario(stamp + " show climate\n", "t.scn", &s, &error),
             qPrintable(error));
    QCOMPARE(s.lines.value(0).atMs, ms);
    // The same as a relative time after a line at 0.5 s, where it fits.
    if (ms <= host::kMaxScenarioMs - 500) {
        // The stamp is added to 500 ms, so 1000 ms ends at 1500. The condition above leaves out
        // the last two rows, whose sums would pass the limit. s still holds the previous result,
        // which the new parse has to replace.
        QVERIFY2(host::parseScenario("0.5 show climate\n+" + stamp + " end\n", "t.scn", &s, &error),
                 qPrintable(error));
        QCOMPARE(s.endMs, ms + 500);
    }
    // Shorter forms of the same time.
    QString shortForm = stamp;
    // The decimal point stops the loop: 10.000 becomes "10." and then "10", so the zeros of the
    // whole seconds stay. This relies on the stamp having a point.
    while (shortForm.endsWith('0'))
        shortForm.chop(1);
    if (shortForm.endsWith('.'))
        shortForm.chop(1);
    // The 0 in front adds a leading zero to the shortened form, as in 01.5 for 1500 ms, which must
    // not change the time.
    QVERIFY2(host::parseScenario("0" + shortForm + " end\n", "t.scn", &s, &error),
             qPrintable(error));
    QCOMPARE(s.endMs, ms);
}

// A row has either times or an error; once an error is given, files() does not look at times.
// Empty bytes stand for a folder in place of a file, so an empty file cannot be a row here.
void tst_HostScenario::files_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QVector<qint64>>("times");
    QTest::addColumn<QString>("error"); // with "F" for the file's path
    QTest::newRow("CR line ends") << QByteArray("0 reverse on\r+1 reverse off\r\r+0.5 end\r")
                                  << QVector<qint64>{0, 1000, 1500} << QString();
    QTest::newRow("CR LF line ends") << QByteArray("0 reverse on\r\n+1 reverse off\r\n")
                                     << QVector<qint64>{0, 1000} << QString();
    // The literal is split after the byte bc because a hex escape takes in the hex digits that
    // follow, and the next letter is a c. Left in the text, the mark would stand before the # and
    // be read as a time.
    QTest::newRow("UTF-8 with a byte order mark") << QByteArray("\xef\xbb\xbf# R\xc3\xbc"
                                                                "ckw\xc3\xa4"
                                                                "rts\n0 reverse on\n")
                                                  << QVector<qint64>{0} << QString();
    QTest::newRow("line number after CR line ends")
        << QByteArray("0 reverse on\r1 fly\r") << QVector<qint64>{} << "F:2: unknown command 'fly'";
    // The length is given because the constructor would otherwise stop at the NUL: 13 bytes for
    // the first line and 15 for the second make 28. "1 rev" fills five columns, so the NUL is at
    // 6.
    QTest::newRow("NUL inside a line")
        << QByteArray("0 reverse on\n1 rev\0erse off\n", 28) << QVector<qint64>{}
        << "F:2: the line holds the control character 0x00 at column 6";
    QTest::newRow("binary bytes") << QByteArray("0 reverse on\n\x89PNG\r\n\x1a\n\xff\xfe")
                                  << QVector<qint64>{} << "F:2: the line is not UTF-8 text";
    // 0xc3 announces a second byte that does not come. It stands in a comment, so comments have to
    // be valid text too.
    QTest::newRow("cut UTF-8 sequence") << QByteArray("0 reverse on # \xc3") << QVector<qint64>{}
                                        << "F:1: the line is not UTF-8 text";
    QTest::newRow("form feed") << QByteArray("0 reverse on\f\n") << QVector<qint64>{}
                               << "F:1: the line holds the control character 0x0c at column 13";
    QTest::newRow("a byte order mark after the first line")
        << QByteArray("0 reverse on\n\xef\xbb\xbf+1 reverse off\n") << QVector<qint64>{}
        << QString::fromUtf8("F:2: '\xef\xbb\xbf+1' is not a time in seconds");
    QTest::newRow("not UTF-8 below an error")
        << QByteArray("0 reverse on\n1 fly\n2 show R\xfc\n") << QVector<qint64>{}
        << "F:3: the line is not UTF-8 text";
    QTest::newRow("a folder") << QByteArray() << QVector<qint64>{}
                              << "cannot read scenario F: it is a folder";
}

void tst_HostScenario::files() {
    QFETCH(QByteArray, bytes);
    QFETCH(QVector<qint64>, times);
    QFETCH(QString, error);
    QTemporaryDir dir;
    QString path = dir.filePath("t.scn");
    if (bytes.isEmpty()) {
        path = dir.path();
    } else {
        // f closes at the end of this block, which writes out its buffer. Still open, it could
        // leave loadScenario with a file that has nothing in it yet.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    }
    host::Scenario s;
    QString got;
    const bool ok = host::loadScenario(path, &s, &got);
    if (!error.isEmpty()) {
        QVERIFY(!ok);
        // The path differs from run to run, so the table writes F for it. The copy is there
        // because replace() changes the string it is called on.
        QCOMPARE(got, QString(error).replace(QLatin1String("F:"), path + ":"));
        return;
    }
    QVERIFY2(ok, qPrintable(got));
    QVector<qint64> at;
    for (const host::ScenarioLine& e : s.lines)
        at << e.atMs;
    QCOMPARE(at, times);
}

// The rows vary what lies around a command in the file: indents, line ends of one or two bytes, a
// byte order mark, characters of several bytes. commands has single spaces, because it is compared
// with the words joined by one.
void tst_HostScenario::madeWhenDue_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("commands"); // each line's words, as read at load
    QTest::newRow("indents, tabs and comments")
        << QByteArray("\t  0 reverse on\t# engage\n  +0.5\tsensor  fl   30 # near\n")
        << QStringList{"reverse on", "sensor fl 30"};
    QTest::newRow("CR LF, a lone CR and no line end at the last line")
        << QByteArray("0 reverse on\r\n+1 show parking\r2 end")
        << QStringList{"reverse on", "show parking", "end"};
    QTest::newRow("a byte order mark") << QByteArray("\xef\xbb\xbf"
                                                     "0 clamp on\n")
                                       << QStringList{"clamp on"};
    // Counting in bytes and counting in characters drift apart here: the u umlaut takes two bytes,
    // the arrow three, the car four and, in a QString, two units. Mixing the two would cut the
    // later commands at the wrong place.
    QTest::newRow("text beyond ASCII before and within lines")
        << QByteArray("# R\xc3\xbc"
                      "ckw\xc3\xa4rts \xe2\x86\x92\n0 reverse on\n"
                      "+0 expect no error k\xc3\xbchl \xf0\x9f\x9a\x97 for 0.2\n+0.1 show camera\n")
        << QStringList{"reverse on",
                       QString::fromUtf8("expect no error k\xc3\xbchl \xf0\x9f\x9a\x97 for 0.2"),
                       "show camera"};
    QTest::newRow("a ramp, a call and a long expect")
        << QByteArray("0 ramp sensor rrm 20 40 0.5\n+0.5 call setTemperature 1 22\n"
                      "+0 expect signal pdcchange 1 * count 2 within 0.5\n")
        << QStringList{"ramp sensor rrm 20 40 0.5", "call setTemperature 1 22",
                       "expect signal pdcchange 1 * count 2 within 0.5"};
    QTest::newRow("a comment straight after the words")
        << QByteArray("000001.50 show parking#x\n+1 tap display 10 20#y")
        << QStringList{"show parking", "tap display 10 20"};
}

void tst_HostScenario::madeWhenDue() {
    // Each line keeps only where its command lies; made again when due, it is
    // the command the line was read as.
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, commands);
    host::Scenario s;
    QString error;
    QVERIFY2(host::readScenario(bytes, "t.scn", &s, &error), qPrintable(error));
    QCOMPARE(s.lines.size(), commands.size());
    for (int i = 0; i < s.lines.size(); ++i) {
        const host::ScenarioLine& l = s.lines[i];
        host::ScenarioEvent due;
        QVERIFY2(s.event(l, &due, &error), qPrintable(error));
        QCOMPARE(due.atMs, l.atMs);
        QCOMPARE(due.line, l.line);
        const host::Command& c = due.command;
        QCOMPARE(c.words.join(' '), commands[i]);
        // Parsed afresh from the expected words, with no file around them, this command is the
        // standard for the fields compared below.
        host::Command read;
        QVERIFY2(host::parseCommand(commands[i].split(' '), &read, &error), qPrintable(error));
        QCOMPARE(c.kind, read.kind);
        QCOMPARE(l.kind, read.kind);
        QCOMPARE(c.recorded, read.recorded);
        QCOMPARE(c.durationMs, read.durationMs);
        QCOMPARE(c.movesClock, read.movesClock);
        // Two callables cannot be compared for what they do, so the check is that both are set or
        // both are empty.
        QCOMPARE(bool(c.run), bool(read.run));
        QCOMPARE(bool(c.verify), bool(read.verify));
        QCOMPARE(c.screen, read.screen);
        // A line is marked for a check at the start in three cases: it is an expect, it has a
        // verify step, or it names a screen. The mark sits on the line itself, so it can be read
        // without making the command again.
        QCOMPARE(l.checkedAtStart,
                 read.kind == host::Command::Expect || bool(read.verify) || !read.screen.isEmpty());
        // A command without an expect or a ramp is compared as an empty text, an empty list or 0,
        // so that no null is followed here or in the two checks below.
        QCOMPARE(c.expect ? c.expect->text : QString(),
                 read.expect ? read.expect->text : QString());
        QCOMPARE(c.ramp ? c.ramp->base : QStringList(),
                 read.ramp ? read.ramp->base : QStringList());
        QCOMPARE(c.ramp ? c.ramp->count : 0, read.ramp ? read.ramp->count : 0);
    }
}

// window tells whether some screenshot takes the window and not just the display. The word after
// the picture's name decides: window or nothing counts, display does not, and one that counts
// among several is enough.
void tst_HostScenario::picturesWindow_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("window");
    QTest::newRow("none") << "0 show climate\n+1 tap nav.parking\n" << false;
    QTest::newRow("the window by default") << "0 show climate\n1 screenshot a\n" << true;
    QTest::newRow("the window named") << "1 screenshot a window\n" << true;
    QTest::newRow("the display alone") << "1 screenshot a display\n2 screenshot b display\n"
                                       << false;
    QTest::newRow("one of several") << "1 screenshot a display\n2 screenshot b\n" << true;
    // What follows the # is no command, so a plain search of the text for the word would give the
    // wrong answer.
    QTest::newRow("a word in a comment") << "1 show climate # screenshot a\n" << false;
}

void tst_HostScenario::picturesWindow() {
    QFETCH(QString, text);
    QFETCH(bool, window);
    host::Scenario s;
    QString error;
    QVERIFY2(host::parseScenario(text, "t.scn", &s, &error), qPrintable(error));
    QCOMPARE(host::picturesWindow(s), window);
}

// No application object is created, so the tests here cannot rely on an event loop or on timed
// waiting.
QTEST_APPLESS_MAIN(tst_HostScenario)
#include "tst_host_scenario.moc"
