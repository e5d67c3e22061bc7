/*
 * Describes the calls and notifications that cross the platform boundary as TraceEvent values and
 * renders these as a text line or a JSON object. Tracer copies and clears the simulator's record
 * list, passes the records to the record sink and, while enabled, describes each one against a
 * snapshot of the vehicle's state. The describe functions leave the time at zero; emitEvent sets
 * it from the clock just before the event goes to the sink. Notifications and service changes
 * drain the pending records first, so that calls made earlier also come out earlier.
 */
#include "outputs/trace.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include "app_v4l.h"
#include "sim_calls.h"

namespace host {

namespace v = sim::vehicle;

// The lookup takes 16 bits, so larger values are turned away before the cast. Otherwise 67418
// would wrap to 1882 and be given that opcode's meaning.
QString opcodeMeaning(unsigned opcode) {
    const sim::codes::Info* info =
        opcode <= UINT16_MAX ? sim::codes::find(static_cast<uint16_t>(opcode)) : nullptr;
    return info != nullptr ? QString::fromLatin1(info->meaning) : QString();
}

// Unlike opcodeMeaning, an id without a case yields a text and not an empty string, so callers can
// insert the result unchecked.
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

// Two lowercase digits per byte, separated by spaces: the bytes 4 and 255 give "04 ff". No bytes
// give an empty string.
QString hexBytes(const std::vector<uint8_t>& bytes) {
    QStringList parts;
    for (uint8_t b : bytes)
        parts << QString::asprintf("%02x", b);
    return parts.join(' ');
}

namespace {

// The same three numbers are worked out from the vehicle's state in describeRecord, so a change of
// their meaning has to be made in both places.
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

// The number is the index into the table, and the range check has to match the table's length: 3
// gives "crank", while -1 and 4 give "unknown".
QString clampMeaning(int state) {
    static const char* kNames[] = {"off", "acc", "on", "crank"};
    return state >= 0 && state < 4 ? QString::fromLatin1(kNames[state]) : QStringLiteral("unknown");
}

QString connMeaning(int state) {
    static const char* kNames[] = {"disconnected", "connected", "fault"};
    return state >= 0 && state < 3 ? QString::fromLatin1(kNames[state]) : QStringLiteral("unknown");
}

// Number and meaning together, for the text line only; 1882 becomes "1882 set climate items". The
// event's meaning field leaves the number out because the opcode has a field of its own.
QString opcodeText(unsigned opcode) {
    const QString meaning = opcodeMeaning(opcode);
    return meaning.isEmpty() ? QStringLiteral("%1 (unknown opcode)").arg(opcode)
                             : QStringLiteral("%1 %2").arg(opcode).arg(meaning);
}

} // namespace

// An empty result means that the opcode has no decoder here or the payload is too short for it.
// describeRecord then leaves out the detail and still shows the raw bytes.
QString describeCommand(unsigned opcode, const std::vector<uint8_t>& p) {
    switch (opcode) {
    case sim::codes::kClimateCommand: {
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
        // The value of each item that counts as not set, in the same order as kNames, so both
        // tables must change together. With 4 at index 2, where the fill is 15, the result is
        // "BLOWER=4"; a byte equal to its fill is not listed.
        static const uint8_t kFill[18] = {1,   1,   15, 1, 15, 1, 1,  1,  1,
                                          255, 255, 1,  1, 1,  1, 15, 15, 1};
        QStringList items;
        // Stops at the end of the table or of the payload, whichever comes first. A short payload
        // is decoded as far as it goes, and bytes after the eighteenth are not named.
        for (size_t i = 0; i < 18 && i < p.size(); ++i)
            if (p[i] != kFill[i])
                items << QStringLiteral("%1=%2").arg(QLatin1String(kNames[i])).arg(p[i]);
        return items.isEmpty() ? QStringLiteral("no item") : items.join(' ');
    }
    case sim::codes::kSeatCommand:
        if (p.size() < 4)
            break;
        return QStringLiteral(
                   "driver heat %1, passenger heat %2, driver vent %3, passenger vent %4")
            .arg(p[0])
            .arg(p[1])
            .arg(p[2])
            .arg(p[3]);
    case sim::codes::kAvmTouch: {
        if (p.size() < 5)
            break;
        static const char* kClicks[] = {"press", "release", "move"};
        // Low byte first. The cast to 16 bits restores the sign that the int arithmetic loses: the
        // bytes 0x9c and 0xff combine to 65436, which becomes -100.
        const int x = static_cast<int16_t>(p[0] | (p[1] << 8));
        const int y = static_cast<int16_t>(p[2] | (p[3] << 8));
        // A value outside the table is printed as a number, so the bound has to follow the length
        // of kClicks.
        const QString click =
            p[4] < 3 ? QString::fromLatin1(kClicks[p[4]]) : QStringLiteral("click %1").arg(p[4]);
        return QStringLiteral("%1 at %2,%3").arg(click).arg(x).arg(y);
    }
    case sim::codes::kUnitSwitch:
        if (p.empty())
            break;
        return p[0] ? QStringLiteral("on") : QStringLiteral("off");
    default:
        break;
    }
    return QString();
}

namespace {
// Fills the fields common to all events. The time stays zero until emitEvent sets it, and the
// event counts as having no bytes until setBytes is called.
TraceEvent event(sim::Service service, bool outbound, const QString& kind, int opcode,
                 const QString& meaning, const QString& text) {
    TraceEvent e;
    e.service = service;
    e.outbound = outbound;
    e.kind = kind;
    e.opcode = opcode;
    e.meaning = meaning;
    e.text = text;
    return e;
}

// The flag separates an empty payload from none at all: traceJson writes the first as an empty
// array and the second as null.
void setBytes(TraceEvent* e, const std::vector<uint8_t>& bytes) {
    e->hasBytes = true;
    e->bytes = bytes;
}
} // namespace

// Builds an inbound event from the notification alone. Whether the plug-in could receive it is not
// known here; Tracer::notifying appends that afterwards.
TraceEvent describeNotification(const v::Notification& n) {
    const int code = static_cast<int>(n.code);
    switch (n.service) {
    case sim::Service::CoreRpc: {
        const QString text = QStringLiteral("< notify  %1").arg(opcodeText(n.code));
        QString meaning = opcodeMeaning(n.code);
        if (meaning.isEmpty())
            meaning = QStringLiteral("unknown opcode");
        // An empty payload reads as zero, so a unit change without bytes is described as "off" and
        // a view change as view 0.
        const uint8_t b0 = n.payload.empty() ? 0 : n.payload[0];
        QString detail;
        switch (n.code) {
        case sim::codes::kUnitChanged:
            detail = QStringLiteral(": %1").arg(b0 ? "on" : "off");
            break;
        case sim::codes::kAvmViewChanged:
            detail = QStringLiteral(": view %1").arg(b0);
            break;
        case sim::codes::kVersionQuery:
            detail = QStringLiteral(": kind %1").arg(b0);
            break;
        default:
            break;
        }
        TraceEvent e = event(n.service, false, QStringLiteral("notify"), code, meaning + detail,
                             text + detail);
        setBytes(&e, n.payload);
        // The text line shows raw bytes only where no detail was decoded, and leaves them out for
        // climate and seat changes. The JSON form has them in every case, since setBytes has
        // already stored them.
        if (detail.isEmpty() && n.code != sim::codes::kClimateChanged &&
            n.code != sim::codes::kSeatChanged && !n.payload.empty())
            e.text += " [" + hexBytes(n.payload) + "]";
        return e;
    }
    case sim::Service::Video: {
        const QString meaning =
            n.code == APPV4L_NOTIFY_REVERSE_STATUS
                ? QStringLiteral("reverse status %1 (%2)").arg(n.value).arg(reverseMeaning(n.value))
                : QStringLiteral("status %1 (unknown kind)").arg(n.value);
        return event(n.service, false, QStringLiteral("notify"), code, meaning,
                     QStringLiteral("< notify  kind %1 %2").arg(n.code).arg(meaning));
    }
    case sim::Service::Common: {
        // The id decides how the value is read: 2 is "on" for clamp power but "fault" for a
        // connection. Ids without a meaning are read as connections too.
        const QString what =
            n.code == APP_COMM_ID_CLAMP_POWER ? clampMeaning(n.value) : connMeaning(n.value);
        const QString meaning =
            QStringLiteral("%1 = %2 (%3)").arg(settingsIdMeaning(n.code)).arg(n.value).arg(what);
        return event(n.service, false, QStringLiteral("notify"), code, meaning,
                     QStringLiteral("< notify  %1 %2").arg(n.code).arg(meaning));
    }
    // The host has no notifications to describe, so one from it gets the event below with empty
    // meaning and text.
    case sim::Service::Host:
        break;
    }
    return event(n.service, false, QStringLiteral("notify"), code, QString(), QString());
}

// The record supplies the call and its arguments. Values that a read returned come from the state
// passed in or, for a core RPC read, from reply and result.
TraceEvent describeRecord(const sim::Record& r, const v::State& s,
                          const std::vector<uint8_t>* reply, int result) {
    using sim::calls::Call;
    const QString f = QString::fromStdString(r.function);
    // Used by the attach calls only, where a value of zero means success.
    const QString ok = r.value == 0 ? QStringLiteral("ok") : QStringLiteral("failed");
    const int opcode = static_cast<int>(r.opcode);
    auto simple = [&](const QString& kind, int code, const QString& meaning, const QString& text) {
        return event(r.service, true, kind, code, meaning, text);
    };
    // Used for reads answered from the vehicle's state. They have no opcode, hence -1, and the
    // text is the meaning behind a fixed prefix.
    auto read = [&](const QString& meaning) {
        return simple(QStringLiteral("read"), -1, meaning, QStringLiteral("> read    ") + meaning);
    };
    // Every call of the table has its case: a new one is a compiler warning here.
    switch (sim::calls::callOf(r.function)) {
    case Call::CoreRpcRead: {
        QString meaning = opcodeMeaning(r.opcode);
        if (meaning.isEmpty())
            meaning = QStringLiteral("unknown opcode");
        TraceEvent e = event(r.service, true, QStringLiteral("read"), opcode, meaning,
                             QStringLiteral("> read    %1").arg(opcodeText(r.opcode)));
        // With no reply at hand the event just names the opcode that was read. result is ignored
        // in this case, so its default of 0 does not claim a success.
        if (reply == nullptr)
            return e;
        // A failed read returns before setBytes, so its event reports no bytes, even though a
        // reply vector was passed.
        if (result != 0) {
            e.meaning += QStringLiteral(": no answer (%1)").arg(result);
            e.text += QStringLiteral(" -> no answer (%1)").arg(result);
            return e;
        }
        setBytes(&e, *reply);
        e.text += QStringLiteral(" -> [%1]").arg(hexBytes(*reply));
        return e;
    }
    case Call::CoreRpcCommand: {
        QString meaning = opcodeMeaning(r.opcode);
        if (meaning.isEmpty())
            meaning = QStringLiteral("unknown opcode");
        QString text = QStringLiteral("> command %1").arg(opcodeText(r.opcode));
        const QString what = describeCommand(r.opcode, r.bytes);
        // The decoded payload goes into both strings, but the hex bytes are added to the text
        // alone, as the JSON form carries them in a field of its own.
        if (!what.isEmpty()) {
            text += ": " + what;
            meaning += ": " + what;
        }
        TraceEvent e = event(r.service, true, QStringLiteral("command"), opcode, meaning,
                             text + " [" + hexBytes(r.bytes) + "]");
        setBytes(&e, r.bytes);
        return e;
    }
    case Call::CoreRpcAttach:
    case Call::VideoAttach:
    case Call::CommonAttach:
        return simple(QStringLiteral("attach"), -1, ok, QStringLiteral("> attach (%1)").arg(ok));
    case Call::CoreRpcRegisterCallback:
    case Call::VideoRegisterCallback:
        return simple(QStringLiteral("register"), -1, QStringLiteral("notification callback"),
                      QStringLiteral("> register notification callback"));
    case Call::CommonRegisterCallback:
        // The opcode field holds the settings id here. The other two register calls take no id and
        // report -1.
        return simple(QStringLiteral("register"), opcode,
                      QStringLiteral("callback %1").arg(settingsIdMeaning(r.opcode)),
                      QStringLiteral("> register callback %1 %2")
                          .arg(r.opcode)
                          .arg(settingsIdMeaning(r.opcode)));
    case Call::VideoReverseStatus: {
        // Without reverse gear the status is 0 whatever the camera does; in reverse it is 1 with a
        // camera signal and 2 without.
        const int status = !s.reverse ? 0 : s.cameraSignal ? 1 : 2;
        return read(
            QStringLiteral("reverse status -> %1 (%2)").arg(status).arg(reverseMeaning(status)));
    }
    case Call::VideoHmiStatus:
        return simple(QStringLiteral("set"), -1, QStringLiteral("HMI status %1").arg(r.value),
                      QStringLiteral("> set HMI status %1").arg(r.value));
    case Call::CommonConnectionStates:
        return read(QStringLiteral("connection states -> bsw %1, front %2, rear %3, high front %4, "
                                   "high rear %5")
                        .arg(s.connection[v::kBsw1])
                        .arg(s.connection[v::kPdcFront])
                        .arg(s.connection[v::kPdcRear])
                        .arg(s.connection[v::kHighPdcFront])
                        .arg(s.connection[v::kHighPdcRear]));
    case Call::CommonBswSysInfo:
        return read(QStringLiteral("BSW system info -> %1").arg(s.bswSysInfo));
    case Call::CommonPdcState:
        return simple(QStringLiteral("set"), -1, QStringLiteral("PDC state %1").arg(r.value),
                      QStringLiteral("> set PDC state %1").arg(r.value));
    case Call::CommonAboxStatus:
        return simple(QStringLiteral("set"), -1,
                      QStringLiteral("A-box status, start mute %1").arg(r.value),
                      QStringLiteral("> set A-box status, start mute %1").arg(r.value));
    case Call::HostConnect:
        return simple(QStringLiteral("connect"), -1, QStringLiteral("message transfer"),
                      QStringLiteral("> connect to the message transfer"));
    // A function that the table does not know still leaves a line, with its bare name as both
    // meaning and text.
    case Call::Other:
        break;
    }
    return simple(QStringLiteral("call"), -1, f, QStringLiteral("> %1").arg(f));
}

namespace {
// Padded to six characters so that the text after the name lines up in the text trace; traceJson
// trims the padding off again.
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

QString traceText(const TraceEvent& e) {
    // Seconds and milliseconds are split with integer arithmetic: 12045 ms prints as 12.045 after
    // padding. The zero-padded remainder matters, since 45 ms would otherwise read as .45.
    return QString::asprintf("%6lld.%03lld ", static_cast<long long>(e.ms / 1000),
                             static_cast<long long>(e.ms % 1000)) +
           QLatin1String(serviceName(e.service)) + ' ' + e.text;
}

QString traceJson(const TraceEvent& e) {
    QJsonObject o;
    // Dividing by a floating-point number keeps the fraction, so 502 ms becomes 0.502 and not 0.
    o.insert(QStringLiteral("time"), e.ms / 1000.0);
    o.insert(QStringLiteral("service"), QString::fromLatin1(serviceName(e.service)).trimmed());
    o.insert(QStringLiteral("direction"),
             e.outbound ? QStringLiteral("out") : QStringLiteral("in"));
    o.insert(QStringLiteral("kind"), e.kind);
    // Null stands for no opcode, so a reader can tell it from an opcode of 0.
    o.insert(QStringLiteral("opcode"), e.opcode < 0 ? QJsonValue() : QJsonValue(e.opcode));
    o.insert(QStringLiteral("meaning"), e.meaning);
    if (e.hasBytes) {
        QJsonArray bytes;
        for (uint8_t b : e.bytes)
            bytes.append(int(b));
        o.insert(QStringLiteral("bytes"), bytes);
    } else {
        o.insert(QStringLiteral("bytes"), QJsonValue());
    }
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// The vehicle is kept as a plain pointer and not owned. It has to outlive the tracer, which asks
// it for its state whenever enabled tracing has records to describe.
Tracer::Tracer(const v::Vehicle* vehicle, std::function<qint64()> clock)
    : m_vehicle(vehicle), m_clock(std::move(clock)) {}

// Takes the event by value so that it can set the time on its own copy. That time is when the
// event is reported, not when the call was recorded.
void Tracer::emitEvent(TraceEvent e) {
    e.ms = m_clock();
    if (m_sink)
        m_sink(e);
}

// Callers run this before they look at m_enabled, because the record sink gets the records even
// when nothing is traced.
void Tracer::take(const std::vector<sim::Record>& records) {
    if (m_recordSink)
        for (const sim::Record& r : records)
            m_recordSink(r);
}

void Tracer::drain() {
    // Only the host's main thread calls the services, so nothing lands between
    // the copy and the clear.
    const std::vector<sim::Record> records = sim::records();
    if (records.empty())
        return;
    // Clearing before the sinks run means that a call recorded while they work stays in the list
    // for the next drain.
    sim::clearRecords();
    take(records);
    if (!m_enabled)
        return;
    // One snapshot serves the whole batch, so state-based reads show the vehicle as it is at the
    // drain. Drain before changing the vehicle if earlier reads should show the earlier values.
    const v::State s = m_vehicle->state();
    for (const sim::Record& r : records)
        emitEvent(describeRecord(r, s));
}

// Does the work of drain() for the moment a core RPC read is answered, so that the reply appears
// on that read's line. Calls still waiting in the list come out first, in their recorded order.
void Tracer::answered(uint16_t opcode, const std::vector<uint8_t>& reply, int result) {
    std::vector<sim::Record> records = sim::records();
    sim::clearRecords();
    take(records);
    if (!m_enabled)
        return;
    const v::State s = m_vehicle->state();
    for (size_t i = 0; i < records.size(); ++i) {
        const sim::Record& r = records[i];
        // The read being answered is the last call recorded.
        const bool answering =
            i + 1 == records.size() && r.function == "core_rpc_get_info" && r.opcode == opcode;
        // The result is passed along for each record but has an effect only where a reply is
        // given. If the last record is not the matching read, the reply is attached to nothing.
        emitEvent(describeRecord(r, s, answering ? &reply : nullptr, result));
    }
}

void Tracer::notifying(const v::Notification& n) {
    // Runs even when tracing is off, which keeps the record list from growing and puts earlier
    // calls ahead of the notification.
    drain();
    if (!m_enabled)
        return;
    // Stays false for the host service, which has no callback to ask for. Common settings are
    // checked by id, since their callbacks are registered one per id.
    bool listened = false;
    switch (n.service) {
    case sim::Service::CoreRpc:
        listened = sim::hasCoreRpcCallback();
        break;
    case sim::Service::Video:
        listened = sim::hasVideoCallback();
        break;
    case sim::Service::Common:
        listened = sim::hasCommonCallback(static_cast<int>(n.code));
        break;
    case sim::Service::Host:
        break;
    }
    TraceEvent e = describeNotification(n);
    // A detached service is checked first, so an event gets one remark at most: with the service
    // down and no callback, only the lost one is added.
    if (!sim::serviceUp(n.service)) {
        e.text += QStringLiteral(" (service detached, lost)");
        e.meaning += QStringLiteral(" (service detached, lost)");
    } else if (!listened) {
        e.text += QStringLiteral(" (no callback, dropped)");
        e.meaning += QStringLiteral(" (no callback, dropped)");
    }
    emitEvent(e);
}

// Pending calls are drained first, so they appear before the change. The event counts as inbound,
// which the JSON form shows as "in", and its text starts with an exclamation mark instead of an
// arrow.
void Tracer::serviceChanged(sim::Service service, bool up) {
    drain();
    if (!m_enabled)
        return;
    const QString what = up ? QStringLiteral("service back") : QStringLiteral("service detached");
    emitEvent(
        event(service, false, QStringLiteral("service"), -1, what, QStringLiteral("! ") + what));
}

} // namespace host
