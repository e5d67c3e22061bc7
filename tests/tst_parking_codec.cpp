// The PDC codec on its own: frame and status decoding with their accepted sets,
// coding bit fields, zone codes, the display rules of a side and the order of
// the state signals.

#include <QtTest>

#include <cstring>

#include "logic/pdc_codec.h"

namespace {

constexpr int kSentinel = 100;          // a previous value no accepted set contains
constexpr unsigned char kReject = 0xEE; // outside every accepted set

// Three groups of fields with their own accepted values. Corner and Middle differ in 3 and 4,
// which only Middle takes, so a decoder that mixes up the two is caught.
enum Kind { System, Corner, Middle };

// The sets are written out here and not taken from the codec, so a change to the codec's own sets
// shows up as failing rows.
QVector<int> accepted(Kind k) {
    switch (k) {
    case System:
        return {0, 1, 2, 3};
    case Corner:
        return {0, 1, 2, 7};
    case Middle:
        return {0, 1, 2, 3, 4, 7};
    }
    return {};
}

// Boundaries just outside each set, and the extremes of a byte.
QVector<int> rejected(Kind k) {
    switch (k) {
    case System:
        return {4, 7, 0x80, 0xFF};
    case Corner:
        return {3, 4, 6, 8, 0x80, 0xFF};
    case Middle:
        return {5, 6, 8, 0x80, 0xFF};
    }
    return {};
}

// One field of a layout: where its byte sits and which set of values it accepts.
struct FieldAt {
    const char* name;
    int index; // byte position in the frame
    Kind kind;
};

// Adds a row for each accepted and each rejected value of each field, tagged like "noLin/fl=3".
// One five-field layout gives 50 rows: 8 for the system byte, 10 for each corner and 11 for each
// middle sensor. The values are streamed in the order of the columns variant, field, index, value,
// taken, which the caller must have added first.
void addFieldRows(const char* layout, int variant, const QVector<FieldAt>& fields) {
    for (const FieldAt& f : fields) {
        for (int v : accepted(f.kind))
            QTest::addRow("%s/%s=%d", layout, f.name, v)
                << variant << f.name << f.index << v << true;
        for (int v : rejected(f.kind))
            QTest::addRow("%s/%s=%d", layout, f.name, v)
                << variant << f.name << f.index << v << false;
    }
}

pdc_f_t sentinelFront() {
    pdc_f_t f;
    // Clears the whole record first, so members not named below have a defined value as well.
    std::memset(&f, 0, sizeof f);
    f.frontSystemStatus = f.flStatus = f.frStatus = f.flmStatus = f.frmStatus = kSentinel;
    // 0x5A shows as "c90" in the text form. The coding takes three bits and so goes no higher than
    // 7, which means a decoder writing the variant here would be noticed.
    f.pdcCoding = 0x5A;
    return f;
}

pdc_r_t sentinelRear() {
    pdc_r_t r;
    r.rearSystemStatus = r.rlStatus = r.rlmStatus = r.rrStatus = r.rrmStatus = kSentinel;
    return r;
}

// Looks a field up by the name used in the data rows, so one test body can check any field.
int frontValue(const pdc_f_t& f, const QString& name) {
    if (name == "system")
        return f.frontSystemStatus;
    if (name == "fl")
        return f.flStatus;
    if (name == "fr")
        return f.frStatus;
    if (name == "flm")
        return f.flmStatus;
    if (name == "frm")
        return f.frmStatus;
    // Neither the sentinel nor a possible byte value, so a misspelt field name fails the
    // comparison and does not pass unnoticed.
    return -999;
}

int rearValue(const pdc_r_t& r, const QString& name) {
    if (name == "system")
        return r.rearSystemStatus;
    if (name == "rl")
        return r.rlStatus;
    if (name == "rlm")
        return r.rlmStatus;
    if (name == "rr")
        return r.rrStatus;
    if (name == "rrm")
        return r.rrmStatus;
    return -999;
}

const QStringList kFrontFields = {"system", "fl", "fr", "flm", "frm"};
const QStringList kRearFields = {"system", "rl", "rlm", "rr", "rrm"};

// The text forms put a whole record into one comparison, with untouched fields showing as 100.
QString frontStr(const pdc_f_t& f) {
    return QString::asprintf("%d %d %d %d %d c%u", f.frontSystemStatus, f.flStatus, f.frStatus,
                             f.flmStatus, f.frmStatus, f.pdcCoding);
}

QString rearStr(const pdc_r_t& r) {
    return QString::asprintf("%d %d %d %d %d", r.rearSystemStatus, r.rlStatus, r.rlmStatus,
                             r.rrStatus, r.rrmStatus);
}

QString viewStr(const pdc::SideView& v) {
    return QString::asprintf("state=%d sensors=%d,%d,%d,%d zones=%d,%d", v.state, v.leftCorner,
                             v.leftMiddle, v.rightCorner, v.rightMiddle, v.leftZone, v.rightZone);
}

} // namespace

