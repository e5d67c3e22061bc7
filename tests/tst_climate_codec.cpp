// Climate and seat frames without the plug-in around them: command frames byte
// for byte, and every status field at the edges of its range.

#include <QtTest>

#include <cstring>
#include <vector>

#include "climate_support.h"
#include "logic/climate_codec.h"

using climatetest::bytesText;
using climatetest::fillFrame;

// Exercises the conversion between climate or seat records and raw frames by calling the codec
// directly on local buffers. Table-driven tests come in pairs: the _data slot lists the rows, and
// the slot with the same base name is run once for each of them. An expected climate frame is the
// fill frame with at most one byte changed. The range tests for decoding start from records
// holding impossible values, so an untouched field can be told from a written one. No state is
// shared between tests, and the metatype declarations let vectors travel as test columns.
Q_DECLARE_METATYPE(std::vector<uint8_t>)
Q_DECLARE_METATYPE(std::vector<int>)

namespace {

// The record is declared without initial values, so the loop over the 18 fields is what gives it
// defined contents. The field accessor yields a reference, which is why it can be assigned to.
ac_setInfo_t recordOf(int32_t value) {
    ac_setInfo_t r;
    for (int f = 0; f < 18; ++f)
        climate::field(r, f) = value;
    return r;
}

// The builder receives a bare pointer, so the caller must supply the full 25 bytes. Starting from
// zero makes the seven bytes after index 17, which the builder leaves alone, match the tail of the
// expected frame.
std::vector<uint8_t> commandFrame(const ac_setInfo_t& info, int item) {
    std::vector<uint8_t> frame(25, 0);
    climate::buildCommandFrame(info, item, frame.data());
    return frame;
}

} // namespace

class tst_ClimateCodec : public QObject {
    Q_OBJECT

private slots:
    void commandFrame_data();
    void commandFrame();
    void commandFrameForgetsTheLastItem();
    void commandFrameLeavesTail();
    void seatFrame_data();
    void seatFrame();
    void statusField_data();
    void statusField();
    void statusCcuOff_data();
    void statusCcuOff();
    void statusTailNotRead();
    void seatStatus_data();
    void seatStatus();
};

void tst_ClimateCodec::commandFrame_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("byte"); // -1: no byte carries the item
    QTest::addColumn<int>("sent");

    const char* names[] = {"ac",
                           "auto",
                           "blower",
                           "dual",
                           "air mode",
                           "front defrost",
                           "rear ac",
                           "rear defrost",
                           "recirculation",
                           "driver temp",
                           "passenger temp",
                           "max",
                           "ccu off",
                           "ionizer",
                           "auto passenger",
                           "blower passenger",
                           "air mode passenger",
                           "sync"};
    // Item number and byte index agree with two exceptions: dual (item 3) has no byte, and sync
    // (item 17) goes into byte 3 instead of byte 17.
    const int bytes[] = {0, 1, 2, -1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 3};
    for (int item = 0; item < 18; ++item)
        QTest::addRow("item %d %s", item, names[item]) << item << 0 << bytes[item] << 0;

    // Numbers just outside 0 to 17 still give a complete frame, made of fill values only.
    QTest::newRow("item 18 outside") << 18 << 0 << -1 << 0;
    QTest::newRow("item -1 outside") << -1 << 0 << -1 << 0;
    // Values are cut to their low 8 bits, not clamped: 300 - 256 = 44, 256 becomes 0 and -1
    // becomes 255.
    QTest::newRow("driver temp 300 truncated") << 9 << 300 << 9 << 44;
    QTest::newRow("driver temp 64") << 9 << 64 << 9 << 64;
    QTest::newRow("driver temp 256 truncated") << 9 << 256 << 9 << 0;
    QTest::newRow("blower -1 truncated") << 2 << -1 << 2 << 255;
    QTest::newRow("sync 1 in byte 3") << 17 << 1 << 3 << 1;
}

void tst_ClimateCodec::commandFrame() {
    QFETCH(int, item);
    QFETCH(int, value);
    QFETCH(int, byte);
    QFETCH(int, sent);

    // Every other field holds a value no fill value has, so a wrong byte shows.
    ac_setInfo_t info = recordOf(77);
    // The check keeps the rows for 18 and -1 from indexing outside the record.
    if (item >= 0 && item < 18)
        climate::field(info, item) = value;

    std::vector<uint8_t> expected = fillFrame();
    if (byte >= 0)
        expected[byte] = static_cast<uint8_t>(sent);
    // The leading :: is needed, because inside the class the plain name means the test slot, which
    // hides the helper.
    const std::vector<uint8_t> frame = ::commandFrame(info, item);
    QVERIFY2(frame == expected, qPrintable(bytesText(frame)));
}

