// A race that the ThreadSanitizer suppressions must leave visible: a worker
// writes a buffer while the owning thread copies it through a Qt call. Run only
// in the thread-sanitized build, where the test passes when TSan reports it.

#include <QByteArray>

#include <atomic>
#include <cstdio>
#include <thread>

int main() {
    static char buffer[64];
    std::atomic<bool> written{false}; // relaxed: orders nothing, as in the bug
    std::thread worker([&] {
        for (char& c : buffer)
            c = 'x';
        written.store(true, std::memory_order_relaxed);
    });
    while (!written.load(std::memory_order_relaxed))
        std::this_thread::yield();
    const QByteArray copy(buffer, static_cast<int>(sizeof buffer));
    worker.join();
    std::printf("copied %d bytes\n", static_cast<int>(copy.size()));
    return 0;
}
