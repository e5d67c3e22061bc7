#ifndef HOST_STARTUP_SIGNALS_H
#define HOST_STARTUP_SIGNALS_H

// Signals the plug-in's controller emits while it starts, inside
// CreateAppControl, before the host holds the controller and can connect to it.
// A capture watches every signal of the process while it lives and afterwards
// hands over those of one object, in order, with their arguments.

#include <QObject>
#include <QString>
#include <QThread>
#include <QVariantList>
#include <QVector>

namespace host {

struct CapturedSignal {
    const QObject* sender = nullptr;
    QString name;
    QVariantList args;
    QThread* thread = nullptr;
};

class StartupSignals {
public:
    // Only one capture at a time: Qt has one set of signal callbacks.
    StartupSignals();
    ~StartupSignals();
    StartupSignals(const StartupSignals&) = delete;
    StartupSignals& operator=(const StartupSignals&) = delete;

    // Stops capturing; returns what sender emitted, oldest first.
    QVector<CapturedSignal> take(const QObject* sender);

private:
    bool m_owner = false;
};

} // namespace host

#endif
