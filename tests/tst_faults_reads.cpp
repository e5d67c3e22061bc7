// Reads that fail, with every kind of result code, and replies that claim to be
// longer than the plug-in's buffer. A failed read leaves the last good values
// (climate, seat, climate control unit, PDC) or yields the fixed fallback
// (0 for the surround view, -1 for the ignition); a long reply is taken only as
// far as the buffer goes, with every trace of it turned on.

#include <QtTest>

#include <climits>

#include "plugin_fixture.h"
#include "signal_recorder.h"

namespace {

const uint16_t kClimate = sim::codes::kClimateStatus, kSeat = sim::codes::kSeatStatus,
               kCcu = sim::codes::kUnitState, kPdc = sim::codes::kPdcStatus,
               kIgnition = sim::codes::kIgnition, kAvm = sim::codes::kAvmState,
               kCoding = sim::codes::kCoding;

std::vector<uint8_t> climateReply(int blower, int driverTemp) {
    std::vector<uint8_t> r(25, 0);
    r[2] = static_cast<uint8_t>(blower);
    r[9] = static_cast<uint8_t>(driverTemp);
    r[10] = 40;
    return r;
}

// Front system active with fl 1, flm 3 (zone A 5); rear system active, rl 2, rlm 0 (zone C 7).
std::vector<uint8_t> pdcReply() {
    std::vector<uint8_t> r(18, 0);
    r[0] = 1, r[1] = 1, r[2] = 0, r[16] = 3, r[17] = 0;
    r[3] = 1, r[4] = 2, r[5] = 0, r[6] = 0, r[7] = 0;
    return r;
}

std::vector<uint8_t> coding(int variant) {
    std::vector<uint8_t> r(24, 0);
    r[6] = static_cast<uint8_t>(variant << 5);
    return r;
}

// Counts the debug-stream lines while it lives, with the debug stream on.
class DebugLines {
public:
    DebugLines() {
        s_lines.clear();
        m_previousFilter = QLoggingCategory::installFilter(&filter);
        m_previousHandler = qInstallMessageHandler(&handler);
    }
    ~DebugLines() {
        qInstallMessageHandler(m_previousHandler);
        QLoggingCategory::installFilter(m_previousFilter);
    }
    static int count(const QString& start) {
        int n = 0;
        for (const QString& l : s_lines)
            n += l.startsWith(start) ? 1 : 0;
        return n;
    }

private:
    static void filter(QLoggingCategory* c) {
        if (qstrcmp(c->categoryName(), "default") == 0)
            c->setEnabled(QtDebugMsg, true);
    }
    static void handler(QtMsgType type, const QMessageLogContext&, const QString& msg) {
        if (type == QtDebugMsg)
            s_lines << msg;
    }
    static QStringList s_lines;
    QLoggingCategory::CategoryFilter m_previousFilter;
    QtMessageHandler m_previousHandler;
};
QStringList DebugLines::s_lines;

const int kCodes[] = {-1, 1, 2, 255, 256, INT_MIN, INT_MAX};

} // namespace

class tst_FaultsReads : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void failedReadKeepsLastGoodValues_data();
    void failedReadKeepsLastGoodValues();
    void failedReadYieldsFallback_data();
    void failedReadYieldsFallback();
    void replyLongerThanBuffer_data();
    void replyLongerThanBuffer();

private:
    QQmlEngine m_engine;
    CACCtrl* m_ctrl = nullptr;
};

void tst_FaultsReads::initTestCase() {
    sim::reset();
    sim::setReply(kIgnition, {1});
    sim::setReply(kCoding, coding(1)); // the layout that reads the front side from the status
    m_ctrl = fixture::startPlugin(m_engine);
    QVERIFY(m_ctrl != nullptr);
    QTRY_COMPARE(m_ctrl->getIgnitionDate(), 1); // the start-up poll has ended
}

void tst_FaultsReads::init() {
    sim::clearReply(kClimate);
    sim::clearReply(kSeat);
    sim::clearReply(kCcu);
    sim::clearReply(kPdc);
    sim::clearReply(kAvm);
    sim::setReply(kIgnition, {1});
    sim::clearRecords();
    sim::clearLog();
}

void tst_FaultsReads::failedReadKeepsLastGoodValues_data() {
    QTest::addColumn<QString>("read");
    QTest::addColumn<int>("code");
    for (const char* read : {"climate", "seat", "ccu", "pdc"})
        for (int code : kCodes)
            QTest::newRow(qPrintable(QString("%1 read, result %2").arg(read).arg(code)))
                << QString(read) << code;
}

