// Driver for the host's scenario parser: reads one scenario file the way
// hmi-host does and prints how many events it holds. host_scale.py runs it
// under callgrind (instructions per line) and measures its peak memory.
//
//   bench_host_parse FILE

#include <QCoreApplication>

#include <cstdio>

// The host's scenario.h, not the one beside this file.
#include "commands/scenario.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_host_parse FILE\n");
        return 64;
    }
    host::Scenario scenario;
    QString error;
    if (!host::loadScenario(QString::fromLocal8Bit(argv[1]), &scenario, &error)) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 65;
    }
    return std::printf("%d events\n", int(scenario.events.size())) > 0 ? 0 : 1;
}
