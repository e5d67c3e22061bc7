// Hand-over of service-thread notifications to the owning thread.
//
// A notification on the owning thread is handled at once. From any other
// thread its state goes into its kind's queue and the bridge signal is emitted
// there, so that Qt delivers it to the receivers on the owning thread later;
// the receiving slot takes the oldest state of its kind first thing, before it
// reads anything, so a notification that arrives while it runs always finds
// room and gets a delivery of its own. So every notification is delivered in
// order with its own state while the owning thread keeps up. A kind whose
// queue is full (the owning thread is stalled) is not emitted again: the
// notification only replaces the newest waiting state, the backlog stays
// bounded, and the last delivery after the stall carries the last state.

#include "ACDelivery.h"
#include "ACLog.h"

bool CACLib::onOwnerThread() const {
    return QThread::currentThreadId() == m_ownerThread;
}

int CACLib::takeValue(DeliveryKind kind, int value) {
    if (!onOwnerThread() || m_directEmissions[kind] > 0)
        return value;
    std::lock_guard<std::mutex> lock(m_stateMutex);
    int queued = 0;
    return m_deliveries->values[kind].pop(queued) ? queued : value;
}

pdc_f_t CACLib::takePdcFront() {
    if (!onOwnerThread() || m_directEmissions[DeliverPdcFront] > 0)
        return getPdcFrontInfoChanged();
    std::lock_guard<std::mutex> lock(m_stateMutex);
    pdc_f_t front;
    return m_deliveries->pdcFront.pop(front) ? front : m_pdcFrontInfo;
}

pdc_r_t CACLib::takePdcRear() {
    if (!onOwnerThread() || m_directEmissions[DeliverPdcRear] > 0)
        return getPdcRearInfoChanged();
    std::lock_guard<std::mutex> lock(m_stateMutex);
    pdc_r_t rear;
    return m_deliveries->pdcRear.pop(rear) ? rear : m_pdcRearInfo;
}

// The read that follows reports the unit state its notification stored, not a
// newer one still waiting.
void CACLib::takeClimate() {
    if (!onOwnerThread() || m_directEmissions[DeliverClimate] > 0 ||
        m_directEmissions[DeliverCcu] > 0)
        return;
    std::lock_guard<std::mutex> lock(m_stateMutex);
    int kind = 0;
    if (!m_deliveries->climateOrder.pop(kind))
        return;
    int state = 0;
    if (m_deliveries->values[kind].pop(state) && kind == DeliverCcu)
        m_ccuState = static_cast<unsigned char>(state);
}
