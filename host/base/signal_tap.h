#ifndef HOST_SIGNAL_TAP_H
#define HOST_SIGNAL_TAP_H

// The one tap on a controller's signals: connected to each signal once, through
// the meta-object, and handing every emission to its listeners in the order
// they were added (the window's signal log, the expectations' event log).

#include <QObject>
#include <QString>
#include <QVector>

#include <vector>

#include "base/startup_signals.h"

namespace host {

class SignalTap : public QObject {
public:
    struct Kind {
        QString name;       // "pdcchange"
        QVector<int> types; // QMetaType ids of the arguments
        bool own = false;   // declared by the source's own class, not a base
    };

    class Listener {
    public:
        virtual ~Listener();
        // On the emitting thread; args as a slot gets them (args[1] the first).
        virtual void signalArrived(int kind, void** args) = 0;
    };

    // Connects directly to every signal of source that QObject does not declare.
    explicit SignalTap(QObject* source);

    QObject* source() const { return m_source; }
    const std::vector<Kind>& kinds() const { return m_kinds; }
    // Listeners live at least as long as the tap.
    void addListener(Listener* listener) { m_listeners.push_back(listener); }

    // Hands signals the source emitted before the tap existed to the
    // listeners, as if they came now; names the tap does not know are dropped.
    void replay(const QVector<CapturedSignal>& earlier);

    int qt_metacall(QMetaObject::Call call, int id, void** args) override;

private:
    QObject* m_source;
    std::vector<Kind> m_kinds;
    std::vector<Listener*> m_listeners;
};

} // namespace host

#endif
