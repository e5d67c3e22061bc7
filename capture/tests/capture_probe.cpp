// Stands in for the plug-in in the capture's tests: it calls the core RPC
// client as the plug-in does, in a process that preloads the capture library,
// and checks that every call and notification still reaches its end whatever
// the capture does. Exit 0: all went through; 2: something was lost or did not
// end by the probe's own deadline (said on stderr).
//
//   capture_probe flood N   N front PDC frames from a simulator worker thread
//   capture_probe reads N   N PDC status reads while the file may take
//                           only 4 KiB (RLIMIT_FSIZE), so that its writes fail

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <thread>

#include "core_rpc.h"
#include "sim_control.h"

namespace {

std::atomic<long> g_delivered{0};

void onNotify(unsigned char, unsigned char, unsigned short opcode, const unsigned char*, void*) {
    if (opcode == 1900)
        g_delivered.fetch_add(1, std::memory_order_relaxed);
}

int fail(const char* what) {
    std::fprintf(stderr, "capture_probe: %s\n", what);
    return 2;
}

int flood(core_rpc_info_t* rpc, long n) {
    if (core_rpc_reg_callback_signal(rpc, onNotify, nullptr) != 0)
        return fail("the callback was not registered");
    const std::vector<uint8_t> frame = {1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    sim::post(0, [n, frame] {
        for (long i = 0; i < n; ++i)
            sim::notifyCoreRpc(1900, frame, sim::Delivery::CallingThread);
    });
    // The worker delivers on its own; a callback that waited for the writer
    // (which sleeps an hour in this test) would never let it finish.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (g_delivered.load() < n) {
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "capture_probe: %ld of %ld notifications delivered in 30 s\n",
                         g_delivered.load(), n);
            return 2;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    sim::waitIdle();
    std::printf("delivered %ld\n", g_delivered.load());
    return 0;
}

int reads(core_rpc_info_t* rpc, long n) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return fail("cannot limit the file size");
    sim::setReply(1924, std::vector<uint8_t>(18, 0x5a), 0);
    for (long i = 0; i < n; ++i) {
        unsigned char buffer[18] = {};
        unsigned char length = 0;
        if (core_rpc_get_info(rpc, 0, 1924, buffer, &length, buffer) != 0 || length != 18 ||
            buffer[17] != 0x5a)
            return fail("a read did not come back as the service answered it");
        // Give the writer its turns while the HMI goes on.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::printf("read %ld\n", n);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3)
        return fail("usage: capture_probe flood|reads N");
    const long n = std::strtol(argv[2], nullptr, 10);
    core_rpc_info_t* rpc = nullptr;
    if (core_rpc_attach(&rpc) != 0 || rpc == nullptr)
        return fail("the core RPC client did not attach");
    const std::string mode = argv[1];
    if (mode == "flood")
        return flood(rpc, n);
    if (mode == "reads")
        return reads(rpc, n);
    return fail("usage: capture_probe flood|reads N");
}
