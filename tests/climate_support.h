#ifndef CLIMATE_SUPPORT_H
#define CLIMATE_SUPPORT_H

// Helpers of the climate tests: the parentless timers of the controller and the
// bridge, climate frames, and views of records, log lines and signals limited
// to the climate, so that traffic of other screens never disturbs a check.

#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <mutex>
#include <set>
#include <vector>

#include "plugin_fixture.h"
#include "signal_recorder.h"
#include "sim_control.h"

QT_BEGIN_NAMESPACE
// Qt's object hooks, the table debugging tools use to follow QObject creation.
extern Q_CORE_EXPORT quintptr qtHookData[];
QT_END_NAMESPACE

namespace climatetest {

// --- timers without a parent object --------------------------------------------
// No object tree reaches them, so the probe remembers every QObject created
// while it is armed (and forgets those destroyed meanwhile).
namespace probe {
enum { HookDataSize = 1, AddQObject = 3, RemoveQObject = 4 };

struct State {
    std::mutex mutex;
    std::set<QObject*> objects;
};
inline State& state() {
    static State s;
    return s;
}
inline void added(QObject* o) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().objects.insert(o);
}
inline void removed(QObject* o) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().objects.erase(o);
}
inline bool arm() {
    if (qtHookData[HookDataSize] <= RemoveQObject || qtHookData[AddQObject] != 0 ||
        qtHookData[RemoveQObject] != 0)
        return false;
    qtHookData[AddQObject] = reinterpret_cast<quintptr>(&added);
    qtHookData[RemoveQObject] = reinterpret_cast<quintptr>(&removed);
    return true;
}
// Parentless timers created while armed that are still alive.
inline QList<QTimer*> disarm() {
    qtHookData[AddQObject] = 0;
    qtHookData[RemoveQObject] = 0;
    QList<QTimer*> timers;
    std::lock_guard<std::mutex> lock(state().mutex);
    for (QObject* o : state().objects) {
        QTimer* t = qobject_cast<QTimer*>(o);
        if (t != nullptr && t->parent() == nullptr)
            timers << t;
    }
    state().objects.clear();
    return timers;
}
} // namespace probe

struct PluginTimers {
    QTimer* readBack = nullptr;      // bridge, 500 ms
    QTimer* adjustment = nullptr;    // 60 s
    QTimer* driverTemp = nullptr;    // 3 s
    QTimer* passengerTemp = nullptr; // 3 s
    bool complete() const { return readBack && adjustment && driverTemp && passengerTemp; }
};

// Starts the plug-in (the first start of the process creates the controller)
// and finds its parentless timers; the two 3 s timers are told apart by
// starting one through the controller.
inline CACCtrl* startPlugin(QQmlEngine& engine, PluginTimers& timers) {
    const bool armed = probe::arm();
    CACCtrl* ctrl = fixture::startPlugin(engine);
    const QList<QTimer*> found = probe::disarm();
    if (!armed || ctrl == nullptr)
        return ctrl;
    QList<QTimer*> threeSeconds;
    for (QTimer* t : found) {
        if (t->interval() == 500)
            timers.readBack = t;
        else if (t->interval() == 60000)
            timers.adjustment = t;
        else if (t->interval() == 3000)
            threeSeconds << t;
    }
    ctrl->acDriverTempTimerstart();
    for (QTimer* t : threeSeconds)
        (t->isActive() ? timers.driverTemp : timers.passengerTemp) = t;
    ctrl->acDriverTempTimerstop();
    return ctrl;
}

// --- the common fixture ------------------------------------------------------------
// The plug-in as every climate test binary drives it: started once per process,
// attached anew to a reset vehicle before each test.
class ClimateTest : public QObject {
protected:
    ~ClimateTest() override { delete m_rec; }

    // initTestCase(): the callers check m_ctrl and m_timers.
    void startUp() {
        m_engine = new QQmlEngine(this);
        m_ctrl = startPlugin(*m_engine, m_timers);
        if (m_ctrl != nullptr)
            m_rec = new SignalRecorder(m_ctrl);
    }

    // init(): a reset vehicle, attached again, with nothing recorded yet.
    // endReadBack stops a read-back left running by the previous test.
    void reattach(bool endReadBack = false) {
        sim::reset();
        m_ctrl->registerCallBack();
        if (endReadBack)
            m_ctrl->acAdjustMentTimerstop();
        fixture::settle();
        forgetTraffic();
    }

