// Driver for callgrind: what CreateAppControl costs until the process is idle
// again, against its floor, each in a fresh process (the controller is made
// once per process).
//
//   bench_create create|floor
//
// create: CreateAppControl against the simulated vehicle that answers every
// start-up read at once, then the event loop until nothing is pending.
// floor: what Qt takes for the same objects with nothing of the plug-in's work:
// a controller and a bridge QObject, their five timers with the same intervals
// (the ignition retry started), the 22 connections made pointer-to-member
// between plain signals and slots, the context property set, then the same
// event loop.
// Counters are zeroed just before and dumped just after; the QML engine exists
// already, as it does in a host.

#include <valgrind/callgrind.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTimer>

#include <cstdio>
#include <cstring>

#include "scenario.h"

namespace {

// Plain objects with as many signals and slots as the connections need.
class FloorBridge : public QObject {
    Q_OBJECT
signals:
    void s0();
    void s1(int);
public slots:
    void b0() {}
};

class FloorController : public QObject {
    Q_OBJECT
public slots:
    void r0() {}
    void r1(int) {}
};

int g_called = 0;
void hostCallback(void*, int) {
    ++g_called;
}

void untilIdle() {
    // Posted events and zero timers first, then whatever they posted.
    for (int i = 0; i < 3; ++i) {
        QEventLoop loop;
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

void floorCreate(QQmlEngine& engine) {
    auto* bridge = new FloorBridge;
    auto* bridgeTimer = new QTimer;
    bridgeTimer->setInterval(500);
    QObject::connect(bridgeTimer, &QTimer::timeout, bridge, &FloorBridge::b0);
    QObject::connect(bridge, &FloorBridge::s0, bridge, &FloorBridge::b0);
    QObject::connect(bridge, &FloorBridge::s0, bridge, &FloorBridge::b0);
    auto* ctrl = new FloorController;
    auto* retry = new QTimer(ctrl);
    auto* timers = new QTimer[3];
    timers[0].setInterval(60000);
    timers[1].setInterval(3000);
    timers[2].setInterval(3000);
    // 19 connections: 15 from the bridge, four from timers.
    for (int i = 0; i < 15; ++i) {
        if (i % 2 == 0)
            QObject::connect(bridge, &FloorBridge::s1, ctrl, &FloorController::r1);
        else
            QObject::connect(bridge, &FloorBridge::s0, ctrl, &FloorController::r0);
    }
    QObject::connect(retry, &QTimer::timeout, ctrl, &FloorController::r0);
    for (int i = 0; i < 3; ++i)
        QObject::connect(&timers[i], &QTimer::timeout, ctrl, &FloorController::r0);
    retry->start(100);
    engine.rootContext()->setContextProperty(QStringLiteral("acCtrl"), ctrl);
    hostCallback(nullptr, 1);
}

} // namespace

int main(int argc, char** argv) {
    qunsetenv("QT_LOGGING_RULES");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool floor = argc == 2 && std::strcmp(argv[1], "floor") == 0;
    if (argc != 2 || (!floor && std::strcmp(argv[1], "create") != 0)) {
        std::fprintf(stderr, "usage: bench_create create|floor\n");
        return 1;
    }
    QGuiApplication app(argc, argv);
    QQmlEngine engine;
    bench::scriptVehicle();
    bench::setTraces(false);
    untilIdle();

    CALLGRIND_ZERO_STATS;
    if (floor) {
        floorCreate(engine);
    } else {
        int datum = 0;
        CreateAppControl(engine.rootContext(), QStringLiteral("acCtrl"), hostCallback, &datum);
        sim::waitIdle();
    }
    untilIdle();
    CALLGRIND_DUMP_STATS_AT(argv[1]);

    if (g_called != 1 ||
        engine.rootContext()->contextProperty(QStringLiteral("acCtrl")).value<QObject*>() ==
            nullptr) {
        std::fprintf(stderr, "bench_create: nothing was published\n");
        return 2;
    }
    std::printf("mode=%s\n", argv[1]);
    return 0;
}

#include "bench_create.moc"
