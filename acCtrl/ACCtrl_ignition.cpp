// Controller side of the ignition state: the retried poll and the clamp power
// notifications.

#include "ACCtrl.h"
#include "ACLog.h"

namespace {
const int kIgnitionRetryMs = 100;
const int kIgnitionMaxCountedReads = 49; // polling ends once the count has passed this
} // namespace

void CACCtrl::acGetIgntionState() {
    m_ignitionState = m_acLib->acGetIgnitinoState();
    if (m_ignitionReadCount > kIgnitionMaxCountedReads) {
        m_ignitionTimer->stop();
        return;
    }
    if (m_ignitionState == -1) {
        m_ignitionTimer->stop();
        m_ignitionTimer->start(kIgnitionRetryMs);
        ++m_ignitionReadCount;
    } else {
        emit ignitionStateChange(false);
        m_ignitionTimer->stop();
        ++m_ignitionReadCount;
    }
}

void CACCtrl::ignitionSlot() {
    acGetIgntionState();
}

void CACCtrl::ignitionStateChangeslot(int state, bool) {
    AC_DEBUG << "ignitionStateChangeslot";
    state = m_acLib->takeValue(CACLib::DeliverIgnition, state);
    m_ignitionState = state;
    ziv_debug_log(2000, 4, "[func %s]---[line %d]---state = %d\n", "ignitionStateChangeslot",
                  __LINE__, state);
    if (state == 0)
        emit notifyIgnStateForAbox();
    emit ignitionStateChange(true);
}

int CACCtrl::getIgnitionDate() {
    return m_ignitionState;
}
