// The behaviour that docs/qml-reference.md states, held to the plug-in: each row
// below finds one statement of the page by a pattern whose last group is the
// stated value, drives the plug-in through the simulator and compares what it
// measured with what the page says. A page reworded so that the pattern no
// longer finds its statement fails as well, so a row cannot go unchecked.

#include <QFile>
#include <QQmlComponent>
#include <QRegularExpression>
#include <QtTest>

#include "climate_support.h"
#include "tst_parking_common.h"
#include "vehicle.h"

namespace {

constexpr int kDriverTempByte = 9;

const char kIgnitionRejected[] = "CACLib::acGetIgnitinoState(),ret = ";
const char kIgnitionPrefix[] = "CACLib::acGetIgnitinoState()";

// The page writes minus signs as U+2212.
QString plain(QString text) {
    return text.replace(QChar(0x2212), QLatin1Char('-'));
}

enum class Fact {
    TemperatureRange,
    WriteConfirmedBy,
    ReadBackSeconds,
    SeatOthersAs,
    UnitSwitchSends,
    FrontReportsFor,
    FrontTwiceWhen,
    RearTwiceWhen,
    ReverseReadsAsIs,
    ReadOnlyWriteThrows,
    IgnitionPolls,
    IgnitionMissingValue,
    IgnitionLinesPerPoll,
};

} // namespace

Q_DECLARE_METATYPE(Fact)

class tst_QmlReferenceFacts : public climatetest::ClimateTest {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void pageStatesWhatPluginDoes_data();
    void pageStatesWhatPluginDoes();
    void signalPassOrder_data();
    void signalPassOrder();
    void cleanupTestCase();

private:
    QString measure(Fact fact, const QStringList& inputs);
    QString temperatureRange();
    QString writeConfirmedBy();
    QString seatOthersAs();
    QString frontReportsFor();
    QString sideTwiceWhen(const char* signal);
    QString readOnlyWriteThrows();
    QStringList pass(int front, int rear, bool frontFrame);

    QString m_page;
    // The ignition poll with the core RPC service missing, measured at start.
    int m_ignitionPolls = 0;
    int m_ignitionLines = 0;
    int m_ignitionValue = 0;
};

void tst_QmlReferenceFacts::initTestCase() {
    QFile f(QStringLiteral(AC_QML_REFERENCE));
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
    m_page = QString::fromUtf8(f.readAll());

    // The controller's constructor makes the first poll, so the service goes
    // missing before the plug-in starts; the polling ends in about 5 s.
    sim::reset();
    sim::setAttach(sim::Service::CoreRpc, false);
    startUp();
    QVERIFY(m_ctrl != nullptr && m_timers.complete());
    QTimer* ignitionTimer = m_ctrl->findChild<QTimer*>();
    QVERIFY(ignitionTimer != nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(!ignitionTimer->isActive(), 20000);
    for (const QString& l : fixture::errorLines()) {
        if (l.startsWith(kIgnitionRejected))
            ++m_ignitionPolls;
        if (l.startsWith(kIgnitionPrefix))
            ++m_ignitionLines;
    }
    m_ignitionValue = m_ctrl->getIgnitionDate();
}

void tst_QmlReferenceFacts::init() {
    reattach(true);
}

void tst_QmlReferenceFacts::cleanupTestCase() {
    sim::setResponder(nullptr);
    sim::waitIdle();
    sim::stopWorkers();
}

void tst_QmlReferenceFacts::pageStatesWhatPluginDoes_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<Fact>("fact");

    QTest::newRow("temperature range")
        << "the plug-in takes (\\d+ to \\d+) from a status" << Fact::TemperatureRange;
    QTest::newRow("climate write confirmed")
        << "so the property follows (before|after) the read-back" << Fact::WriteConfirmedBy;
    QTest::newRow("climate read-back")
        << "reads the status back ([\\d.]+) s after the last climate command"
        << Fact::ReadBackSeconds;
    QTest::newRow("seat write") << "the other three\\s+as (last written|last reported)"
                                << Fact::SeatOthersAs;
    QTest::newRow("unit switch") << "so (\\d+) sends (\\d+) and the unit" << Fact::UnitSwitchSends;
    QTest::newRow("front on/off report")
        << "The front does so only for a (\\S+) coding variant" << Fact::FrontReportsFor;
    QTest::newRow("front signal twice")
        << "`pdcZoneFrontStatusChanged\\(\\)` \\| in every pass \\(twice when the (front|rear) is "
           "active"
        << Fact::FrontTwiceWhen;
    QTest::newRow("rear signal twice")
        << "`pdcZoneRearStatusChanged\\(\\)` \\| in every pass \\(twice when the (front|rear) is "
           "active"
        << Fact::RearTwiceWhen;
    QTest::newRow("reverse state unchecked")
        << "passes its answer on unchecked: a (\\d+) from the service reads (\\d+)"
        << Fact::ReverseReadsAsIs;
    QTest::newRow("read-only write")
        << "Writing a \\*read-only\\* property throws a\\s+`(\\w+)`" << Fact::ReadOnlyWriteThrows;
    QTest::newRow("ignition polls")
        << "retrying every 100 ms while a poll fails, (\\d+) polls" << Fact::IgnitionPolls;
    QTest::newRow("ignition without service")
        << "every poll fails: `getIgnitionDate\\(\\)` returns (\\S+1),"
        << Fact::IgnitionMissingValue;
    QTest::newRow("ignition error lines")
        << "returns \\S+1, with (\\d+) error lines a poll" << Fact::IgnitionLinesPerPoll;
}

