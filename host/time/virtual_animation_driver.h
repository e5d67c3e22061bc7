#ifndef HOST_TIME_VIRTUAL_ANIMATION_DRIVER_H
#define HOST_TIME_VIRTUAL_ANIMATION_DRIVER_H

// Drives the thread's animations (Qt Quick's and QML Timers among them) from
// the virtual clock: a frame every kFrameMs of virtual time, each seeing the
// clock's time, so a picture taken at a virtual moment shows what real time
// shows at that moment.
//
// Qt stops a driver whenever nothing but pauses (QML Timers) run, and then
// times the pauses on the real clock. So once started, this driver keeps one
// animation of its own running that does nothing: the driver never stops, and
// every animation of the thread, pauses too, moves with the virtual clock.

#include <QAbstractAnimation>
#include <QAnimationDriver>
#include <QBasicTimer>

#include "virtual_clock.h"

namespace host {

class VirtualAnimationDriver : public QAnimationDriver {
    Q_OBJECT
public:
    // Qt's own driver's frame interval.
    static constexpr int kFrameMs = 16;

    explicit VirtualAnimationDriver(const VirtualClock* clock, QObject* parent = nullptr);
    ~VirtualAnimationDriver() override;
    // Installs the driver for the calling thread and keeps it running.
    void run();
    // Lets it stop and gives the thread Qt's own driver back.
    void release();
    qint64 elapsed() const override;

protected:
    void start() override;
    void stop() override;
    void timerEvent(QTimerEvent* event) override;

private:
    // Runs for ever and does nothing; see above.
    class Hold : public QAbstractAnimation {
    public:
        int duration() const override { return -1; }

    protected:
        void updateCurrentTime(int) override {}
    };

    const VirtualClock* m_clock;
    int64_t m_startedAt = 0;
    bool m_installed = false;
    QBasicTimer m_frame;
    Hold m_hold;
};

} // namespace host

#endif
