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

CACCtrl* startPlugin(QQmlEngine& engine, const QString& name) {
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
