/*
 * Follows the frames a window swaps and turns the part showing one item into encoded pictures.
 * frameShown() only starts a single-shot timer; when it fires, take() grabs, cuts, compares and
 * encodes, then calls m_changed, after which picture() and number() give the result.
 */
#include "panel/display_frames.h"

#include <QBuffer>
#include <QImageWriter>
#include <QScreen>

namespace host {

DisplayFrames::DisplayFrames(std::function<void()> changed) : m_changed(std::move(changed)) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { take(); });
}

void DisplayFrames::setWindow(QQuickWindow* window) {
    // Without this the former window's frames would go on starting the timer.
    disconnect(m_frames);
    m_window = window;
    if (window != nullptr)
        m_frames = connect(window, &QQuickWindow::frameSwapped, this, [this] { frameShown(); });
}

void DisplayFrames::setDisplay(QQuickItem* display) {
    m_display = display;
    frameShown();
}

void DisplayFrames::setActive(bool on) {
    if (on == m_active)
        return;
    m_active = on;
    if (!on) {
        m_timer.stop();
        return;
    }
    // Whoever starts watching sees the display as it is, also when it stands still.
    m_last = QImage();
    if (m_window != nullptr)
        m_window->update();
    frameShown();
}

void DisplayFrames::frameShown() {
    // A running timer absorbs further frames, since take() grabs what the window shows when it
    // fires.
    if (!m_active || m_timer.isActive())
        return;
    // 30 ms after the last grab the timer waits 70 ms; after 250 ms, 100 - 250 is clamped to 0.
    const qint64 since = m_since.isValid() ? m_since.elapsed() : kIntervalMs;
    m_timer.start(static_cast<int>(qBound<qint64>(0, kIntervalMs - since, kIntervalMs)));
}

void DisplayFrames::take() {
    if (!m_active || m_window == nullptr || m_display == nullptr)
        return;
    // Restarted before the grab, so an empty or unchanged one uses up the interval too.
    m_since.start();
    ++m_grabs;
    QImage window = m_window->grabWindow();
    // The software scene graph of the offscreen platform renders into the
    // window's backing store, which the screen hands out.
    if (window.isNull() && m_window->screen() != nullptr)
        window = m_window->screen()->grabWindow(m_window->winId()).toImage();
    if (window.isNull())
        return;
    const QImage image =
        window.copy(itemRect(*m_display, window.devicePixelRatio(), window.size()));
    if (image == m_last)
        return;
    m_last = image;
    m_picture = encodePicture(image);
    ++m_number;
    m_changed();
}

QRect itemRect(const QQuickItem& item, qreal devicePixelRatio, const QSize& picture) {
    const QRectF scene = item.mapRectToScene(QRectF(0, 0, item.width(), item.height()));
    // With ratio 1.5 an item of 100x50 at (10.5, 20) covers x 15.75 to 165.75, widened to the
    // whole pixels 15 to 166.
    const QRectF pixels(scene.topLeft() * devicePixelRatio, scene.size() * devicePixelRatio);
    return pixels.toAlignedRect().intersected(QRect(QPoint(0, 0), picture));
}

QByteArray encodePicture(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter jpeg(&buffer, "jpeg");
    jpeg.setQuality(85);
    if (jpeg.canWrite() && jpeg.write(image.convertToFormat(QImage::Format_RGB32)))
        return bytes;
    // A failed JPEG attempt may have left some bytes; the PNG must start in an empty buffer.
    bytes.clear();
    buffer.seek(0);
    QImageWriter png(&buffer, "png");
    png.write(image);
    return bytes;
}

} // namespace host
