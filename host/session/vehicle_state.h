#ifndef HOST_VEHICLE_STATE_H
#define HOST_VEHICLE_STATE_H

#include <QVariantMap>

#include "vehicle.h"

namespace host {

// The vehicle's state as the panel, the state dump and Quick Tests read it.
QVariantMap vehicleStateMap(const sim::vehicle::State& s);

} // namespace host

#endif
