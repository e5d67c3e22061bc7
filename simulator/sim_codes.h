#ifndef SIM_CODES_H
#define SIM_CODES_H

// The core RPC message codes of the vehicle's control units: one table for the
// stand-in service, the simulated vehicle, the host's trace and the tests. The
// plug-in keeps its own copies as the interface gives them, so that a wrong code
// it sends meets a simulator that does not know it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace sim {
namespace codes {

constexpr uint16_t kCoding = 1388;
constexpr uint16_t kVersionQuery = 1576;
constexpr uint16_t kVersionReport = 1579;
constexpr uint16_t kAvmState = 1816;
constexpr uint16_t kSeatCommand = 1839;
constexpr uint16_t kSeatStatus = 1840;
constexpr uint16_t kSeatChanged = 1841;
constexpr uint16_t kClimateCommand = 1882;
constexpr uint16_t kClimateStatus = 1883;
constexpr uint16_t kClimateChanged = 1884;
constexpr uint16_t kAvmTouch = 1885;
constexpr uint16_t kPdcFrontFrame = 1900;
constexpr uint16_t kPdcRearFrame = 1901;
constexpr uint16_t kPdcStatus = 1924;
constexpr uint16_t kUnitState = 1952;
constexpr uint16_t kUnitChanged = 1953;
constexpr uint16_t kIgnition = 1954;
constexpr uint16_t kUnitSwitch = 1966;
constexpr uint16_t kAvmViewChanged = 2336;

// How a code crosses the service: a read the plug-in makes (size: its reply
// area), a command it sends (size: the payload), or a notification to it.
enum class Kind { Read, Command, Notify };

struct Info {
    uint16_t code;
    Kind kind;
    size_t size;         // 0 for a notification
    const char* meaning; // as the trace names it
};

constexpr Info kTable[] = {
    {kClimateStatus, Kind::Read, 25, "climate status"},
    {kClimateCommand, Kind::Command, 25, "set climate items"},
    {kClimateChanged, Kind::Notify, 0, "climate status changed"},
    {kSeatStatus, Kind::Read, 5, "seat heat/vent status"},
    {kSeatCommand, Kind::Command, 4, "set seat heat/vent"},
    {kSeatChanged, Kind::Notify, 0, "seat status changed"},
    {kAvmTouch, Kind::Command, 5, "surround-view touch"},
    {kPdcFrontFrame, Kind::Notify, 0, "front PDC frame"},
    {kPdcRearFrame, Kind::Notify, 0, "rear PDC frame"},
    {kPdcStatus, Kind::Read, 18, "PDC status"},
    {kUnitChanged, Kind::Notify, 0, "climate unit state changed"},
    {kUnitState, Kind::Read, 1, "climate unit state"},
    {kIgnition, Kind::Read, 1, "ignition state"},
    {kAvmState, Kind::Read, 5, "surround-view state"},
    {kAvmViewChanged, Kind::Notify, 0, "surround-view view changed"},
    {kUnitSwitch, Kind::Command, 1, "switch climate unit"},
    {kVersionReport, Kind::Command, 32, "version report"},
    {kCoding, Kind::Read, 24, "vehicle coding"},
    {kVersionQuery, Kind::Notify, 0, "line tool version query"},
};

// The entry of a code, or nullptr for one the platform does not know.
inline const Info* find(uint16_t c) {
    const Info* end = std::end(kTable);
    const Info* it =
        std::find_if(std::begin(kTable), end, [c](const Info& i) { return i.code == c; });
    return it != end ? it : nullptr;
}

// The size of a code used as kind, 0 when the code is not of that kind.
inline size_t sizeAs(uint16_t c, Kind kind) {
    const Info* i = find(c);
    return i != nullptr && i->kind == kind ? i->size : 0;
}

} // namespace codes
} // namespace sim

#endif
