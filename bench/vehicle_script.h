#ifndef BENCH_VEHICLE_SCRIPT_H
#define BENCH_VEHICLE_SCRIPT_H

// The simulated vehicle every benchmark starts the plug-in against; kept apart
// from the plug-in so that the start-up benchmark can load the plug-in by path.

namespace bench {

// Resets the simulator and answers every start-up read at once: coding variant
// 1 (no LIN, the variant with the most traces), a PDC status with the front
// side active, the surround-view values and the ignition.
void scriptVehicle();

} // namespace bench

#endif
