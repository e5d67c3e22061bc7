#ifndef HOST_DISPLAY_FRAMES_H
#define HOST_DISPLAY_FRAMES_H

// The display as pictures for the browser panel: after the window shows a new
// frame, at most one picture every kIntervalMs, and only when it differs from
// the last one. Only the latest picture is kept: a client that cannot keep up
// gets the newest when it can, never a queue of old ones.

#include <QByteArray>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <functional>

namespace host {

class DisplayFrames : public QObject {
public:
    static constexpr int kIntervalMs = 100;

    // changed is called when a new picture is there.
    explicit DisplayFrames(std::function<void()> changed);

    void setWindow(QQuickWindow* window);
    // The root item of the screens, again after each reload.
    void setDisplay(QQuickItem* display);
    // Pictures are taken only while someone watches.
    void setActive(bool on);

    // The latest picture (JPEG, or PNG where Qt has no JPEG writer) and its
    // number, which grows with each new one; 0 before the first.
    const QByteArray& picture() const { return m_picture; }
    quint64 number() const { return m_number; }
    quint64 grabs() const { return m_grabs; }

private:
    void frameShown();
    void take();

    std::function<void()> m_changed;
    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_display;
    QMetaObject::Connection m_frames;
    QTimer m_timer;
    QElapsedTimer m_since; // since the last picture was taken
    QImage m_last;
    QByteArray m_picture;
    quint64 m_number = 0;
    quint64 m_grabs = 0;
    bool m_active = false;
};

// The part of a window's picture that shows item, in the picture's pixels.
QRect itemRect(const QQuickItem& item, qreal devicePixelRatio, const QSize& picture);
// A picture as the panel sends it.
QByteArray encodePicture(const QImage& image);

} // namespace host

#endif