// Lets SideFrame be a column type in the side() data. The macro specialises a Qt template, so it
// has to stand outside the anonymous namespace and ahead of the first use.
Q_DECLARE_METATYPE(pdc::SideFrame)
Q_DECLARE_METATYPE(pdc::SideView)

class tst_ParkingCodec : public QObject {
    Q_OBJECT
private slots:
    // A function ending in _data fills the table, and its namesake then runs once per row. The
    // class has no members, so rows and tests share no state.
    void frontField_data();
    void frontField();
    void frontPositions_data();
    void frontPositions();
    void rearField_data();
    void rearField();
    void shortBufferIsNotRead();
    void statusReply_data();
    void statusReply();
    void statusLength_data();
    void statusLength();
    void coding_data();
    void coding();
    void codingFields();
    void zoneCode_data();
    void zoneCode();
    void side_data();
    void side();
    void stateSignals_data();
    void stateSignals();
};

void tst_ParkingCodec::frontField_data() {
    QTest::addColumn<int>("variant");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("taken");
    // Byte 3 is skipped: the middle sensors follow at bytes 4 and 5.
    addFieldRows("noLin", 1,
                 {{"system", 0, System},
                  {"fl", 1, Corner},
                  {"fr", 2, Corner},
                  {"flm", 4, Middle},
                  {"frm", 5, Middle}});
    addFieldRows("lin0", 0,
                 {{"system", 5, System},
                  {"fl", 6, Corner},
                  {"fr", 7, Corner},
                  {"flm", 8, Middle},
                  {"frm", 9, Middle}});
    // Variant 7 repeats the positions of variant 0, since the layout depends only on whether the
    // variant is 1.
    addFieldRows("lin7", 7,
                 {{"system", 5, System},
                  {"fl", 6, Corner},
                  {"fr", 7, Corner},
                  {"flm", 8, Middle},
                  {"frm", 9, Middle}});
}

// One byte of the frame is a candidate, every other byte is rejected: only the
// candidate's field may change, and only to an accepted value.
void tst_ParkingCodec::frontField() {
    QFETCH(int, variant);
    QFETCH(QString, field);
    QFETCH(int, index);
    QFETCH(int, value);
    QFETCH(bool, taken);

    unsigned char frame[pdc::kFrontFrameSize];
    std::memset(frame, kReject, sizeof frame);
    frame[index] = static_cast<unsigned char>(value);
    pdc_f_t rec = sentinelFront();
    pdc::decodeFrontFrame(rec, frame, sizeof frame, static_cast<uint8_t>(variant));

    for (const QString& name : kFrontFields) {
        // For the row "noLin/fl=7" fl must read 7 and the others 100; for "noLin/fl=3" fl stays at
        // 100 too, because 3 is not a corner value.
        const int expected = (name == field && taken) ? value : kSentinel;
        QVERIFY2(frontValue(rec, name) == expected, qPrintable(name + " in " + frontStr(rec)));
    }
    // The decoder is given the variant to choose the layout but must not store it in the record.
    QCOMPARE(rec.pdcCoding, uint8_t(0x5A));
}

void tst_ParkingCodec::frontPositions_data() {
    QTest::addColumn<int>("variant");
    QTest::addColumn<QStringList>("byField"); // field read from byte i, "" if none
    // Twelve entries, one per frame byte. The loop in the test indexes this list up to
    // kFrontFrameSize, so a longer frame needs longer lists.
    QTest::newRow("noLin") << 1 << QStringList{"system", "fl", "fr", "", "flm", "frm",
                                               "",       "",   "",   "", "",    ""};
    QTest::newRow("lin") << 0 << QStringList{"",   "",   "",    "",    "", "system",
                                             "fl", "fr", "flm", "frm", "", ""};
}

