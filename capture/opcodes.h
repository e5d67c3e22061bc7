#ifndef ACCTRL_CAPTURE_OPCODES_H
#define ACCTRL_CAPTURE_OPCODES_H

// How many bytes each core RPC opcode carries across the service, the one table
// the capture copies by. The service passes no length with a notification, a
// command or a reply area: the interface fixes the size by the opcode, so an
// opcode missing here is recorded without its bytes (they cannot be read
// safely) and marked as such in the file.

#include <cstddef>
#include <cstdint>

namespace capture {

enum class Kind : uint8_t { Read, Command, Notify };

struct Opcode {
    uint16_t code;
    Kind kind;
    // Read: the reply area; command: the payload; notification: the bytes the
    // receiver reads or traces.
    uint8_t size;
    // Read: the request area, when it is not the reply area itself.
    uint8_t request;
};

constexpr Opcode kOpcodes[] = {
    {1883, Kind::Read, 25, 32},   // climate status, 32-byte parameter block
    {1840, Kind::Read, 5, 32},    // seat status, 32-byte parameter block
    {1952, Kind::Read, 1, 1},     // climate unit state
    {1924, Kind::Read, 18, 18},   // PDC status
    {1388, Kind::Read, 24, 24},   // vehicle coding
    {1954, Kind::Read, 1, 1},     // ignition
    {1816, Kind::Read, 5, 5},     // surround-view state
    {1882, Kind::Command, 25, 0}, // climate items
    {1839, Kind::Command, 4, 0},  // seat heat and ventilation
    {1966, Kind::Command, 1, 0},  // climate unit switch
    {1885, Kind::Command, 5, 0},  // surround-view touch
    {1579, Kind::Command, 32, 0}, // version report
    {1884, Kind::Notify, 0, 0},   // climate status changed: no payload read
    {1841, Kind::Notify, 0, 0},   // seat status changed: no payload read
    {1953, Kind::Notify, 1, 0},   // climate unit state
    {1900, Kind::Notify, 12, 0},  // front PDC frame: read up to byte 9, 12 traced
    {1901, Kind::Notify, 20, 0},  // rear PDC frame: 20 traced
    {2336, Kind::Notify, 1, 0},   // surround-view view
    {1576, Kind::Notify, 1, 0},   // line tool's version query
};

// The most bytes any entry carries: the size of a record's byte areas.
constexpr size_t kMaxBytes = 32;

// The table's entries indexed by kind and opcode, built at compile time, so
// that a notification finds its size with one load. Plain loops: the standard
// algorithms are constexpr only from C++20.
constexpr uint16_t lowestOpcode() {
    uint16_t low = UINT16_MAX;
    for (const Opcode& o : kOpcodes)
        // cppcheck-suppress useStlAlgorithm
        low = o.code < low ? o.code : low;
    return low;
}
constexpr uint16_t highestOpcode() {
    uint16_t high = 0;
    for (const Opcode& o : kOpcodes)
        // cppcheck-suppress useStlAlgorithm
        high = o.code > high ? o.code : high;
    return high;
}
constexpr uint16_t kLowestOpcode = lowestOpcode();
constexpr size_t kOpcodeSpan = highestOpcode() - kLowestOpcode + 1;

struct OpcodeIndex {
    uint8_t entry[3][kOpcodeSpan] = {}; // 1 + the entry's position; 0: none
};
constexpr OpcodeIndex makeIndex() {
    static_assert(sizeof kOpcodes / sizeof kOpcodes[0] < 255, "positions fit a byte");
    OpcodeIndex index;
    for (size_t i = 0; i < sizeof kOpcodes / sizeof kOpcodes[0]; ++i)
        index.entry[static_cast<int>(kOpcodes[i].kind)][kOpcodes[i].code - kLowestOpcode] =
            static_cast<uint8_t>(i + 1);
    return index;
}
constexpr OpcodeIndex kOpcodeIndex = makeIndex();

// The entry of code as kind, or nullptr when the interface gives none.
constexpr const Opcode* findOpcode(uint16_t code, Kind kind) {
    if (code < kLowestOpcode || code - kLowestOpcode >= static_cast<int>(kOpcodeSpan))
        return nullptr;
    const uint8_t at = kOpcodeIndex.entry[static_cast<int>(kind)][code - kLowestOpcode];
    return at != 0 ? &kOpcodes[at - 1] : nullptr;
}

static_assert(findOpcode(1900, Kind::Notify)->size == 12, "the index finds the table's entry");
static_assert(findOpcode(1900, Kind::Read) == nullptr, "and only as its kind");

} // namespace capture

#endif
