#ifndef ACDELIVERY_H
#define ACDELIVERY_H

// What the bridge's service-thread notifications leave for the owning thread:
// per kind, the states still to deliver. Private to the plug-in.

#include "ACLib.h"
#include "logic/delivery_queue.h"

struct CACLib::Deliveries {
    delivery::Queue<pdc_f_t> pdcFront;
    delivery::Queue<pdc_r_t> pdcRear;
    // Every other kind carries one int (a status, a view, a state); the climate
    // and seat kinds carry nothing and hold 0.
    delivery::Queue<int> values[kDeliveryKinds];
    // DeliverClimate or DeliverCcu per delivery to the shared read slot, in order.
    delivery::Queue<int, 2 * delivery::kBound> climateOrder;
};

// Counts an emission on the owning thread for its kind while it runs.
class DirectEmission {
public:
    explicit DirectEmission(int& depth) : m_depth(depth) { ++m_depth; }
    ~DirectEmission() { --m_depth; }
    DirectEmission(const DirectEmission&) = delete;
    DirectEmission& operator=(const DirectEmission&) = delete;

private:
    int& m_depth;
};

template <typename Emit> void CACLib::deliverValue(DeliveryKind kind, int value, Emit emitSignal) {
    if (onOwnerThread()) {
        DirectEmission direct(m_directEmissions[kind]);
        emitSignal(value);
        return;
    }
    bool queued = false;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        queued = m_deliveries->values[kind].push(value);
    }
    if (queued)
        emitSignal(value);
}

#endif
