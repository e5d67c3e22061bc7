#include "session/vehicle_model.h"

#include <cstdio>
#include <memory>

#include "outputs/error_line.h"
#include "session/session.h"

namespace host {

namespace v = sim::vehicle;

namespace {
// Bytes are levels and states: numbers, not characters.
template <size_t N> QVariantList toList(const std::array<uint8_t, N>& a) {
    QVariantList l;
    for (uint8_t b : a)
        l << int(b);
    return l;
}
template <class T, size_t N> QVariantList toList(const std::array<T, N>& a) {
    QVariantList l;
    for (const T& x : a)
        l << QVariant::fromValue(x);
    return l;
}

} // namespace

VehicleModel::VehicleModel(Session* session) : m_session(session) {}

QVariantMap VehicleModel::state() const {
    const v::State s = m_session->vehicle().state();
    QVariantMap m;
    m["climate"] = toList(s.climate);
    m["climateUnitOn"] = s.climateUnitOn;
    m["seat"] = toList(s.seat);
    m["pdcFront"] = s.pdcSystem[v::kFront];
    m["pdcRear"] = s.pdcSystem[v::kRear];
    m["sensorDistance"] = toList(s.sensorDistance);
    m["sensorLevel"] = toList(s.sensorLevel);
    m["sensorFault"] = toList(s.sensorFault);
    m["pdcCoding"] = s.pdcCoding;
    m["reverse"] = s.reverse;
    m["cameraSignal"] = s.cameraSignal;
    m["clampPower"] = s.clampPower;
    m["connection"] = toList(s.connection);
    m["bswSysInfo"] = s.bswSysInfo;
    m["avmView"] = s.avmView;
    m["aboxStartMute"] = s.aboxStartMute;
    m["hmiStatus"] = s.hmiStatus;
    m["pdcStateRequest"] = s.pdcStateRequest;
    m["lineToolKind"] = s.lineToolKind;
    m["versionReport"] = hexBytes(s.versionReport);
    m["climateCommands"] = s.climateCommands;
    m["seatCommands"] = s.seatCommands;
    m["touches"] = s.touches;
    return m;
}

QVariantMap VehicleModel::avmLayout() const {
    QVariantMap m;
    m["width"] = v::kAvmWidth;
    m["height"] = v::kAvmHeight;
    m["split"] = v::kAvmPaneSplit;
    m["carLeft"] = v::kAvmCarLeft;
    m["carRight"] = v::kAvmCarRight;
    m["carTop"] = v::kAvmCarTop;
    m["carBottom"] = v::kAvmCarBottom;
    m["press"] = v::kTouchPress;
    m["release"] = v::kTouchRelease;
    m["move"] = v::kTouchMove;
    return m;
}

QString VehicleModel::command(const QString& line) {
    Command c;
    QString error;
    if (!parseCommand(splitWords(line), &c, &error)) {
        errorLine(QStringLiteral("panel: %1").arg(error));
        return error;
    }
    auto result = std::make_shared<QString>();
    m_session->submit(c, m_session->console(), [result](bool ok, const QString& message) {
        if (!ok) {
            errorLine(QStringLiteral("panel: %1").arg(message));
            *result = message;
        }
    });
    return *result;
}

void VehicleModel::scheduleChanged() {
    // Coalesced, and never inside the plug-in call that changed the vehicle.
    if (m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_pending = false;
            emit stateChanged();
        },
        Qt::QueuedConnection);
}

} // namespace host
