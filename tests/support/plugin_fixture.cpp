#include "plugin_fixture.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace fixture {

HostReport& hostReport() {
    static HostReport r;
    return r;
}

namespace {
void hostCallback(void* loaderData, int result) {
    HostReport& r = hostReport();
    ++r.calls;
    r.loaderData = loaderData;
    r.result = result;
}
int g_loaderDatum;
} // namespace

// Qt grows the owning thread's list of posted events with a memcpy under a
// lock of its own that ThreadSanitizer cannot see, so two workers posting while
// it grows look like a race inside Qt. Grown once here, before any worker
// posts, the list keeps its room and is not reallocated during a test.
namespace {
void reservePostedEvents() {
    QObject sink;
    for (int i = 0; i < 8192; ++i)
        QCoreApplication::postEvent(&sink, new QEvent(QEvent::User));
    QCoreApplication::sendPostedEvents(&sink);
    QCoreApplication::sendPostedEvents();
}
} // namespace

CACCtrl* startPlugin(QQmlEngine& engine, const QString& name) {
    reservePostedEvents();
    hostReport() = HostReport{};
    CreateAppControl(engine.rootContext(), name, hostCallback, &g_loaderDatum);
    return qobject_cast<CACCtrl*>(engine.rootContext()->contextProperty(name).value<QObject*>());
}

void settle() {
    sim::waitIdle();
    // Queued deliveries from the workers are posted before waitIdle returns.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

static QStringList toList(const std::vector<std::string>& v) {
    QStringList out;
    for (const std::string& s : v)
        out << QString::fromStdString(s);
    return out;
}

QStringList errorLines() {
    return toList(sim::errorLines());
}
QStringList debugLines(int module, int level) {
    return toList(sim::debugLines(module, level));
}
QStringList callTrail() {
    return toList(sim::callTrail());
}

QString readCall(uint16_t code) {
    return QStringLiteral("core_rpc_get_info:%1").arg(code);
}

QString commandCall(uint16_t code) {
    return QStringLiteral("core_rpc_send_command:%1").arg(code);
}

std::vector<uint8_t> bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> out;
    for (int v : values)
        out.push_back(static_cast<uint8_t>(v));
    return out;
}

QString hex(const std::vector<uint8_t>& b) {
    QStringList parts;
    for (uint8_t v : b)
        parts << QString::asprintf("%02x", v);
    return parts.join(' ');
}

} // namespace fixture
