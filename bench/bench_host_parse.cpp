// Driver for the host's scenario parser: reads one scenario file the way
// hmi-host does and prints how many events it holds, and how far reading it
// raised the resident memory above what the process held before. host_scale.py
// runs it under callgrind (instructions per line) and measures its peak memory.
//
//   bench_host_parse FILE

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

// The host's scenario.h, not the one beside this file.
#include "commands/scenario.h"

namespace {
// A field of /proc/self/status in KiB, or -1.
long statusKib(const char* field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray line = f.readLine(); !line.isEmpty(); line = f.readLine())
        if (line.startsWith(field))
            return line.mid(static_cast<int>(qstrlen(field))).trimmed().split(' ')[0].toLong();
    return -1;
}

// Starts the peak resident memory (VmHWM) afresh from what is resident now.
bool resetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1 && f.flush();
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_host_parse FILE\n");
        return 64;
    }
    const long before = statusKib("VmRSS:");
    const bool peakReset = resetPeak();
    host::Scenario scenario;
    QString error;
    if (!host::loadScenario(QString::fromLocal8Bit(argv[1]), &scenario, &error)) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 65;
    }
    const long peak = statusKib("VmHWM:");
    if (std::printf("%d events\n", int(scenario.lines.size())) < 0)
        return 1;
    if (peakReset && before >= 0 && peak >= 0 &&
        std::printf("peak resident above the start: %ld KiB\n", peak - before) < 0)
        return 1;
    return 0;
}