// A value every set accepts, placed at each byte in turn, shows which byte
// feeds which field; byte 3 of the no-LIN layout feeds none.
void tst_ParkingCodec::frontPositions() {
    QFETCH(int, variant);
    QFETCH(QStringList, byField);
    for (int i = 0; i < int(pdc::kFrontFrameSize); ++i) {
        unsigned char frame[pdc::kFrontFrameSize];
        std::memset(frame, kReject, sizeof frame);
        frame[i] = 1;
        pdc_f_t rec = sentinelFront();
        pdc::decodeFrontFrame(rec, frame, sizeof frame, static_cast<uint8_t>(variant));
        QStringList changed;
        // Collects every field that moved, so a byte feeding two fields gives a joined text such
        // as "fl,fr" and fails.
        for (const QString& name : kFrontFields)
            if (frontValue(rec, name) != kSentinel)
                changed << name;
        QVERIFY2(changed.join(",") == byField[i],
                 qPrintable(QString("byte %1 fed [%2]").arg(i).arg(changed.join(","))));
    }
}

void tst_ParkingCodec::rearField_data() {
    QTest::addColumn<int>("variant");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("taken");
    // The rear layout alternates corner and middle on each side, unlike the front with both
    // corners first. The variant is filled in only because addFieldRows streams it; the rear
    // decoder takes none.
    addFieldRows("rear", 0,
                 {{"system", 0, System},
                  {"rl", 1, Corner},
                  {"rlm", 2, Middle},
                  {"rr", 3, Corner},
                  {"rrm", 4, Middle}});
}

void tst_ParkingCodec::rearField() {
    QFETCH(QString, field);
    QFETCH(int, index);
    QFETCH(int, value);
    QFETCH(bool, taken);

    unsigned char frame[pdc::kRearFrameSize];
    std::memset(frame, kReject, sizeof frame);
    frame[index] = static_cast<unsigned char>(value);
    pdc_r_t rec = sentinelRear();
    pdc::decodeRearFrame(rec, frame, sizeof frame);

    for (const QString& name : kRearFields) {
        const int expected = (name == field && taken) ? value : kSentinel;
        QVERIFY2(rearValue(rec, name) == expected, qPrintable(name + " in " + rearStr(rec)));
    }
}

// Bytes at or past the size a decoder is given are never read.
void tst_ParkingCodec::shortBufferIsNotRead() {
    // Longer than any size passed below and full of accepted values. A decoder that ignored its
    // size would still stay inside the array and would betray itself by turning a 100 into a 1.
    const unsigned char ones[20] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    pdc_f_t front = sentinelFront();
    pdc::decodeFrontFrame(front, ones, 7, 0); // LIN: system, fl inside; fr, flm, frm outside
    QCOMPARE(frontStr(front), QString("1 1 100 100 100 c90"));

    pdc_r_t rear = sentinelRear();
    pdc::decodeRearFrame(rear, ones, 2);
    QCOMPARE(rearStr(rear), QString("1 1 100 100 100"));

    front = sentinelFront();
    rear = sentinelRear();
    // Size 17 ends just before the last front sensor. The rear fields, at bytes 3 to 7, are
    // unaffected.
    pdc::decodeStatusReply(front, rear, ones, 17, 1); // byte 17 (frm) outside
    QCOMPARE(frontStr(front), QString("1 1 1 1 100 c90"));
    QCOMPARE(rearStr(rear), QString("1 1 1 1 1"));

    front = sentinelFront();
    // A null pointer leaves the record as it was even though the size claims 12 bytes.
    pdc::decodeFrontFrame(front, nullptr, 12, 1);
    QCOMPARE(frontStr(front), frontStr(sentinelFront()));
}

