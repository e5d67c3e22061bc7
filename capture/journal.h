#ifndef ACCTRL_CAPTURE_JOURNAL_H
#define ACCTRL_CAPTURE_JOURNAL_H

// The capture file's lines: one record each, text, complete or not there at all
// (the writer hands whole lines to write(2)). The file starts with
//   # acctrl-capture 1
// and then one line per record, microseconds since the capture started first:
//   T attach core|video|common RESULT HANDLE          HANDLE 1: set, 0: null
//   T register core|video RESULT | register common ID RESULT
//   T notify core OPCODE SOURCE FLAGS BYTES
//   T notify video KIND STATUS | notify common ID STATE
//   T read core OPCODE CHANNEL RESULT LENGTH req BYTES reply BYTES
//   T read reverse RESULT STATUS | read conn RESULT B F R HF HR | read bsw-sys RESULT V
//   T command OPCODE CHANNEL RESULT BYTES
//   T hmi-status STATUS RESULT | pdc-state STATE RESULT
//   T abox-init RESULT W0..W9 | abox RESULT W0..W9
//   T dropped N                                       records lost before this line
//   # stopped: WHY
// BYTES are two hex digits each, "-" for none, "?" where the interface gives
// no size for the opcode (nothing was read there).

#include <cstddef>
#include <cstdint>

#include "ring.h"

namespace capture {

constexpr const char* kJournalHeader = "# acctrl-capture 1\n";

// Writes the record's line, newline included, into out; returns its length, or
// 0 when cap is too small. startNs: the capture's time 0.
size_t formatRecord(const Record& r, uint64_t startNs, char* out, size_t cap);
size_t formatDropped(uint64_t atNs, uint64_t startNs, uint64_t n, char* out, size_t cap);

// The longest line formatRecord writes.
constexpr size_t kMaxLine = 512;

} // namespace capture

#endif