void tst_QmlReferenceFacts::pageStatesWhatPluginDoes() {
    QFETCH(QString, pattern);
    QFETCH(Fact, fact);
    const QRegularExpression re(pattern);
    QVERIFY2(re.isValid(), qPrintable(re.errorString()));
    QRegularExpressionMatchIterator it = re.globalMatch(m_page);
    QVERIFY2(it.hasNext(), qPrintable("the page no longer says: " + pattern));
    const QRegularExpressionMatch match = it.next();
    QVERIFY2(!it.hasNext(), qPrintable("the page says it twice: " + pattern));

    QStringList inputs = match.capturedTexts().mid(1);
    const QString stated = plain(inputs.takeLast());
    QCOMPARE(measure(fact, inputs), stated);
}

QString tst_QmlReferenceFacts::measure(Fact fact, const QStringList& inputs) {
    switch (fact) {
    case Fact::TemperatureRange:
        return temperatureRange();
    case Fact::WriteConfirmedBy:
        return writeConfirmedBy();
    case Fact::ReadBackSeconds:
        return QString::number(m_timers.readBack->interval() / 1000.0);
    case Fact::SeatOthersAs:
        return seatOthersAs();
    case Fact::UnitSwitchSends: {
        m_ctrl->setCCUControlSwitch(inputs.value(0).toInt());
        const auto sent = climatetest::commands(sim::codes::kUnitSwitch);
        return sent.size() == 1 && sent[0].bytes.size() == 1 ? QString::number(sent[0].bytes[0])
                                                             : QStringLiteral("no single byte");
    }
    case Fact::FrontReportsFor:
        return frontReportsFor();
    case Fact::FrontTwiceWhen:
        return sideTwiceWhen("pdcZoneFrontStatusChanged");
    case Fact::RearTwiceWhen:
        return sideTwiceWhen("pdcZoneRearStatusChanged");
    case Fact::ReverseReadsAsIs:
        sim::setReverseStatus(static_cast<uint8_t>(inputs.value(0).toInt()));
        return QString::number(m_ctrl->property("iCVBSStatus").toInt());
    case Fact::ReadOnlyWriteThrows:
        return readOnlyWriteThrows();
    case Fact::IgnitionPolls:
        return QString::number(m_ignitionPolls);
    case Fact::IgnitionMissingValue:
        return QString::number(m_ignitionValue);
    case Fact::IgnitionLinesPerPoll:
        return m_ignitionPolls == 0 || m_ignitionLines % m_ignitionPolls != 0
                   ? QStringLiteral("%1 lines for %2 polls")
                         .arg(m_ignitionLines)
                         .arg(m_ignitionPolls)
                   : QString::number(m_ignitionLines / m_ignitionPolls);
    }
    return QString();
}

