/*
 * Ticks Qt's animations from a frame timer and tells them the virtual clock's time. run() installs
 * the driver and then starts the hold animation that keeps it going; release() undoes both in
 * reverse, and the destructor calls it too.
 */
#include "virtual_animation_driver.h"

#include <QTimerEvent>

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
}

void VirtualAnimationDriver::release() {
    if (!m_installed)
        return;
    m_hold.stop();
    uninstall();
    m_installed = false;
}

qint64 VirtualAnimationDriver::elapsed() const {
    // Since start(), as Qt's own driver counts: Qt adds its own start time.
    return m_clock->now() - m_startedAt;
}

void VirtualAnimationDriver::start() {
    // Set before the base class starts, so elapsed() already counts from 0 for whatever that start
    // sets off.
    m_startedAt = m_clock->now();
    QAnimationDriver::start();
    m_frame.start(kFrameMs, Qt::PreciseTimer, this);
}

void VirtualAnimationDriver::stop() {
    m_frame.stop();
    QAnimationDriver::stop();
}

void VirtualAnimationDriver::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_frame.timerId())
        advance();
    else
        QAnimationDriver::timerEvent(event);
}

} // namespace host