// First a good read, then the same read failing with a reply that would change
// everything: nothing of it may show, and no signal may announce it.
void tst_FaultsReads::failedReadKeepsLastGoodValues() {
    QFETCH(QString, read);
    QFETCH(int, code);
    SignalRecorder rec(m_ctrl);

    if (read == "climate") {
        sim::setReply(kClimate, climateReply(3, 40));
        m_ctrl->getACInfo();
        QCOMPARE(m_ctrl->property("iBlowerStatus").toInt(), 3);
        rec.clear();
        sim::setReply(kClimate, climateReply(6, 60), code);
        m_ctrl->getACInfo();
        QCOMPARE(m_ctrl->property("iBlowerStatus").toInt(), 3);
        QCOMPARE(m_ctrl->property("iDriverTempStatus").toInt(), 40);
    } else if (read == "seat") {
        sim::setReply(kSeat, {0, 1, 1, 1, 2});
        m_ctrl->getACSeatInfo();
        QCOMPARE(m_ctrl->property("iDriverHeatStatus").toInt(), 2);
        rec.clear();
        sim::setReply(kSeat, {0, 3, 3, 3, 3}, code);
        m_ctrl->getACSeatInfo();
        QCOMPARE(m_ctrl->property("iDriverHeatStatus").toInt(), 2);
        QCOMPARE(m_ctrl->property("iPassengerHeatStatus").toInt(), 1);
    } else if (read == "ccu") {
        // Unit on: the following climate read takes byte 12 (0, "not off").
        sim::setReply(kClimate, climateReply(3, 40));
        sim::setReply(kCcu, {1});
        m_ctrl->getCCUState();
        QCOMPARE(m_ctrl->property("iCcuOffStatus").toInt(), 0);
        rec.clear();
        sim::clearRecords();
        // A failed read of "unit off" changes nothing and reads no climate status.
        sim::setReply(kCcu, {0}, code);
        m_ctrl->getCCUState();
        QVERIFY2(!fixture::callTrail().contains(fixture::readCall(sim::codes::kClimateStatus)),
                 qPrintable(fixture::callTrail().join(' ')));
        m_ctrl->getACInfo(); // still reads as on
        QCOMPARE(m_ctrl->property("iCcuOffStatus").toInt(), 0);
        rec.clear();
    } else {
        sim::setReply(kPdc, pdcReply());
        m_ctrl->getPDCInfo();
        QCOMPARE(m_ctrl->property("iPDCZoneAStatus").toInt(), 5);
        QCOMPARE(m_ctrl->property("iPDCZoneCStatus").toInt(), 7);
        rec.clear();
        std::vector<uint8_t> other(18, 1);
        sim::setReply(kPdc, other, code);
        m_ctrl->getPDCInfo();
        QCOMPARE(m_ctrl->property("iPDCZoneAStatus").toInt(), 5);
        QCOMPARE(m_ctrl->property("iPDCZoneCStatus").toInt(), 7);
        QCOMPARE(CACLib::instance()->getPdcFrontInfoChanged().pdcCoding, uint8_t(1));
    }
    fixture::settle();
    QVERIFY2(rec.calls().isEmpty(), qPrintable(rec.calls().join(' ')));
    QVERIFY2(fixture::errorLines().isEmpty(), qPrintable(fixture::errorLines().join("")));
}

void tst_FaultsReads::failedReadYieldsFallback_data() {
    QTest::addColumn<QString>("read");
    QTest::addColumn<int>("code");
    for (const char* read : {"avm view", "avm failure", "avm switch", "ignition"})
        for (int code : kCodes)
            QTest::newRow(qPrintable(QString("%1 read, result %2").arg(read).arg(code)))
                << QString(read) << code;
}

