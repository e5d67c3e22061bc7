// Stand-in of the platform logging library: captures every line for the
// simulator's control API and prints on stderr when asked.

#include "sim_internal.h"
#include "ziv_log.h"

#include <cstdarg>
#include <cstdio>

namespace {
std::string vformat(const char* format, va_list args) {
    char small[256];
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0)
        return std::string();
    if (static_cast<size_t>(n) < sizeof small)
        return std::string(small, static_cast<size_t>(n));
    std::string big(static_cast<size_t>(n) + 1, '\0');
    if (std::vsnprintf(&big[0], big.size(), format, args) != n)
        return std::string();
    big.resize(static_cast<size_t>(n));
    return big;
}
} // namespace

extern "C" {

SIM_EXPORT void ziv_debug_log(int module, int level, const char* format, ...) {
    // Filter before formatting: a trace nobody reads costs one check.
    if (!sim::detail::debugWanted(module, level))
        return;
    sim::LogLine line;
    line.module = module;
    line.level = level;
    va_list args;
    va_start(args, format);
    line.text = vformat(format, args);
    va_end(args);
    sim::detail::emitLine(line);
}

SIM_EXPORT void app_errorlog_output(const char* tag, const char* level, const char* format, ...) {
    sim::LogLine line;
    line.error = true;
    line.tag = tag != nullptr ? tag : "";
    line.severity = level != nullptr ? level : "";
    va_list args;
    va_start(args, format);
    line.text = vformat(format, args);
    va_end(args);
    sim::detail::emitLine(line);
}
}
