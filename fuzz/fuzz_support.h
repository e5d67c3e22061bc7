#ifndef FUZZ_SUPPORT_H
#define FUZZ_SUPPORT_H

// Shared pieces of the fuzz targets: the plug-in started once per process the
// way the host starts it, and the check that turns a broken invariant into a
// crash libFuzzer keeps.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

class CACCtrl;

// Aborts with the failed condition, so that libFuzzer saves the input.
#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond);          \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

namespace fuzzsupport {

// The controller of a plug-in started with CreateAppControl and every service
// attached. The first call creates the QCoreApplication when there is none,
// turns the debug stream on (its lines are dropped, but every trace is
// formatted, so that the trace loops read what they read in the car) and lets
// the simulator format every ziv_debug_log line without keeping it.
CACCtrl* plugin();

// Runs every event the last input left queued, and forgets the simulator's
// records and log lines so that memory stays flat over millions of inputs.
void settle();

// Little-endian reads that treat missing bytes as zero.
uint16_t u16(const uint8_t* data, size_t size, size_t at);
int32_t i32(const uint8_t* data, size_t size, size_t at);

// An exactly sized heap copy: AddressSanitizer reports any read past its end.
std::vector<uint8_t> exactCopy(const uint8_t* data, size_t size);

} // namespace fuzzsupport

#endif
