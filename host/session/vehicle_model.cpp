/*
 * Lets QML read the simulated vehicle and act on it. Each read of the state builds a new map,
 * while the layout hands over fixed geometry and touch codes. A command line is parsed here and
 * submitted to the session, whose callback reports a failure. Changes come back as one queued
 * stateChanged, on which QML reads the state again.
 */
#include "session/vehicle_model.h"

#include <cstdio>
#include <memory>

#include "base/error_line.h"
#include "session/session.h"
#include "session/vehicle_state.h"

namespace host {

namespace v = sim::vehicle;

VehicleModel::VehicleModel(Session* session) : m_session(session) {}

QVariantMap VehicleModel::state() const {
    return vehicleStateMap(m_session->vehicle().state());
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
    // Shared with the callback, so it can still be written if the callback runs after this method
    // has returned. The caller sees just what was reported before the return.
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
            // Cleared before the signal, so a change made by a slot queues another round.
            m_pending = false;
            emit stateChanged();
        },
        Qt::QueuedConnection);
}

} // namespace host
