/*
 * Turns recorded service calls and vehicle notifications into single lines of text and prints them
 * with a time stamp. The calls come from sim's shared record list, which drain() and answered()
 * copy and then clear, so no record is printed twice. The describe functions only build text from
 * what they are given; Tracer adds the service column, the time and a snapshot of the vehicle's
 * state.
 */
#include "trace.h"

#include <QStringList>

namespace host {

namespace v = sim::vehicle;

// An empty result means the opcode is not known. opcodeText() tests for exactly that to choose its
// wording, so a new case has to return some text.
QString opcodeMeaning(unsigned opcode) {
    switch (opcode) {
    case 1883:
        return QStringLiteral("climate status");
    case 1882:
        return QStringLiteral("set climate items");
    case 1884:
        return QStringLiteral("climate status changed");
    case 1840:
        return QStringLiteral("seat heat/vent status");
    case 1839:
        return QStringLiteral("set seat heat/vent");
    case 1841:
        return QStringLiteral("seat status changed");
    case 1885:
        return QStringLiteral("surround-view touch");
    case 1900:
        return QStringLiteral("front PDC frame");
    case 1901:
        return QStringLiteral("rear PDC frame");
    case 1924:
        return QStringLiteral("PDC status");
    case 1953:
        return QStringLiteral("climate unit state changed");
    case 1952:
        return QStringLiteral("climate unit state");
    case 1954:
        return QStringLiteral("ignition state");
    case 1816:
        return QStringLiteral("surround-view state");
    case 2336:
        return QStringLiteral("surround-view view changed");
    case 1966:
        return QStringLiteral("switch climate unit");
    case 1579:
        return QStringLiteral("version report");
    case 1388:
        return QStringLiteral("vehicle coding");
    case 1576:
        return QStringLiteral("line tool version query");
    default:
        return QString();
    }
}

// Unlike opcodeMeaning(), this gives printable words for an unknown id as well, so callers insert
// the result unchecked.
QString settingsIdMeaning(unsigned id) {
    switch (id) {
    case APP_COMM_ID_CLAMP_POWER:
        return QStringLiteral("clamp power");
    case APP_COMM_ID_PDC_FRONT_CONN:
        return QStringLiteral("front PDC connection");
    case APP_COMM_ID_PDC_REAR_CONN:
        return QStringLiteral("rear PDC connection");
    case APP_COMM_ID_H_PDC_FRONT_CONN:
        return QStringLiteral("high front PDC connection");
    case APP_COMM_ID_H_PDC_REAR_CONN:
        return QStringLiteral("high rear PDC connection");
    default:
        return QStringLiteral("unknown id");
    }
}

// Two lower-case digits a byte with spaces between: the bytes 1 and 255 give "01 ff". No bytes
// give an empty string, which a caller that adds brackets shows as "[]".
QString hexBytes(const std::vector<uint8_t>& bytes) {
    QStringList parts;
    for (uint8_t b : bytes)
        parts << QString::asprintf("%02x", b);
    return parts.join(' ');
}

namespace {

// Takes the value of a video notification as well as the status that describeRecord() works out
// from the vehicle's state; the two must keep the same numbering.
QString reverseMeaning(int status) {
    switch (status) {
    case 0:
        return QStringLiteral("reverse off");
    case 1:
        return QStringLiteral("reverse on, camera signal");
    case 2:
        return QStringLiteral("reverse on, no camera signal");
    default:
        return QStringLiteral("unknown");
    }
}

QString clampMeaning(int state) {
    static const char* kNames[] = {"off", "acc", "on", "crank"};
    // The bound is the length of the table: a fifth name needs a new bound too, or it is never
    // shown. Negative values also end up as "unknown".
    return state >= 0 && state < 4 ? QString::fromLatin1(kNames[state]) : QStringLiteral("unknown");
}

QString connMeaning(int state) {
    static const char* kNames[] = {"disconnected", "connected", "fault"};
    return state >= 0 && state < 3 ? QString::fromLatin1(kNames[state]) : QStringLiteral("unknown");
}

// Keeps the number in either case, so a line can be matched to its opcode: 1883 gives "1883
// climate status", 5 gives "5 (unknown opcode)".
QString opcodeText(unsigned opcode) {
    const QString meaning = opcodeMeaning(opcode);
    return meaning.isEmpty() ? QStringLiteral("%1 (unknown opcode)").arg(opcode)
                             : QStringLiteral("%1 %2").arg(opcode).arg(meaning);
}

} // namespace

// Decodes the payload of the few commands it knows. Another opcode, or a payload too short for its
// fields, gives an empty string, and describeRecord() then shows the raw bytes alone.
QString describeCommand(unsigned opcode, const std::vector<uint8_t>& p) {
    switch (opcode) {
    case 1882: {
        static const char* kNames[18] = {"AC",
                                         "AUTO",
                                         "BLOWER",
                                         "SYNC",
                                         "AIRMODE",
                                         "FRONTDEFROST",
                                         "REARAC",
                                         "REARDEFROST",
                                         "RECIRC",
                                         "DRIVERTEMP",
                                         "PASSENGERTEMP",
                                         "MAX",
                                         "CCUOFF",
                                         "IONIZER",
                                         "AUTO_PASSENGER",
                                         "BLOWER_PASSENGER",
                                         "AIRMODE_PASSENGER",
                                         "-"};
        // The value at which an item is left out of the text, by the same index as kNames, so both
        // tables must keep one order. The payload 0, 1, 7 gives "AC=0 BLOWER=7": the 1 for AUTO
        // equals its fill and is skipped.
        static const uint8_t kFill[18] = {1,   1,   15, 1, 15, 1, 1,  1,  1,
                                          255, 255, 1,  1, 1,  1, 15, 15, 1};
        QStringList items;
        // Bounded by both the tables and the payload: a short payload is decoded as far as it
        // goes, and bytes past the eighteenth appear only in the hex dump.
        for (size_t i = 0; i < 18 && i < p.size(); ++i)
            if (p[i] != kFill[i])
                items << QStringLiteral("%1=%2").arg(QLatin1String(kNames[i])).arg(p[i]);
        return items.isEmpty() ? QStringLiteral("no item") : items.join(' ');
    }
    case 1839:
        if (p.size() < 4)
            break;
        return QStringLiteral(
                   "driver heat %1, passenger heat %2, driver vent %3, passenger vent %4")
            .arg(p[0])
            .arg(p[1])
            .arg(p[2])
            .arg(p[3]);
    case 1885: {
        if (p.size() < 5)
            break;
        static const char* kClicks[] = {"press", "release", "move"};
        // Low byte first, and the cast to 16 bits restores the sign: bytes 0x2c, 0x01 give 300,
        // while 0xff, 0xff give -1 rather than 65535.
        const int x = static_cast<int16_t>(p[0] | (p[1] << 8));
        const int y = static_cast<int16_t>(p[2] | (p[3] << 8));
        // A click code outside the table is printed as its number, so the array is never read past
        // its end.
        const QString click =
            p[4] < 3 ? QString::fromLatin1(kClicks[p[4]]) : QStringLiteral("click %1").arg(p[4]);
        return QStringLiteral("%1 at %2,%3").arg(click).arg(x).arg(y);
    }
    case 1966:
        if (p.empty())
            break;
        return p[0] ? QStringLiteral("on") : QStringLiteral("off");
    default:
        break;
    }
    return QString();
}

QString describeNotification(const v::Notification& n) {
    switch (n.service) {
    case sim::Service::CoreRpc: {
        QString text = QStringLiteral("< notify  %1").arg(opcodeText(n.code));
        // Lets the cases below use the first byte without a length check; an empty payload reads
        // as 0, so 1953 without data prints "off".
        const uint8_t b0 = n.payload.empty() ? 0 : n.payload[0];
        switch (n.code) {
        case 1953:
            return text + QStringLiteral(": %1").arg(b0 ? "on" : "off");
        case 2336:
            return text + QStringLiteral(": view %1").arg(b0);
        case 1576:
            return text + QStringLiteral(": kind %1").arg(b0);
        // These two print their name alone, even when they carry a payload; the default case dumps
        // the bytes.
        case 1884:
        case 1841:
            return text;
        default:
            return n.payload.empty() ? text : text + " [" + hexBytes(n.payload) + "]";
        }
    }
    case sim::Service::Video:
        return QStringLiteral("< notify  kind %1 reverse status %2 (%3)")
            .arg(n.code)
            .arg(n.value)
            .arg(reverseMeaning(n.value));
    case sim::Service::Common: {
        // The id decides how the value reads: 2 is "on" for clamp power but "fault" for a
        // connection.
        const QString what =
            n.code == APP_COMM_ID_CLAMP_POWER ? clampMeaning(n.value) : connMeaning(n.value);
        return QStringLiteral("< notify  %1 %2 = %3 (%4)")
            .arg(n.code)
            .arg(settingsIdMeaning(n.code))
            .arg(n.value)
            .arg(what);
    }
    case sim::Service::Host:
        break;
    }
    return QString();
}

// Chooses the text by the recorded function's name; a name not handled here is printed as it
// stands. s is the state at the time of printing, and the status reads below take their values
// from it, not from the record. result matters only when reply is given.
QString describeRecord(const sim::Record& r, const v::State& s, const std::vector<uint8_t>* reply,
                       int result) {
    const QString f = QString::fromStdString(r.function);
    const QString ok = r.value == 0 ? QStringLiteral("ok") : QStringLiteral("failed");
    if (f == "core_rpc_get_info") {
        QString text = QStringLiteral("> read    %1").arg(opcodeText(r.opcode));
        // Without a reply the line shows just the question; answered() passes one for the read it
        // completes.
        if (reply == nullptr)
            return text;
        if (result != 0)
            return text + QStringLiteral(" -> no answer (%1)").arg(result);
        return text + QStringLiteral(" -> [%1]").arg(hexBytes(*reply));
    }
    if (f == "core_rpc_send_command") {
        QString text = QStringLiteral("> command %1").arg(opcodeText(r.opcode));
        const QString what = describeCommand(r.opcode, r.bytes);
        if (!what.isEmpty())
            text += ": " + what;
        // The raw bytes follow even a decoded command, so items left out of the text can still be
        // seen.
        return text + " [" + hexBytes(r.bytes) + "]";
    }
    if (f == "core_rpc_attach" || f == "app_v4l_attach" || f == "app_common_attach")
        return QStringLiteral("> attach (%1)").arg(ok);
    if (f == "core_rpc_reg_callback_signal" || f == "app_v4l_register_callback")
        return QStringLiteral("> register notification callback");
    if (f == "app_common_register_callback")
        return QStringLiteral("> register callback %1 %2")
            .arg(r.opcode)
            .arg(settingsIdMeaning(r.opcode));
    if (f == "app_v4l_get_reverse_status") {
        // The camera signal counts only while in reverse: out of reverse the status is 0 whatever
        // the signal, in reverse it is 1 with the signal and 2 without.
        const int status = !s.reverse ? 0 : s.cameraSignal ? 1 : 2;
        return QStringLiteral("> read    reverse status -> %1 (%2)")
            .arg(status)
            .arg(reverseMeaning(status));
    }
    if (f == "app_v4l_set_hmi_status")
        return QStringLiteral("> set HMI status %1").arg(r.value);
    if (f == "app_common_get_bsw_pdc_conn_sts")
        return QStringLiteral(
                   "> read    connection states -> bsw %1, front %2, rear %3, high front %4, "
                   "high rear %5")
            .arg(s.connection[v::kBsw1])
            .arg(s.connection[v::kPdcFront])
            .arg(s.connection[v::kPdcRear])
            .arg(s.connection[v::kHighPdcFront])
            .arg(s.connection[v::kHighPdcRear]);
    if (f == "app_common_get_bsw_sys_info")
        return QStringLiteral("> read    BSW system info -> %1").arg(s.bswSysInfo);
    if (f == "app_common_set_pdc_state")
        return QStringLiteral("> set PDC state %1").arg(r.value);
    if (f == "app_common_set_abox_setting_status")
        return QStringLiteral("> set A-box status, start mute %1").arg(r.value);
    if (f == "connectionACCtrl")
        return QStringLiteral("> connect to the message transfer");
    return QStringLiteral("> %1").arg(f);
}

// Both are used again at each printing, so the vehicle and whatever the clock function refers to
// must stay alive as long as the tracer is in use.
Tracer::Tracer(const v::Vehicle* vehicle, std::function<qint64()> clock)
    : m_vehicle(vehicle), m_clock(std::move(clock)) {}

// Splits milliseconds into seconds and a three-digit rest: 12045 prints as 12.045, with the
// seconds padded to six places to keep the columns straight.
void Tracer::print(const QString& line) {
    const qint64 ms = m_clock();
    std::fprintf(m_out, "%6lld.%03lld %s\n", static_cast<long long>(ms / 1000),
                 static_cast<long long>(ms % 1000), line.toUtf8().constData());
    // Flushed line by line, so the trace is complete up to the last call even if the process then
    // dies.
    std::fflush(m_out);
}

namespace {
// Names are padded to six characters so that the descriptions start in the same column.
const char* serviceName(sim::Service s) {
    switch (s) {
    case sim::Service::CoreRpc:
        return "core  ";
    case sim::Service::Video:
        return "video ";
    case sim::Service::Common:
        return "common";
    case sim::Service::Host:
        return "host  ";
    }
    return "";
}
} // namespace

void Tracer::drain() {
    // Only the host's main thread calls the services, so nothing lands between
    // the copy and the clear.
    const std::vector<sim::Record> records = sim::records();
    if (records.empty())
        return;
    // Cleared before the enabled check: calls made while tracing is off are dropped instead of
    // piling up and appearing later with a wrong time.
    sim::clearRecords();
    if (!m_enabled)
        return;
    // One snapshot serves the whole batch, so its lines agree with each other.
    const v::State s = m_vehicle->state();
    for (const sim::Record& r : records)
        print(QStringLiteral("%1 %2").arg(QLatin1String(serviceName(r.service)),
                                          describeRecord(r, s)));
}

// Does the work of drain() for a read whose answer has just become known, so that question and
// answer share a line. Calls still waiting from before are printed first, without an answer.
void Tracer::answered(uint16_t opcode, const std::vector<uint8_t>& reply, int result) {
    std::vector<sim::Record> records = sim::records();
    sim::clearRecords();
    if (!m_enabled)
        return;
    const v::State s = m_vehicle->state();
    for (size_t i = 0; i < records.size(); ++i) {
        const sim::Record& r = records[i];
        // The read being answered is the last call recorded.
        const bool answering =
            i + 1 == records.size() && r.function == "core_rpc_get_info" && r.opcode == opcode;
        // Only a final record that is a read of this same opcode gets the reply; if the last call
        // was something else, the answer is not printed.
        print(QStringLiteral("%1 %2").arg(
            QLatin1String(serviceName(r.service)),
            describeRecord(r, s, answering ? &reply : nullptr, result)));
    }
}

// Drains first, so that calls made before the notification stand above it in the trace.
void Tracer::notifying(const v::Notification& n) {
    drain();
    if (!m_enabled)
        return;
    bool listened = false;
    switch (n.service) {
    case sim::Service::CoreRpc:
        listened = sim::hasCoreRpcCallback();
        break;
    case sim::Service::Video:
        listened = sim::hasVideoCallback();
        break;
    case sim::Service::Common:
        // Common callbacks are looked up by id, so one id may be listened to while another is not;
        // the other two services are asked just once for the whole service.
        listened = sim::hasCommonCallback(static_cast<int>(n.code));
        break;
    case sim::Service::Host:
        break;
    }
    // A notification nobody listens to is still printed, with a mark, so the trace shows what the
    // vehicle sent as well as what was received.
    print(QStringLiteral("%1 %2%3").arg(
        QLatin1String(serviceName(n.service)), describeNotification(n),
        listened ? QString() : QStringLiteral(" (no callback, dropped)")));
}

} // namespace host