// Only the item sent carries a value: the field of the previous command is
// back at its fill value.
void tst_ClimateCodec::commandFrameForgetsTheLastItem() {
    ac_setInfo_t info = recordOf(0);
    info.blowerLevelStatus = 3;
    // One buffer serves all three builds below, so a builder that wrote just the sent byte would
    // leave values of the previous command behind.
    std::vector<uint8_t> frame(25, 0);
    climate::buildCommandFrame(info, 2, frame.data());
    // Spelled out instead of taken from fillFrame, so the fill values themselves are pinned: 255
    // for the two temperatures, 15 for bytes 4, 15 and 16, and 1 for the others up to byte 17.
    const std::vector<uint8_t> blower = {1, 1, 3,  1,  15, 1, 1, 1, 1, 255, 255, 1, 1,
                                         1, 1, 15, 15, 1,  0, 0, 0, 0, 0,   0,   0};
    QVERIFY2(frame == blower, qPrintable(bytesText(frame)));

    info.recirculationStatus = 0;
    info.driverTempStatus = 40;
    climate::buildCommandFrame(info, 8, frame.data());
    QCOMPARE(int(frame[8]), 0);
    climate::buildCommandFrame(info, 9, frame.data());
    // Byte 8 was 0 after the previous build and has to be 1 again here, beside the new 40 in byte
    // 9.
    std::vector<uint8_t> expected = fillFrame();
    expected[9] = 40;
    QVERIFY2(frame == expected, qPrintable(bytesText(frame)));
}

void tst_ClimateCodec::commandFrameLeavesTail() {
    // 0xAA is neither zero nor a fill value, so clearing or filling bytes 18 to 24 would show.
    std::vector<uint8_t> frame(25, 0xAA);
    climate::buildCommandFrame(recordOf(0), 0, frame.data());
    for (int b = 18; b < 25; ++b)
        QCOMPARE(int(frame[b]), 0xAA);
}

void tst_ClimateCodec::seatFrame_data() {
    QTest::addColumn<int>("driverHeat");
    QTest::addColumn<int>("passengerHeat");
    QTest::addColumn<int>("driverVent");
    QTest::addColumn<int>("passengerVent");
    QTest::addColumn<std::vector<uint8_t>>("frame");

    QTest::newRow("record order") << 1 << 2 << 3 << 0 << std::vector<uint8_t>{1, 2, 3, 0};
    QTest::newRow("low 8 bits") << 257 << -1 << 256 << 300 << std::vector<uint8_t>{1, 255, 0, 44};
}

void tst_ClimateCodec::seatFrame() {
    QFETCH(int, driverHeat);
    QFETCH(int, passengerHeat);
    QFETCH(int, driverVent);
    QFETCH(int, passengerVent);
    QFETCH(std::vector<uint8_t>, frame);

    const acseat_setInfo_t seat = {driverHeat, passengerHeat, driverVent, passengerVent};
    // 0xEE appears in no expected row, so a byte the builder skipped would be noticed.
    std::vector<uint8_t> out(4, 0xEE);
    climate::buildSeatFrame(seat, out.data());
    QVERIFY2(out == frame, qPrintable(bytesText(out)));
}

void tst_ClimateCodec::statusField_data() {
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("stored"); // -1: the field keeps its value

    struct Range {
        const char* name;
        int min, max;
    };
    // The position in this table is both the status byte and the field index. Unlike in the
    // command frame, dual does have byte 3 here and sync sits in byte 17.
    const Range ranges[18] = {
        {"acStatus", 0, 1},
        {"autoStatus", 0, 1},
        {"blowerLevelStatus", 0, 7},
        {"dualStatus", 0, 1},
        {"airModeStatus", 0, 7},
        {"frontDefrostStatus", 0, 1},
        {"rearacStatus", 0, 1},
        {"rearDefrostStatus", 0, 1},
        {"recirculationStatus", 0, 1},
        {"driverTempStatus", 32, 64},
        {"passengerTempStatus", 32, 64},
        {"maxStatus", 0, 1},
        {"ccuOffStatus", 0, 1},
        {"ionizerStatus", 0, 1},
        {"autoStatusPassenger", 0, 1},
        {"blowerLevelStatusPassenger", 0, 7},
        {"airModeStatusPassenger", 0, 3},
        {"syncStatus", 0, 1},
    };
    for (int b = 0; b < 18; ++b) {
        const Range& r = ranges[b];
        // A range starting at 0 gets no row below it, since a byte cannot hold -1. The two
        // temperatures get 31.
        if (r.min > 0)
            QTest::addRow("%s %d below", r.name, r.min - 1) << b << r.min - 1 << -1;
        QTest::addRow("%s %d lowest", r.name, r.min) << b << r.min << r.min;
        QTest::addRow("%s %d highest", r.name, r.max) << b << r.max << r.max;
        if (b != 12) // 3 has a meaning of its own there
            QTest::addRow("%s %d above", r.name, r.max + 1) << b << r.max + 1 << -1;
        // statusField fills the other bytes with 255 and relies on every field refusing it, which
        // these rows prove field by field.
        QTest::addRow("%s 255", r.name) << b << 255 << -1;
    }
    QTest::newRow("ccuOffStatus 2 above") << 12 << 2 << -1;
    QTest::newRow("ccuOffStatus 3 stored as 1") << 12 << 3 << 1;
    QTest::newRow("ccuOffStatus 4") << 12 << 4 << -1;
}

