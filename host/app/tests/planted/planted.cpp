// A library planted under the plug-in's name where no host should look: it
// says so and ends the process as soon as anything loads it.

#include <cstdio>
#include <unistd.h>

namespace {
__attribute__((constructor)) void ranPlanted() {
    std::fputs("a planted library ran\n", stderr);
    std::fflush(stderr);
    _exit(99);
}
} // namespace