void tst_ParkingCodec::statusReply_data() {
    QTest::addColumn<int>("variant");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("front");
    QTest::addColumn<QString>("rear");

    // front sys 1, fl 2, fr 1 | rear 3, 7, 4, 2, 3 | unused | flm 7, frm 3
    const QByteArray valid("\x01\x02\x01\x03\x07\x04\x02\x03"
                           "\x09\x09\x09\x09\x09\x09\x09\x09"
                           "\x07\x03",
                           18);
    // The filler bytes are 9, which no set accepts, so a field read from the unused middle part
    // would stay at 100 and fail the row.
    QTest::newRow("noLin reads front and rear") << 1 << valid << "1 2 1 7 3 c90"
                                                << "3 7 4 2 3";
    QTest::newRow("variant 0 reads rear only") << 0 << valid << "100 100 100 100 100 c90"
                                               << "3 7 4 2 3";
    QTest::newRow("variant 7 reads rear only") << 7 << valid << "100 100 100 100 100 c90"
                                               << "3 7 4 2 3";
    // sys 4, corner 3, middle 5 are outside their sets; the rest is taken.
    const QByteArray mixed("\x04\x03\x02\x04\x03\x05\x07\x07"
                           "\x00\x00\x00\x00\x00\x00\x00\x00"
                           "\x05\x04",
                           18);
    // In the front, bytes 0, 1 and 16 hold 4, 3 and 5 and are dropped, while fr takes 2 and frm
    // takes 4. In the rear, bytes 3 to 5 are dropped and both right sensors take 7. A bad byte
    // costs its own field only.
    QTest::newRow("noLin out-of-set bytes") << 1 << mixed << "100 100 2 100 4 c90"
                                            << "100 100 100 7 7";
}

void tst_ParkingCodec::statusReply() {
    QFETCH(int, variant);
    QFETCH(QByteArray, reply);
    QFETCH(QString, front);
    QFETCH(QString, rear);
    pdc_f_t f = sentinelFront();
    pdc_r_t r = sentinelRear();
    pdc::decodeStatusReply(f, r, reinterpret_cast<const unsigned char*>(reply.constData()),
                           size_t(reply.size()), static_cast<uint8_t>(variant));
    QCOMPARE(frontStr(f), front);
    QCOMPARE(rearStr(r), rear);
}

void tst_ParkingCodec::statusLength_data() {
    QTest::addColumn<unsigned>("length");
    QTest::addColumn<int>("traced");
    // The traced length is the smaller of the reported length and 18; 17, 18 and 19 probe the
    // edge.
    QTest::newRow("0") << 0u << 0;
    QTest::newRow("17") << 17u << 17;
    QTest::newRow("18") << 18u << 18;
    QTest::newRow("19") << 19u << 18;
    QTest::newRow("40") << 40u << 18;
    QTest::newRow("255") << 255u << 18;
}

void tst_ParkingCodec::statusLength() {
    QFETCH(unsigned, length);
    QFETCH(int, traced);
    QCOMPARE(int(pdc::clampStatusLength(length)), traced);
}

void tst_ParkingCodec::coding_data() {
    QTest::addColumn<int>("byte6");
    QTest::addColumn<int>("variant");
    QTest::newRow("0x3F") << 0x3F << 1; // 001 11111
    QTest::newRow("0xE0") << 0xE0 << 7;
    QTest::newRow("0x1F") << 0x1F << 0;
    // Together with 0x3F this shows that the low five bits do not matter: both give 1, once with
    // those bits clear and once with them set.
    QTest::newRow("0x20") << 0x20 << 1;
    QTest::newRow("0x5F") << 0x5F << 2;
    QTest::newRow("0xFF") << 0xFF << 7;
}

void tst_ParkingCodec::coding() {
    QFETCH(int, byte6);
    QFETCH(int, variant);
    unsigned char raw[pdc::kCodingReplySize] = {};
    raw[6] = static_cast<unsigned char>(byte6);
    unsigned char fields[pdc::kCodingFieldCount] = {};
    pdc::decodeCoding(raw, sizeof raw, fields);
    QCOMPARE(int(pdc::pdcCodingOf(fields)), variant);
    // pdcCodingOf reads entry 15 of the decoded table, the one filled from the top bits of byte 6.
    QCOMPARE(int(fields[15]), variant);
}

