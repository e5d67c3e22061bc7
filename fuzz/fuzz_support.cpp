#include "fuzz_support.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QQmlContext>
#include <QQmlEngine>

#include "ACCtrl.h"
#include "sim_control.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define AC_FUZZ_LSAN 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define AC_FUZZ_LSAN 1
#endif
#ifdef AC_FUZZ_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace fuzzsupport {

namespace {

void dropMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

void debugOn(QLoggingCategory* category) {
    if (qstrcmp(category->categoryName(), "default") == 0)
        category->setEnabled(QtDebugMsg, true);
}

void hostCallback(void*, int) {}

} // namespace

CACCtrl* plugin() {
    static CACCtrl* ctrl = [] {
        if (QCoreApplication::instance() == nullptr) {
            static int argc = 1;
            static char name[] = "fuzz";
            static char* argv[] = {name, nullptr};
            new QCoreApplication(argc, argv); // lives as long as the process
        }
        qInstallMessageHandler(dropMessage);
        QLoggingCategory::installFilter(debugOn);
        sim::reset();
        sim::setDebugCapture(false);
        sim::setLogListener([](const sim::LogLine&) {});
        // The QML engine keeps pointers to what it allocates in its own garbage
        // collected heap, which LeakSanitizer does not scan: with the engine
        // alive to the end, its start-up allocations would count as leaks. The
        // plug-in's own start-up is leak-checked by the test suite.
#ifdef AC_FUZZ_LSAN
        __lsan_disable();
#endif
        static QQmlEngine* engine = new QQmlEngine;
        CreateAppControl(engine->rootContext(), QStringLiteral("acCtrl"), hostCallback, nullptr);
#ifdef AC_FUZZ_LSAN
        __lsan_enable();
#endif
        auto* c = qobject_cast<CACCtrl*>(
            engine->rootContext()->contextProperty(QStringLiteral("acCtrl")).value<QObject*>());
        FUZZ_CHECK(c != nullptr);
        settle();
        return c;
    }();
    return ctrl;
}

void settle() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    sim::clearRecords();
    sim::clearLog();
}

uint16_t u16(const uint8_t* data, size_t size, size_t at) {
    uint16_t v = 0;
    for (size_t i = 0; i < 2; ++i)
        if (at + i < size)
            v = static_cast<uint16_t>(v | (data[at + i] << (8 * i)));
    return v;
}

int32_t i32(const uint8_t* data, size_t size, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i)
        if (at + i < size)
            v |= static_cast<uint32_t>(data[at + i]) << (8 * i);
    return static_cast<int32_t>(v);
}

std::vector<uint8_t> exactCopy(const uint8_t* data, size_t size) {
    return std::vector<uint8_t>(data, data + size);
}

} // namespace fuzzsupport
