// Start-up cost of the plug-in in a host that has Qt Quick loaded already, as
// every real host has: the CPU and wall time of loading libacCtrl.so by path
// and of CreateAppControl until the host callback (the simulator answering every
// read at once), and the resident memory both add.
//
// The controller is created once per process, so each sample is a fresh child
// process; the parent prints the median, minimum and maximum of each figure.
//
//   bench_startup [--runs N] [--json FILE]

#include <dlfcn.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "sim_control.h"
#include "vehicle_script.h"

namespace {

using CreateFn = void (*)(void*, const QString&, void (*)(void*, int), void*);

// CPU time of the whole process, all its threads included, in microseconds: 2 s and 500000 ns give
// 2000500. Callers use only the difference between two readings.
double cpuUs() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

// The monotonic clock, so that setting the system time during a sample cannot bend a difference.
double wallUs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

struct Memory {
    double rssKiB = 0;     // resident set, /proc/self/statm
    double privateKiB = 0; // Private_Clean + Private_Dirty, /proc/self/smaps_rollup
};

// Takes a snapshot for later subtraction. A file that cannot be opened or read leaves its figure
// at 0 instead of failing the sample.
Memory memory() {
    Memory m;
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    // statm counts pages: with 4096-byte pages, 250 resident pages become 1000 KiB.
    m.rssKiB = resident * (sysconf(_SC_PAGESIZE) / 1024.0);
    std::ifstream rollup("/proc/self/smaps_rollup");
    std::string key;
    double kib;
    std::string unit;
    std::string line;
    while (std::getline(rollup, line)) {
        std::istringstream in(line);
        // The header line starts with an address range, so it never matches a key; the two private
        // figures are added up.
        if (in >> key >> kib >> unit && (key == "Private_Clean:" || key == "Private_Dirty:"))
            m.privateKiB += kib;
    }
    return m;
}

// Resident KiB of the mappings of one file.
double mappedKiB(const char* suffix) {
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    // Tells whether the attribute lines now being read belong to a mapping of the wanted file. A
    // library has several mappings, so their Rss lines are summed.
    bool inside = false;
    double total = 0;
    const size_t n = std::strlen(suffix);
    while (std::getline(smaps, line)) {
        const std::string first = line.substr(0, line.find(' '));
        // Attribute lines start with a key that ends in a colon, such as "Rss:"; a header starts
        // with a range holding a dash.
        if (!first.empty() && first.find('-') != std::string::npos && first.back() != ':') {
            // A mapping header: "start-end perms offset dev inode path".
            inside = line.size() >= n && line.compare(line.size() - n, n, suffix) == 0;
            continue;
        }
        if (inside && line.compare(0, 4, "Rss:") == 0)
            total += std::atof(line.c_str() + 4);
    }
    return total;
}

// Written by hostCallback and read by child() once the create call has returned; -1 and 0 mean
// that no callback came.
double g_callbackCpu, g_callbackWall;
int g_callbackResult = -1, g_callbackCalls = 0;
// Reads both clocks before anything else, so that the create figures end at the callback and not
// at the return from the plug-in.
void hostCallback(void*, int result) {
    g_callbackCpu = cpuUs();
    g_callbackWall = wallUs();
    g_callbackResult = result;
    ++g_callbackCalls;
}

// One sample. Each stage takes its own starting readings, and the stages run in the order in which
// a host would pay for them, so that libraries loaded earlier are not charged to the plug-in.
// Prints name=value lines on stdout for the parent; a failure returns 2 before any figure is
// printed.
int child(int argc, char** argv) {
    // Has to be set before QGuiApplication is constructed, which picks the platform plug-in. A
    // value from the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::map<std::string, double> out;

    // The host: a QML engine with Qt Quick loaded and an item tree created.
    double c0 = cpuUs(), w0 = wallUs();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.15\nItem { Rectangle { width: 10; height: 10 } }",
                      QUrl(QStringLiteral("host.qml")));
    QObject* root = component.create();
    if (root == nullptr) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 2;
    }
    out["host_qtquick_cpu_us"] = cpuUs() - c0;
    out["host_qtquick_wall_us"] = wallUs() - w0;

    // Qt's own QML context creation, which the host does for the plug-in.
    c0 = cpuUs();
    w0 = wallUs();
    auto* context = new QQmlContext(engine.rootContext());
    out["qml_context_cpu_us"] = cpuUs() - c0;
    out["qml_context_wall_us"] = wallUs() - w0;

    // The platform's client libraries; stand-ins here, so counted apart.
    Memory m0 = memory();
    c0 = cpuUs();
    std::string paths = AC_STANDIN_PATHS;
    // Splits at colons: "a:b" gives "a" with start 0 and end 1, then "b" with start 2 and end 3;
    // start 4 ends the loop.
    for (size_t start = 0; start < paths.size();) {
        size_t end = paths.find(':', start);
        if (end == std::string::npos)
            end = paths.size();
        const std::string path = paths.substr(start, end - start);
        // RTLD_GLOBAL lets the plug-in, loaded later, resolve its symbols against these libraries,
        // so they must come first.
        if (dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL) == nullptr) {
            std::fprintf(stderr, "%s\n", dlerror());
            return 2;
        }
        start = end + 1;
    }
    Memory m1 = memory();
    out["standins_load_cpu_us"] = cpuUs() - c0;
    out["standins_rss_kib"] = m1.rssKiB - m0.rssKiB;
    // The replies must be in place before the create call, and setting them stays outside the
    // timed sections.
    bench::scriptVehicle();
    sim::setDebugCapture(false); // production: nobody reads the traces

    // The plug-in: loaded by path, then created.
    m0 = memory();
    // The clocks start after the memory snapshot, because reading /proc costs time too.
    c0 = cpuUs();
    w0 = wallUs();
    // RTLD_NOW binds all functions during the load; lazy binding would move part of that cost into
    // the create figures.
    void* lib = dlopen(AC_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    auto create = reinterpret_cast<CreateFn>(dlsym(lib, "CreateAppControl"));
    const double loadCpu = cpuUs() - c0, loadWall = wallUs() - w0;
    m1 = memory();
    if (create == nullptr)
        return 2;

    static int datum;
    c0 = cpuUs();
    w0 = wallUs();
    create(context, QStringLiteral("acCtrl"), hostCallback, &datum);
    // Taken after the call has returned, so the memory figure covers the whole call while the
    // times stop at the callback.
    const Memory m2 = memory();
    // No event loop has run, so the one callback must already have arrived by now.
    if (g_callbackCalls != 1 || g_callbackResult != 1 ||
        context->contextProperty(QStringLiteral("acCtrl")).value<QObject*>() == nullptr) {
        std::fprintf(stderr, "the plug-in did not publish its controller\n");
        return 2;
    }

    out["plugin_load_cpu_us"] = loadCpu;
    out["plugin_load_wall_us"] = loadWall;
    out["create_cpu_us"] = g_callbackCpu - c0;
    out["create_wall_us"] = g_callbackWall - w0;
    out["plugin_total_cpu_us"] = loadCpu + out["create_cpu_us"];
    // With 50000, 50400 and 51000 KiB in m0, m1 and m2, the load adds 400, the creation 600 and
    // both together 1000.
    out["plugin_load_rss_kib"] = m1.rssKiB - m0.rssKiB;
    out["create_rss_kib"] = m2.rssKiB - m1.rssKiB;
    out["plugin_total_rss_kib"] = m2.rssKiB - m0.rssKiB;
    out["plugin_total_private_kib"] = m2.privateKiB - m0.privateKiB;
    // The leading slash keeps out files whose longer name merely ends the same way.
    out["plugin_mapping_rss_kib"] = mappedKiB("/libacCtrl.so");

    for (const auto& kv : out)
        std::printf("%s=%.1f\n", kv.first.c_str(), kv.second);
    return 0;
}