// One byte in range, every other byte out of range: only that field moves.
void tst_ClimateCodec::statusField() {
    QFETCH(int, byte);
    QFETCH(int, value);
    QFETCH(int, stored);

    std::vector<uint8_t> reply(25, 255);
    reply[byte] = static_cast<uint8_t>(value);
    // No byte decodes to -5, so a field still holding it was not written.
    ac_setInfo_t info = recordOf(-5);
    const uint32_t taken = climate::decodeStatus(reply.data(), true, info);

    for (int f = 0; f < 18; ++f) {
        const int expected = (f == byte && stored >= 0) ? stored : -5;
        QVERIFY2(
            climate::field(info, f) == expected,
            qPrintable(QString("%1 = %2").arg(climate::fieldName(f)).arg(climate::field(info, f))));
    }
    // The result is a bit mask of the fields taken: 32 in byte 9 gives 1 << 9 = 512, and a refused
    // value gives 0. A 3 in byte 12 sets bit 12 although the stored value is 1.
    QCOMPARE(taken, stored >= 0 ? (1u << byte) : 0u);
}

void tst_ClimateCodec::statusCcuOff_data() {
    QTest::addColumn<bool>("ccuOn");
    QTest::addColumn<int>("byte12");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");

    QTest::newRow("on, 0 taken") << true << 0 << 1 << 0;
    QTest::newRow("on, 2 ignored") << true << 2 << 0 << 0;
    // With the CCU off the field ends at 1 for each byte tried, even for a valid 0 or a refused 2.
    QTest::newRow("off, 0 forced to 1") << false << 0 << 0 << 1;
    QTest::newRow("off, 2 ignored, forced to 1") << false << 2 << 0 << 1;
    QTest::newRow("off, 1") << false << 1 << 0 << 1;
}

void tst_ClimateCodec::statusCcuOff() {
    QFETCH(bool, ccuOn);
    QFETCH(int, byte12);
    QFETCH(int, before);
    QFETCH(int, after);

    std::vector<uint8_t> reply = climatetest::baselineStatus();
    reply[12] = static_cast<uint8_t>(byte12);
    ac_setInfo_t info = recordOf(0);
    info.ccuOffStatus = before;
    climate::decodeStatus(reply.data(), ccuOn, info);
    QCOMPARE(info.ccuOffStatus, after);
    QCOMPARE(info.acStatus, 1); // the rest of the frame is still taken
}

void tst_ClimateCodec::statusTailNotRead() {
    std::vector<uint8_t> a = climatetest::baselineStatus();
    std::vector<uint8_t> b = a;
    for (int i = 18; i < 25; ++i)
        b[i] = static_cast<uint8_t>(i);
    ac_setInfo_t ra = recordOf(0), rb = recordOf(0);
    climate::decodeStatus(a.data(), true, ra);
    climate::decodeStatus(b.data(), true, rb);
    // Comparing the whole records covers all fields at once. The two replies differ only from byte
    // 18 on, where b holds 18 to 24.
    QVERIFY(std::memcmp(&ra, &rb, sizeof ra) == 0);
}

void tst_ClimateCodec::seatStatus_data() {
    QTest::addColumn<std::vector<uint8_t>>("reply");
    // Reply order is not record order: driver heat comes from byte 4, passenger heat from byte 1,
    // driver vent from byte 2 and passenger vent from byte 3. In the last row the 200 in byte 2
    // therefore leaves only driver vent at -7.
    QTest::addColumn<std::vector<int>>("levels"); // driver heat, passenger heat, driver vent,
                                                  // passenger vent

    QTest::newRow("byte 0 not read")
        << std::vector<uint8_t>{9, 1, 2, 3, 2} << std::vector<int>{2, 1, 2, 3};
    QTest::newRow("3 is the highest level")
        << std::vector<uint8_t>{0, 3, 3, 3, 3} << std::vector<int>{3, 3, 3, 3};
    QTest::newRow("0 is the lowest level")
        << std::vector<uint8_t>{0, 0, 0, 0, 0} << std::vector<int>{0, 0, 0, 0};
    QTest::newRow("4 keeps every level")
        << std::vector<uint8_t>{0, 4, 4, 4, 4} << std::vector<int>{-7, -7, -7, -7};
    QTest::newRow("one level out of range")
        << std::vector<uint8_t>{0, 1, 200, 2, 3} << std::vector<int>{3, 1, -7, 2};
}

void tst_ClimateCodec::seatStatus() {
    QFETCH(std::vector<uint8_t>, reply);
    QFETCH(std::vector<int>, levels);

    acseat_setInfo_t seat = {-7, -7, -7, -7};
    climate::decodeSeatStatus(reply.data(), seat);
    const std::vector<int> got = {seat.driverHeatStatus, seat.passengerHeatStatus,
                                  seat.driverVentStatus, seat.passengerVentStatus};
    QVERIFY2(got == levels,
             qPrintable(QString("%1 %2 %3 %4").arg(got[0]).arg(got[1]).arg(got[2]).arg(got[3])));
}

// The codec calls are plain functions that need no event loop, so no application object is
// created.
QTEST_APPLESS_MAIN(tst_ClimateCodec)
#include "tst_climate_codec.moc"
