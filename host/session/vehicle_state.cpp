/*
 * Flattens the vehicle's state into a variant map for its readers. Single values go in under their
 * own keys and arrays become lists; then list elements are entered a second time under dotted
 * names taken from the command handlers. The names copy from lists already in the map, so a list
 * has to be inserted before its names.
 */
#include "session/vehicle_state.h"

#include "commands/handlers.h"
#include "outputs/trace.h"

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
// For arrays of bytes the overload above is the more specialised one and wins; other element types
// come here.
template <class T, size_t N> QVariantList toList(const std::array<T, N>& a) {
    QVariantList l;
    for (const T& x : a)
        l << QVariant::fromValue(x);
    return l;
}
// Each element of list also by name, as the vehicle commands name it
// ("climate.blower" beside climate's element 2).
void addNamed(QVariantMap* m, const QString& list, const QStringList& names) {
    // A list not yet in the map reads as empty and adds nothing. The loop ends with the shorter of
    // names and values, so a surplus on either side stays without an entry.
    const QVariantList values = m->value(list).toList();
    for (int i = 0; i < names.size() && i < values.size(); ++i)
        m->insert(list + '.' + names[i], values[i]);
}

} // namespace

QVariantMap vehicleStateMap(const v::State& s) {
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
    namespace h = handlers;
    addNamed(&m, QStringLiteral("climate"), h::climateItems());
    addNamed(&m, QStringLiteral("seat"), h::seatItems());
    // The three sensor lists share one order of names: "rlm" is element 5 in each.
    for (const char* list : {"sensorDistance", "sensorLevel", "sensorFault"})
        addNamed(&m, QString::fromLatin1(list), h::sensors());
    addNamed(&m, QStringLiteral("connection"), h::connections());
    return m;
}

} // namespace host
