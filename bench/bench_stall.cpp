// A stalled owning thread, one kind of notification at a time: the owning
// thread runs no event for 1 s while a simulator worker sends N notifications
// of the kind (AC_STALL_EVENTS, default 1000000); then it runs again. Per kind:
// the notifications sent, the deliveries that reach the controller after the
// stall, what the backlog added to resident memory, and the wall time the
// owning thread takes to catch up. Prints one markdown table row per kind,
// each measured in a fresh process, so that no kind reuses the memory that
// another one's backlog left to the allocator.
//
//   bench_stall                every kind
//   bench_stall --one KIND     the first kind whose name contains KIND

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlEngine>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>

#include "scenario.h"

namespace {

long residentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct Kind {
    const char* name;
    const char* mark; // controller signal that ends each delivery, as SIGNAL() takes it
    std::function<void(int)> send;
};

const std::vector<uint8_t> kFrontOn = {1, 1, 2, 0, 3, 4}, kFrontOff = {0, 0, 0, 0, 0, 0};
const std::vector<uint8_t> kRearOn = {1, 1, 1, 1, 1}, kRearOff = {0, 0, 0, 0, 0};

const std::vector<Kind>& kinds() {
    static const std::vector<Kind> all = {
        {"front PDC (1900)", SIGNAL(pdcchange(int, int)),
         [](int i) {
             sim::notifyCoreRpc(sim::codes::kPdcFrontFrame, i % 2 ? kFrontOn : kFrontOff);
         }},
        {"rear PDC (1901)", SIGNAL(pdcchange(int, int)),
         [](int i) { sim::notifyCoreRpc(sim::codes::kPdcRearFrame, i % 2 ? kRearOn : kRearOff); }},
        {"climate (1884)", SIGNAL(acInfoStatusChanged()),
         [](int) { sim::notifyCoreRpc(sim::codes::kClimateChanged, {}); }},
        {"climate unit (1953)", SIGNAL(acInfoStatusChanged()),
         [](int i) { sim::notifyCoreRpc(sim::codes::kUnitChanged, {uint8_t(i % 2)}); }},
        {"seat (1841)", SIGNAL(acSeatInfoStatusChanged()),
         [](int) { sim::notifyCoreRpc(sim::codes::kSeatChanged, {}); }},
        {"PDC front connection (52)", SIGNAL(pdcFrontConnEvent(int)),
         [](int i) { sim::notifyCommon(APP_COMM_ID_PDC_FRONT_CONN, i % 2); }},
        {"PDC rear connection (53)", SIGNAL(pdcRearConnEvent(int)),
         [](int i) { sim::notifyCommon(APP_COMM_ID_PDC_REAR_CONN, i % 2); }},
        {"high PDC front connection (54)", SIGNAL(highPdcFrontConnEvent(int)),
         [](int i) { sim::notifyCommon(APP_COMM_ID_H_PDC_FRONT_CONN, i % 2); }},
        {"high PDC rear connection (55)", SIGNAL(highPdcRearConnEvent(int)),
         [](int i) { sim::notifyCommon(APP_COMM_ID_H_PDC_REAR_CONN, i % 2); }},
        {"BSW 1", SIGNAL(bsw1statusChangedEvent(int)),
         [](int i) {
             setting_commom_bsw_1_callback(static_cast<app_com_bsw_1_sts_t>(i % 2), nullptr);
         }},
        {"BSW system", SIGNAL(bswSysInfoChangeEvent(int)),
         [](int i) {
             setting_commom_bsw_sys_callback(static_cast<app_com_bsw_sys_sts_t>(i % 2), nullptr);
         }},
        {"reverse camera (video)", SIGNAL(cvbsStatusChanged()),
         [](int i) { sim::notifyVideo(2, uint8_t(i % 3)); }},
        {"surround view (2336)", SIGNAL(avmViewsChanged(int)),
         [](int i) { sim::notifyCoreRpc(sim::codes::kAvmViewChanged, {uint8_t(i)}); }},
        {"clamp power (45)", SIGNAL(ignitionStateChange(bool)),
         [](int i) { sim::notifyCommon(APP_COMM_ID_CLAMP_POWER, i % 4); }},
        {"line tool (1576)", SIGNAL(lineToolVer(int)),
         [](int i) { sim::notifyCoreRpc(sim::codes::kVersionQuery, {uint8_t(i % 2 ? 5 : 9)}); }},
    };
    return all;
}

// Counts the deliveries of one kind on the owning thread.
class Counter : public QObject {
    Q_OBJECT
public:
    uint64_t count = 0;
public slots:
    void hit() { ++count; }
};

void drain() {
    sim::waitIdle();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || std::strcmp(argv[1], "--one") != 0) {
        std::printf("| kind | sent in the 1 s stall | deliveries after it | resident memory added "
                    "| catch-up, wall |\n|---|---|---|---|---|\n");
        std::fflush(stdout);
        for (const Kind& k : kinds()) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedOutputChannel);
            child.start(QString::fromLocal8Bit(argv[0]), {"--one", k.name});
            if (!child.waitForFinished(-1) || child.exitCode() != 0) {
                std::fprintf(stderr, "bench_stall: %s failed\n", k.name);
                return 1;
            }
        }
        return 0;
    }
    qunsetenv("QT_LOGGING_RULES");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QQmlEngine engine;
    bench::scriptVehicle();
    // The climate and seat reads that the notifications ask for.
    sim::setReply(sim::codes::kClimateStatus, std::vector<uint8_t>(25, 0));
    sim::setReply(sim::codes::kSeatStatus, std::vector<uint8_t>(5, 0));
    bench::setTraces(false);
    CACCtrl* ctrl = bench::startPlugin(engine);
    bool ok = false;
    int n = qEnvironmentVariableIntValue("AC_STALL_EVENTS", &ok);
    if (!ok || n <= 0)
        n = 1000000;

    const Kind* found = nullptr;
    for (const Kind& k : kinds())
        if (found == nullptr && std::strstr(k.name, argv[2]) != nullptr)
            found = &k;
    if (found == nullptr) {
        std::fprintf(stderr, "bench_stall: no kind %s\n", argv[2]);
        return 1;
    }
    const Kind& k = *found;
    // First use of the worker and of the kind's room, outside the figures.
    sim::post(0, [&k] {
        for (int i = 0; i < 2000; ++i)
            k.send(i);
    });
    drain();

    Counter counter;
    QObject::connect(ctrl, k.mark, &counter, SLOT(hit()));
    const long before = residentKiB();
    QElapsedTimer stall;
    stall.start();
    sim::post(0, [&k, n] {
        for (int i = 0; i < n; ++i)
            k.send(i);
    });
    sim::waitIdle(); // the owning thread runs no event meanwhile
    if (stall.elapsed() < 1000)
        std::this_thread::sleep_for(std::chrono::milliseconds(1000 - stall.elapsed()));
    const long grown = residentKiB() - before;
    QElapsedTimer catchUp;
    catchUp.start();
    drain();
    const double catchUpMs = static_cast<double>(catchUp.nsecsElapsed()) / 1e6;
    std::printf("| %s | %d | %llu | %+ld KiB | %.1f ms |\n", k.name, n,
                static_cast<unsigned long long>(counter.count), grown, catchUpMs);
    return 0;
}

#include "bench_stall.moc"