// Sorts its own copy, so the caller's samples keep their order. The vector must not be empty. 1,
// 2, 3, 4 give (2 + 3) / 2 = 2.5.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 != 0 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0)
        return child(argc, argv);

    int runs = 21;
    const char* json = nullptr;
    // Options are read in pairs; a last option without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--json") == 0)
            json = argv[i + 1];
    }
    char self[4096];
    // readlink does not terminate the string, hence the byte kept free for it.
    const ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
    if (len <= 0)
        return 2;
    self[len] = '\0';

    std::map<std::string, std::vector<double>> samples;
    for (int r = 0; r < runs; ++r) {
        // The quotes keep a path with spaces in one word for the shell that popen starts.
        const std::string cmd = std::string("'") + self + "' --child";
        FILE* p = popen(cmd.c_str(), "r");
        if (p == nullptr)
            return 2;
        char line[256];
        while (std::fgets(line, sizeof line, p) != nullptr) {
            // "create_cpu_us=812.5" is cut at the equals sign into the key and the value; a line
            // without one is skipped.
            char* eq = std::strchr(line, '=');
            if (eq == nullptr)
                continue;
            *eq = '\0';
            samples[line].push_back(std::atof(eq + 1));
        }
        // One failed child ends the run without a table, so no figure rests on partial samples.
        if (pclose(p) != 0) {
            std::fprintf(stderr, "bench_startup: child %d failed\n", r);
            return 2;
        }
    }

    std::printf("%-28s %12s %12s %12s   (%d runs)\n", "figure", "median", "min", "max", runs);
    std::string js = "{\"runs\": " + std::to_string(runs) + ", \"figures\": {";
    for (const auto& kv : samples) {
        const auto mm = std::minmax_element(kv.second.begin(), kv.second.end());
        const double med = median(kv.second);
        std::printf("%-28s %12.1f %12.1f %12.1f\n", kv.first.c_str(), med, *mm.first, *mm.second);
        char item[256];
        // The first item finds js ending in an opening brace and gets no comma; later ones find a
        // closing brace.
        std::snprintf(item, sizeof item,
                      "%s\"%s\": {\"median\": %.1f, \"min\": %.1f, \"max\": %.1f}",
                      js.back() != '{' ? ", " : "", kv.first.c_str(), med, *mm.first, *mm.second);
        js += item;
    }
    js += "}}\n";
    if (json != nullptr) {
        std::ofstream f(json);
        f << js;
    }
    return 0;
}