// Every step from 0 to 255 in a status: the taken ones must read as they came.
QString tst_QmlReferenceFacts::temperatureRange() {
    int lowest = -1, highest = -1;
    deliverStatus(climatetest::baselineStatus());
    int previous = m_ctrl->property("iDriverTempStatus").toInt();
    for (int step = 0; step <= 255; ++step) {
        std::vector<uint8_t> reply = climatetest::baselineStatus();
        reply[kDriverTempByte] = static_cast<uint8_t>(step);
        deliverStatus(reply);
        const int shown = m_ctrl->property("iDriverTempStatus").toInt();
        if (shown != step) {
            if (lowest >= 0 && highest < 0)
                highest = step - 1;
            // A step not taken leaves the last taken one (or the validated 0).
            if (shown != previous)
                return QStringLiteral("step %1 reads %2").arg(step).arg(shown);
            continue;
        }
        if (highest >= 0)
            return QStringLiteral("taken again from %1").arg(step);
        if (lowest < 0)
            lowest = step;
        previous = step;
    }
    return QStringLiteral("%1 to %2").arg(lowest).arg(highest < 0 ? 255 : highest);
}

// A write with the simulated unit behind: its notification brings the new
// state while the read-back timer is still waiting.
QString tst_QmlReferenceFacts::writeConfirmedBy() {
    sim::vehicle::Vehicle vehicle(sim::Delivery::WorkerThread);
    vehicle.setClimateItem(sim::vehicle::kAc, 0);
    sim::setResponder(&vehicle);
    m_ctrl->getACInfo();
    fixture::settle();
    if (m_ctrl->property("iACStatus").toInt() != 0)
        return QStringLiteral("the unit did not report A/C off");
    m_ctrl->setProperty("iACStatus", 2);
    fixture::settle();
    const bool waiting = m_timers.readBack->isActive();
    const bool shown = m_ctrl->property("iACStatus").toInt() == 1;
    QString answer;
    if (shown)
        answer = waiting ? QStringLiteral("before") : QStringLiteral("with");
    else
        answer = QStringLiteral("not yet");
    // The read-back still comes, and the vehicle must be idle before it goes.
    const bool readBack = QTest::qWaitFor([this] { return !m_timers.readBack->isActive(); }, 5000);
    sim::setResponder(nullptr);
    sim::waitIdle();
    return readBack ? answer : QStringLiteral("no read-back");
}

// Two seat writes that the vehicle never answers: the second frame carries the
// first write's level, not the last reported one.
QString tst_QmlReferenceFacts::seatOthersAs() {
    sim::setReply(sim::codes::kSeatStatus, fixture::bytes({0, 0, 0, 0, 0}));
    m_ctrl->getACSeatInfo();
    m_ctrl->setProperty("iDriverHeatStatus", 2);
    m_ctrl->setProperty("iPassengerVentStatus", 1);
    const auto sent = climatetest::commands(sim::codes::kSeatCommand);
    if (sent.size() != 2 || sent[1].bytes.size() != 4)
        return QStringLiteral("%1 seat commands").arg(sent.size());
    if (m_ctrl->property("iDriverHeatStatus").toInt() != 0)
        return QStringLiteral("the write was reported");
    switch (sent[1].bytes[0]) {
    case 2:
        return QStringLiteral("last written");
    case 0:
        return QStringLiteral("last reported");
    default:
        return QStringLiteral("driver heat %1").arg(sent[1].bytes[0]);
    }
}

// Front frames with the coding variant 0, 1 and 7: which report pdcOn/pdcOff.
QString tst_QmlReferenceFacts::frontReportsFor() {
    const uint8_t codings[] = {parking::kCodingByteZero, parking::kCodingByteNoLin,
                               parking::kCodingByteLin};
    const int variants[] = {0, 1, 7};
    QStringList reporting;
    for (int i = 0; i < 3; ++i) {
        parking::reattach(m_ctrl, codings[i]);
        m_rec->clear();
        sim::notifyCoreRpc(parking::kFrontOpcode,
                           parking::frontFrame(variants[i], {1, 0, 0, 0, 0}));
        fixture::settle();
        if (m_rec->count("pdcOn") + m_rec->count("pdcOff") > 0)
            reporting << QString::number(variants[i]);
    }
    if (reporting == QStringList{"1", "7"})
        return QStringLiteral("non-zero");
    return QStringLiteral("variants %1").arg(reporting.join(','));
}

