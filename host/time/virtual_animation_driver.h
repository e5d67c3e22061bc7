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
//
// While nothing but that one runs, the frames stop, so that an idle stretch
// of the clock is one jump and not a frame every 16 ms; resume(), which the
// thread's VirtualEventDispatcher calls before each pass, starts them again
// on the same 16 ms grid as soon as an animation runs (Qt brings the others
// up to the time before it adds one).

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
    // Starts the frames again when an animation has started since they stopped.
    void resume();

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

    bool animating() const;

    const VirtualClock* m_clock;
    int64_t m_startedAt = 0;
    bool m_installed = false;
    bool m_idle = false;    // running, but no frames while nothing animates
    bool m_realign = false; // the frame after a resume is short, back onto the grid
    QBasicTimer m_frame;
    Hold m_hold;
};

} // namespace host

#endif