// Every entry of the coding table from a pattern whose fields all differ.
void tst_ParkingCodec::codingFields() {
    const unsigned char raw[pdc::kCodingReplySize] = {
        0xA5,       // entry 0
        0x5A,       // entry 1
        0xC3,       // 1100 | 0011
        0xB9,       // 101 | 110 | 01
        0xE4,       // 11 | 10 | 01 | 00
        0x1B,       // 00 | 01 | 10 | 11
        0x75,       // 011 | 10 | 101
        0xFF, 0xFF, // bytes 7 on are not decoded
    };
    // The fill value differs from the 18 expected results, so an entry that was not written stands
    // out.
    unsigned char fields[pdc::kCodingFieldCount];
    std::memset(fields, 0x77, sizeof fields);
    pdc::decodeCoding(raw, sizeof raw, fields);
    // Fields are taken from the high bits down. 0xB9 is 101 110 01 and gives 5, 6, 1 in entries 4
    // to 6; 0x75 is 011 10 101 and gives 3, 2, 5 in entries 15 to 17.
    const int expected[18] = {0xA5, 0x5A, 0xC, 0x3, 5, 6, 1, 3, 2, 1, 0, 0, 1, 2, 3, 3, 2, 5};
    for (int i = 0; i < 18; ++i)
        QVERIFY2(fields[i] == expected[i],
                 qPrintable(QString("entry %1 = %2").arg(i).arg(fields[i])));
    for (int i = 18; i < int(pdc::kCodingFieldCount); ++i)
        QVERIFY2(fields[i] == 0x77, qPrintable(QString("entry %1 touched").arg(i)));

    // A reply cut before byte 6 leaves entries 15 to 17 alone.
    std::memset(fields, 0x77, sizeof fields);
    pdc::decodeCoding(raw, 6, fields);
    QCOMPARE(int(fields[14]), 3);
    QCOMPARE(int(fields[15]), 0x77);
}

void tst_ParkingCodec::zoneCode_data() {
    QTest::addColumn<int>("corner");
    QTest::addColumn<int>("middle");
    QTest::addColumn<int>("code");
    // Rows are corners 0 to 2, columns are middles 0 to 4. The fifteen codes are distinct but do
    // not simply count up: corner 0 starts at 1 and goes on at 12, so the table cannot be replaced
    // by a plain product formula.
    const int table[3][5] = {{1, 12, 13, 14, 15}, {2, 3, 4, 5, 6}, {7, 8, 9, 10, 11}};
    for (int c = 0; c < 3; ++c)
        for (int m = 0; m < 5; ++m)
            QTest::addRow("corner %d middle %d", c, m) << c << m << table[c][m];
    // Outside the table the previous code (42 here) stays.
    QTest::newRow("corner 7") << 7 << 0 << 42;
    // 7 is an accepted sensor value but has no place in the table, so the lookup must treat it as
    // out of range.
    QTest::newRow("middle 7") << 0 << 7 << 42;
    QTest::newRow("corner 3") << 3 << 1 << 42;
    QTest::newRow("middle 5") << 1 << 5 << 42;
    QTest::newRow("corner -1") << -1 << 0 << 42;
    QTest::newRow("middle -1") << 0 << -1 << 42;
}

void tst_ParkingCodec::zoneCode() {
    QFETCH(int, corner);
    QFETCH(int, middle);
    QFETCH(int, code);
    QCOMPARE(pdc::zoneCode(corner, middle, 42), code);
}