// The side whose signal comes twice in a pass when that side alone is active.
QString tst_QmlReferenceFacts::sideTwiceWhen(const char* signal) {
    QStringList twice;
    if (pass(1, 0, true).count(signal) == 2)
        twice << "front";
    if (pass(0, 1, false).count(signal) == 2)
        twice << "rear";
    return twice.join(" and ");
}

// A QML function that writes a read-only property and goes on: what it threw,
// and whether the statement after the write ran.
QString tst_QmlReferenceFacts::readOnlyWriteThrows() {
    QQmlComponent component(m_engine);
    component.setData("import QtQml 2.15\n"
                      "QtObject {\n"
                      "    property bool after: false\n"
                      "    function write() { acCtrl.iCVBSStatus = 1; after = true }\n"
                      "    function caught() {\n"
                      "        try { write() } catch (e) { return e.name }\n"
                      "        return \"nothing\"\n"
                      "    }\n"
                      "}\n",
                      QUrl(QStringLiteral("qrc:/ReadOnlyWrite.qml")));
    QScopedPointer<QObject> object(component.create());
    if (object.isNull())
        return component.errorString();
    QVariant name;
    QMetaObject::invokeMethod(object.data(), "caught", Q_RETURN_ARG(QVariant, name));
    if (object->property("after").toBool())
        return QStringLiteral("the handler went on after %1").arg(name.toString());
    return name.toString();
}

// The signals of one PDC pass for the side states front and rear, up to the
// on/off report, after a frame of the front or of the rear side.
QStringList tst_QmlReferenceFacts::pass(int front, int rear, bool frontFrame) {
    parking::reattach(m_ctrl, parking::kCodingByteNoLin);
    const auto frontNow = parking::frontFrame(1, {front, 1, 1, 2, 2});
    const auto rearNow = parking::rearFrame({rear, 1, 2, 1, 2});
    // The other side's state first, then the frame whose pass is recorded.
    sim::notifyCoreRpc(frontFrame ? parking::kRearOpcode : parking::kFrontOpcode,
                       frontFrame ? rearNow : frontNow);
    fixture::settle();
    m_rec->clear();
    sim::notifyCoreRpc(frontFrame ? parking::kFrontOpcode : parking::kRearOpcode,
                       frontFrame ? frontNow : rearNow);
    fixture::settle();
    QStringList names;
    for (const QString& n : m_rec->names()) {
        if (n == "pdcOn" || n == "pdcOff" || n == "pdcchange")
            break;
        names << n;
    }
    return names;
}

// The page's table of passes: "| F, R | signals |", one row per state pair.
void tst_QmlReferenceFacts::signalPassOrder_data() {
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("front");
    QTest::addColumn<int>("rear");
    QTest::addColumn<bool>("frontFrame");

    const struct {
        const char* row;
        int front, rear;
    } cases[] = {{"either in fault", 2, 1},
                 {"either in fault", 0, 3},
                 {"0, 0", 0, 0},
                 {"1, 0", 1, 0},
                 {"0, 1", 0, 1},
                 {"1, 1", 1, 1}};
    for (const auto& c : cases)
        for (bool frontFrame : {true, false})
            QTest::addRow("%d,%d after a %s frame", c.front, c.rear, frontFrame ? "front" : "rear")
                << QString::fromLatin1(c.row) << c.front << c.rear << frontFrame;
}

void tst_QmlReferenceFacts::signalPassOrder() {
    QFETCH(QString, row);
    QFETCH(int, front);
    QFETCH(int, rear);
    QFETCH(bool, frontFrame);
    const QRegularExpression re("^\\| " + QRegularExpression::escape(row) + " \\| (.+) \\|$",
                                QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = re.match(m_page);
    QVERIFY2(match.hasMatch(), qPrintable("no row '" + row + "' in the table of passes"));
    QStringList stated;
    const QRegularExpression name("`(\\w+)`");
    for (auto it = name.globalMatch(match.captured(1)); it.hasNext();)
        stated << it.next().captured(1);
    QCOMPARE(pass(front, rear, frontFrame), stated);
}

QTEST_MAIN(tst_QmlReferenceFacts)
#include "tst_qml_reference_facts.moc"