void tst_FaultsReads::failedReadYieldsFallback() {
    QFETCH(QString, read);
    QFETCH(int, code);
    std::vector<uint8_t> avm = {9, 9, 200, 9, 9};
    if (read.startsWith("avm")) {
        sim::setReply(kAvm, avm);
        m_ctrl->avmGetAvmView();
        QCOMPARE(m_ctrl->getAvmViewData(), 200);
        QCOMPARE(m_ctrl->getAvmfailureData(), 200);
        sim::setReply(kAvm, avm, code);
        if (read == "avm view") {
            m_ctrl->avmGetAvmView();
            QCOMPARE(m_ctrl->getAvmViewData(), 0);
            QCOMPARE(fixture::debugLines(2000, 4).filter("core rpc get failed!").size(), 1);
        } else if (read == "avm failure") {
            QCOMPARE(m_ctrl->getAvmfailureData(), 0);
        } else {
            QCOMPARE(m_ctrl->getAvmswitchData(), 0);
        }
        QVERIFY2(fixture::errorLines().isEmpty(), qPrintable(fixture::errorLines().join("")));
        return;
    }
    // The ignition poll stores -1, logs the service's code and retries.
    QSignalSpy changed(m_ctrl, SIGNAL(ignitionStateChange(bool)));
    sim::setReply(kIgnition, {77}, code);
    m_ctrl->acGetIgntionState();
    QCOMPARE(m_ctrl->getIgnitionDate(), -1);
    QCOMPARE(fixture::errorLines(),
             QStringList{QString::asprintf("CACLib::acGetIgnitinoState(),ret = %d\n", code)});
    QCOMPARE(changed.count(), 0);
    sim::setReply(kIgnition, {1});
    QTRY_COMPARE(changed.count(), 1); // the retry succeeds and ends the polling
    QCOMPARE(m_ctrl->getIgnitionDate(), 1);
}

void tst_FaultsReads::replyLongerThanBuffer_data() {
    QTest::addColumn<int>("opcode");
    QTest::addColumn<int>("length");
    for (int opcode : {kClimate, kSeat, kCcu, kPdc, kIgnition, kAvm, kCoding})
        for (int length : {64, 255})
            QTest::newRow(qPrintable(QString("opcode %1, length %2").arg(opcode).arg(length)))
                << opcode << length;
}

// The service writes no more than the buffer holds, but reports a longer reply.
// The reply carries 255 bytes of which only the buffer's part is meant; every
// trace runs, and AddressSanitizer watches that nothing reads past a buffer.
void tst_FaultsReads::replyLongerThanBuffer() {
    QFETCH(int, opcode);
    QFETCH(int, length);
    const size_t size = sim::replySize(static_cast<uint16_t>(opcode));
    QVERIFY(size > 0);
    std::vector<uint8_t> reply(255, 0xEE);
    switch (opcode) {
    case kClimate:
        std::copy_n(climateReply(5, 50).begin(), 25, reply.begin());
        break;
    case kSeat:
        std::copy_n(std::vector<uint8_t>{0, 1, 2, 3, 1}.begin(), 5, reply.begin());
        break;
    case kCcu:
        reply[0] = 1;
        break;
    case kPdc:
        std::copy_n(pdcReply().begin(), 18, reply.begin());
        break;
    case kIgnition:
        reply[0] = 3;
        break;
    case kAvm:
        reply[2] = 42;
        break;
    case kCoding:
        std::copy_n(coding(1).begin(), 24, reply.begin());
        break;
    }
    if (opcode != kClimate) // the climate control unit read is followed by a climate read
        sim::setReply(kClimate, climateReply(5, 50));
    sim::setReply(static_cast<uint16_t>(opcode), reply, 0, length);

    DebugLines lines;
    switch (opcode) {
    case kClimate:
        m_ctrl->getACInfo();
        QCOMPARE(m_ctrl->property("iBlowerStatus").toInt(), 5);
        QCOMPARE(m_ctrl->property("iDriverTempStatus").toInt(), 50);
        break;
    case kSeat:
        m_ctrl->getACSeatInfo();
        QCOMPARE(m_ctrl->property("iDriverHeatStatus").toInt(), 1);
        QCOMPARE(m_ctrl->property("iPassengerVentStatus").toInt(), 3);
        break;
    case kCcu:
        m_ctrl->getCCUState();
        QCOMPARE(m_ctrl->property("iCcuOffStatus").toInt(), 0);
        break;
    case kPdc:
        m_ctrl->getPDCInfo();
        QCOMPARE(m_ctrl->property("iPDCZoneAStatus").toInt(), 5);
        QCOMPARE(DebugLines::count("m_getPDCInfoArray["), 18);
        break;
    case kIgnition:
        m_ctrl->acGetIgntionState();
        QCOMPARE(m_ctrl->getIgnitionDate(), 3);
        break;
    case kAvm:
        QCOMPARE(m_ctrl->getAvmswitchData(), 42);
        break;
    case kCoding:
        sim::setReply(kPdc, pdcReply());
        m_ctrl->registerCallBack();
        QCOMPARE(CACLib::instance()->getPdcFrontInfoChanged().pdcCoding, uint8_t(1));
        break;
    }
    fixture::settle();
    QVERIFY2(fixture::errorLines().isEmpty(), qPrintable(fixture::errorLines().join("")));
}

QTEST_MAIN(tst_FaultsReads)
#include "tst_faults_reads.moc"