    // Forgets the calls, log lines and signals seen so far.
    void forgetTraffic() {
        sim::clearRecords();
        sim::clearLog();
        m_rec->clear();
    }

    // The vehicle answers one climate status read with reply.
    void deliverStatus(const std::vector<uint8_t>& reply) {
        sim::setReply(sim::codes::kClimateStatus, reply);
        m_ctrl->getACInfo();
        sim::clearReply(sim::codes::kClimateStatus);
    }

    QQmlEngine* m_engine = nullptr;
    CACCtrl* m_ctrl = nullptr;
    SignalRecorder* m_rec = nullptr;
    PluginTimers m_timers;
};

// --- frames ---------------------------------------------------------------------
// Climate command frame with every item at its fill value.
inline std::vector<uint8_t> fillFrame() {
    return {1, 1, 15, 1, 15, 1, 1, 1, 1, 255, 255, 1, 1, 1, 1, 15, 15, 1, 0, 0, 0, 0, 0, 0, 0};
}

// A valid climate status reply, bytes 0 to 17 in reply order (byte 3 dual-zone,
// byte 17 SYNC), padded to the reply size.
inline std::vector<uint8_t> statusReply(std::vector<uint8_t> fields) {
    fields.resize(25, 0);
    return fields;
}
inline std::vector<uint8_t> baselineStatus() {
    return statusReply({1, 1, 5, 1, 5, 1, 1, 1, 1, 40, 41, 1, 0, 1, 1, 6, 2, 1});
}

// --- records, lines and signals of the climate -----------------------------------
inline std::vector<sim::Record> calls(const std::string& function, unsigned opcode) {
    std::vector<sim::Record> out;
    for (const sim::Record& r : sim::records(function))
        if (r.opcode == opcode)
            out.push_back(r);
    return out;
}
inline std::vector<sim::Record> commands(unsigned opcode) {
    return calls("core_rpc_send_command", opcode);
}
inline std::vector<sim::Record> reads(unsigned opcode) {
    return calls("core_rpc_get_info", opcode);
}

inline QStringList linesStartingWith(const QStringList& lines, const QStringList& prefixes) {
    QStringList out;
    for (const QString& l : lines)
        for (const QString& p : prefixes)
            if (l.startsWith(p)) {
                out << l;
                break;
            }
    return out;
}

// Error lines of the climate operations only.
inline QStringList climateErrors() {
    return linesStartingWith(fixture::errorLines(),
                             {"CACLib::setACInfo()", "CACLib::setACSeatInfo()",
                              "CACLib::getACInfo()", "CACLib::getACSeatInfo()",
                              "CACLib::acGetCCUState()", "CACLib::setCCUControlSwitch()"});
}

// The error line was written with the tags "HMI" and "LOG_ERR".
inline bool errorTagged(const QString& text) {
    bool found = false;
    for (const sim::LogLine& l : sim::logLines()) {
        if (!l.error || QString::fromStdString(l.text) != text)
            continue;
        if (l.tag != "HMI" || l.severity != "LOG_ERR")
            return false;
        found = true;
    }
    return found;
}

// Module 2000 traces written by the named functions.
inline QStringList traces(const QStringList& functions, int level = 0) {
    return linesStartingWith(fixture::debugLines(2000, level), functions);
}

inline bool isClimateSignal(const QString& name) {
    static const QSet<QString> names = {"hmiStatusChanged",
                                        "acInfoStatusChanged",
                                        "acSeatInfoStatusChanged",
                                        "driverTempStatusChange",
                                        "passengerTempStatusChange",
                                        "blowerStatusChange",
                                        "showAdjustment",
                                        "hideAdjustment",
                                        "showDriverTemp",
                                        "hideDriverTemp",
                                        "showPassengerTemp",
                                        "hidePassengerTemp",
                                        "showDriverSeat",
                                        "hideDriverSeat",
                                        "showPassengerSeat",
                                        "hidePassengerSeat"};
    return names.contains(name);
}
inline QStringList climateSignals(const SignalRecorder& rec) {
    QStringList out;
    for (const QString& n : rec.names())
        if (isClimateSignal(n))
            out << n;
    return out;
}

inline QString bytesText(const std::vector<uint8_t>& b) {
    QStringList parts;
    for (uint8_t v : b)
        parts << QString::number(v);
    return parts.join(',');
}

} // namespace climatetest

#endif
