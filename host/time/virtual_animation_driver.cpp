/*
 * Once run() has installed the driver and hooked resume() into the dispatcher's passes, ticks of
 * m_frame reach timerEvent(), which advances the animations and stops ticking when m_hold alone is
 * left. resume() starts the ticks again, and release() undoes run()'s steps in reverse order.
 */
#include "virtual_animation_driver.h"

#include <QTimerEvent>
#include <QtCore/private/qabstractanimation_p.h>

#include "virtual_dispatcher.h"

namespace host {

VirtualAnimationDriver::VirtualAnimationDriver(const VirtualClock* clock, QObject* parent)
    : QAnimationDriver(parent), m_clock(clock) {}

VirtualAnimationDriver::~VirtualAnimationDriver() {
    release();
}

void VirtualAnimationDriver::run() {
    if (m_installed)
        return;
    install();
    m_installed = true;
    m_hold.start();
    if (auto* d = qobject_cast<VirtualEventDispatcher*>(QAbstractEventDispatcher::instance()))
        d->setBeforePass([this] { resume(); });
}

void VirtualAnimationDriver::release() {
    if (!m_installed)
        return;
    // The hook holds this driver's pointer, so it is cleared before the driver can go away.
    if (auto* d = qobject_cast<VirtualEventDispatcher*>(QAbstractEventDispatcher::instance()))
        d->setBeforePass(nullptr);
    m_hold.stop();
    uninstall();
    m_installed = false;
}

qint64 VirtualAnimationDriver::elapsed() const {
    // Since start(), as Qt's own driver counts: Qt adds its own start time.
    return m_clock->now() - m_startedAt;
}

void VirtualAnimationDriver::start() {
    m_startedAt = m_clock->now();
    m_idle = false;
    m_realign = false;
    QAnimationDriver::start();
    m_frame.start(kFrameMs, Qt::PreciseTimer, this);
}

void VirtualAnimationDriver::stop() {
    m_frame.stop();
    m_idle = false;
    QAnimationDriver::stop();
}

bool VirtualAnimationDriver::animating() const {
    QUnifiedTimer* timer = QUnifiedTimer::instance(false);
    // m_hold is in Qt's count too: running alone it gives 1 > 1, so false. Without a unified timer
    // the answer is true and frames go on.
    const int own = m_hold.state() == QAbstractAnimation::Running ? 1 : 0;
    return timer == nullptr || timer->runningAnimationCount() > own;
}

void VirtualAnimationDriver::resume() {
    if (!m_idle || !animating())
        return;
    m_idle = false;
    // Started at 100 and resumed at 150, 50 % 16 leaves 2, so the next frame comes after 14 ms, at
    // 164 = 100 + 4 * 16.
    const int64_t intoFrame = (m_clock->now() - m_startedAt) % kFrameMs;
    m_realign = intoFrame != 0;
    m_frame.start(static_cast<int>(kFrameMs - intoFrame), Qt::PreciseTimer, this);
}

void VirtualAnimationDriver::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_frame.timerId()) {
        QAnimationDriver::timerEvent(event);
        return;
    }
    advance();
    // Asked after advance(), which may itself have ended the last animation.
    if (!animating()) {
        m_frame.stop();
        m_idle = true;
    } else if (m_realign) {
        m_realign = false;
        m_frame.start(kFrameMs, Qt::PreciseTimer, this);
    }
}

} // namespace host
