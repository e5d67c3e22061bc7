#include "base/startup_signals.h"

#include <QMetaMethod>

#include <atomic>
#include <mutex>

// Qt's signal callbacks, exported by QtCore for its own signal dumper (QtTest's
// -vs) and declared in its private headers; the layout is that of Qt 5.15. It
// is the one way to see a signal of an object nobody is connected to yet.
struct QSignalSpyCallbackSet {
    typedef void (*BeginCallback)(QObject* caller, int signal_or_method_index, void** argv);
    typedef void (*EndCallback)(QObject* caller, int signal_or_method_index);
    BeginCallback signal_begin_callback, slot_begin_callback;
    EndCallback signal_end_callback, slot_end_callback;
};
void Q_CORE_EXPORT qt_register_signal_spy_callbacks(QSignalSpyCallbackSet* callback_set);

namespace host {

namespace {

// What the callback fills; lives as long as the process, since a service thread
// may still be inside the callback when a capture ends.
struct Seen {
    std::mutex mutex;
    bool active = false;
    QVector<CapturedSignal> signals_;
};
Seen& seen() {
    static Seen* s = new Seen;
    return *s;
}
std::atomic<bool> g_taken{false};
QSignalSpyCallbackSet g_callbacks = {nullptr, nullptr, nullptr, nullptr};

// The callback counts signals only, over the whole class hierarchy.
QMetaMethod signalAt(const QMetaObject* mo, int signalIndex) {
    int n = 0;
    for (int i = 0; i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (m.methodType() != QMetaMethod::Signal)
            continue;
        if (n++ == signalIndex)
            return m;
    }
    return QMetaMethod();
}

void onSignal(QObject* caller, int signalIndex, void** argv) {
    if (caller == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(seen().mutex);
        if (!seen().active)
            return;
    }
    const QMetaMethod m = signalAt(caller->metaObject(), signalIndex);
    if (!m.isValid())
        return;
    CapturedSignal s;
    s.sender = caller;
    s.name = QString::fromLatin1(m.name());
    for (int p = 0; p < m.parameterCount() && argv != nullptr; ++p)
        s.args << QVariant(m.parameterType(p), argv[p + 1]);
    s.thread = QThread::currentThread();
    std::lock_guard<std::mutex> lock(seen().mutex);
    if (seen().active)
        seen().signals_.push_back(std::move(s));
}

void stopCapture() {
    std::lock_guard<std::mutex> lock(seen().mutex);
    seen().active = false;
}

} // namespace

StartupSignals::StartupSignals() {
    bool none = false;
    if (!g_taken.compare_exchange_strong(none, true))
        return; // another capture is running; this one sees nothing
    m_owner = true;
    {
        std::lock_guard<std::mutex> lock(seen().mutex);
        seen().signals_.clear();
        seen().active = true;
    }
    g_callbacks.signal_begin_callback = &onSignal;
    qt_register_signal_spy_callbacks(&g_callbacks);
}

StartupSignals::~StartupSignals() {
    if (!m_owner)
        return;
    stopCapture();
    qt_register_signal_spy_callbacks(nullptr);
    g_taken.store(false);
}

QVector<CapturedSignal> StartupSignals::take(const QObject* sender) {
    QVector<CapturedSignal> out;
    if (!m_owner)
        return out;
    stopCapture();
    std::lock_guard<std::mutex> lock(seen().mutex);
    for (const CapturedSignal& s : seen().signals_)
        if (s.sender == sender)
            out.push_back(s);
    seen().signals_.clear();
    return out;
}

} // namespace host
