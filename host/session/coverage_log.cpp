/*
 * Gathers the opcodes, signals, connection reports, property uses and method calls of a run in one
 * recorder, and saves them as JSON at the end. Opcodes can come before start() has a controller to
 * build the recorder from, so they wait in m_early until start() replays them. With an empty path
 * nothing is recorded and finish() still succeeds.
 */
#include "session/coverage_log.h"

#include <QVariant>

#include "app_common.h"
#include "base/output.h"

namespace host {

bool CoverageLog::open(QString* error) {
    QString why;
    if (enabled() && !canCreateOutput(m_path, &why)) {
        *error = QStringLiteral("cannot write the coverage file %1: %2").arg(m_path, why);
        return false;
    }
    return true;
}

void CoverageLog::start(SignalTap* tap) {
    if (!enabled() || tap == nullptr)
        return;
    m_tap = tap;
    auto recorder = std::make_unique<coverage::Recorder>(*tap->source()->metaObject());
    tap->addListener(this);
    // Held from the replay to the hand-over, so an opcode from another thread lands either in
    // m_early before the replay or in the recorder after it.
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& early : m_early)
        recorder->opcode(early.first, early.second);
    m_early.clear();
    m_recorder = std::move(recorder);
    // QML's writes and calls; the host's own `set` and `call` count themselves.
    coverage::Recorder* r = m_recorder.get();
    m_calls.watch(tap->source(), [r](CallWatch::Kind kind, const QString& name) {
        if (kind == CallWatch::PropertyWritten)
            r->propertyWritten(name);
        else
            r->methodCalled(name);
    });
}

void CoverageLog::opcode(int opcode, bool sent) {
    if (!enabled())
        return;
    // The plug-in reads while it starts, before the recorder knows its controller.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_recorder == nullptr)
        m_early.emplace_back(opcode, sent);
    else
        m_recorder->opcode(opcode, sent);
}

void CoverageLog::signalArrived(int kind, void** args) {
    const SignalTap::Kind& k = m_tap->kinds()[static_cast<size_t>(kind)];
    if (!k.own)
        return;
    QVariantList values;
    // args[0] is the place of the return value, so argument p is at p + 1.
    for (int p = 0; p < k.types.size(); ++p)
        values << QVariant(k.types[p], args[p + 1]);
    m_recorder->signal(k.name, values, m_tap->source());
}

void CoverageLog::record(const sim::Record& r) {
    if (!enabled() || r.service != sim::Service::CoreRpc || r.opcode == 0)
        return;
    if (r.function == "core_rpc_send_command" || r.function == "core_rpc_get_info")
        opcode(static_cast<int>(r.opcode), true);
}

void CoverageLog::notifying(const sim::vehicle::Notification& n) {
    // What no callback takes never reaches the plug-in.
    if (!enabled() || !sim::serviceUp(n.service))
        return;
    if (n.service == sim::Service::CoreRpc) {
        if (!sim::hasCoreRpcCallback())
            return;
        // An opcode that arrives is counted as received; record() counts those that go out as
        // sent.
        opcode(static_cast<int>(n.code), false);
        return;
    }
    // Unlike opcodes, connection reports from before start() are not kept.
    if (m_recorder == nullptr || n.service != sim::Service::Common ||
        !sim::hasCommonCallback(static_cast<int>(n.code)))
        return;
    // The units the settings service reports by callback, as the controller's
    // get<Unit>ConnState queries name them.
    static const std::pair<unsigned, const char*> kUnits[] = {
        {APP_COMM_ID_PDC_FRONT_CONN, "PdcFront"},
        {APP_COMM_ID_PDC_REAR_CONN, "PdcRear"},
        {APP_COMM_ID_H_PDC_FRONT_CONN, "HighPdcFront"},
        {APP_COMM_ID_H_PDC_REAR_CONN, "HighPdcRear"}};
    for (const auto& unit : kUnits)
        if (n.code == unit.first)
            m_recorder->connection(QString::fromLatin1(unit.second), n.value);
}

void CoverageLog::screens(const QStringList& qmlTexts, const QString& contextName) {
    if (m_recorder == nullptr)
        return;
    // Reads don't pass through the call watch, so a property the QML texts refer to is counted as
    // read.
    for (const QString& property :
         coverage::referencedProperties(qmlTexts, contextName, *m_tap->source()->metaObject()))
        m_recorder->propertyRead(property);
}

bool CoverageLog::finish(QString* why) {
    if (!enabled())
        return true;
    // Without a recorder an empty coverage is saved, so the file is written even when no
    // controller came.
    const coverage::Coverage c =
        m_recorder != nullptr ? m_recorder->coverage() : coverage::Coverage();
    return saveWhole(m_path, c.toJson(), why);
}

} // namespace host