void tst_ParkingCodec::side_data() {
    QTest::addColumn<pdc::SideFrame>("frame");
    QTest::addColumn<QString>("view");
    // Starting view: state 1, sensors 9, zones 42 and 43.
    QTest::newRow("active") << pdc::SideFrame{1, 1, 3, 2, 4}
                            << "state=1 sensors=1,3,2,4 zones=5,11";
    QTest::newRow("active corner0 middle0 and corner2 middle0")
        << pdc::SideFrame{1, 0, 0, 2, 0} << "state=1 sensors=0,0,2,0 zones=1,7";
    // A single faulty sensor, here the right middle one, blanks all four sensors and freezes both
    // zones, not just its own side.
    QTest::newRow("active sensor 7 is a fault")
        << pdc::SideFrame{1, 1, 3, 2, 7} << "state=3 sensors=-1,-1,-1,-1 zones=42,43";
    QTest::newRow("sensor 7 beats system 0")
        << pdc::SideFrame{0, 7, 0, 0, 0} << "state=3 sensors=-1,-1,-1,-1 zones=42,43";
    QTest::newRow("sensor 5 is a fault")
        << pdc::SideFrame{1, 0, 5, 0, 0} << "state=3 sensors=-1,-1,-1,-1 zones=42,43";
    QTest::newRow("sensor 4 is not")
        << pdc::SideFrame{1, 0, 4, 0, 4} << "state=1 sensors=0,4,0,4 zones=15,15";
    QTest::newRow("system 2") << pdc::SideFrame{2, 1, 1, 1, 1}
                              << "state=2 sensors=-1,-1,-1,-1 zones=42,43";
    QTest::newRow("system 3") << pdc::SideFrame{3, 1, 1, 1, 1}
                              << "state=3 sensors=-1,-1,-1,-1 zones=42,43";
    // System 0 sets the sensors to 0 where states 2 and 3 set them to -1. In each of these cases
    // the zones keep their last codes.
    QTest::newRow("system 0 keeps zones")
        << pdc::SideFrame{0, 1, 1, 1, 1} << "state=0 sensors=0,0,0,0 zones=42,43";
    QTest::newRow("system 4 counts as 3, nothing else changes")
        << pdc::SideFrame{4, 1, 1, 1, 1} << "state=3 sensors=9,9,9,9 zones=42,43";
    QTest::newRow("system -1 counts as 3")
        << pdc::SideFrame{-1, 0, 0, 0, 0} << "state=3 sensors=9,9,9,9 zones=42,43";
}

void tst_ParkingCodec::side() {
    QFETCH(pdc::SideFrame, frame);
    QFETCH(QString, view);
    // The sensors start at 9 and the zones at 42 and 43, none of which a valid frame produces, so
    // kept values can be told from written ones. The two zones differ to expose a mix-up of left
    // and right.
    pdc::SideView v{1, 9, 9, 9, 9, 42, 43};
    pdc::applySideFrame(frame, v);
    QCOMPARE(viewStr(v), view);
}

void tst_ParkingCodec::stateSignals_data() {
    QTest::addColumn<int>("front");
    QTest::addColumn<int>("rear");
    QTest::addColumn<QString>("order");
    const QString error = "Error Front Rear";
    for (int f = 0; f < 4; ++f)
        for (int r = 0; r < 4; ++r) {
            QString order;
            // Tested first because an error on either side overrides the rest: front 1 with rear 2
            // gives "Error Front Rear" with no zone signals. With one side active and the other at
            // 0, the active side's zones come first and its own signal then appears twice.
            if (f >= 2 || r >= 2)
                order = error;
            else if (f == 0 && r == 0)
                order = "Disable Front Rear";
            else if (f == 1 && r == 0)
                order = "ZoneA ZoneB Front Disable Front Rear";
            else if (f == 0 && r == 1)
                order = "ZoneC ZoneD Rear Disable Front Rear";
            else
                order = "ZoneA ZoneB Front ZoneC ZoneD Rear";
            QTest::addRow("F%d R%d", f, r) << f << r << order;
        }
}

void tst_ParkingCodec::stateSignals() {
    QFETCH(int, front);
    QFETCH(int, rear);
    QFETCH(QString, order);
    // Indexed by the numeric value of the signal, so the names must stay in the order of the
    // codec's enumerators.
    static const char* const names[] = {"Error", "Disable", "ZoneA", "ZoneB",
                                        "ZoneC", "ZoneD",   "Front", "Rear"};
    const pdc::SignalPlan plan = pdc::stateSignals(front, rear);
    QStringList got;
    // Only the first count entries of the plan are part of it, so the loop stops there and not at
    // the end of the array.
    for (size_t i = 0; i < plan.count; ++i)
        got << names[static_cast<int>(plan.signal[i])];
    QCOMPARE(got.join(' '), order);
}

// The codec is plain functions on plain data, so the tests run without an application object or
// event loop.
QTEST_APPLESS_MAIN(tst_ParkingCodec)
#include "tst_parking_codec.moc"
