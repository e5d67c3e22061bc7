#include "session/stage.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QImageWriter>
#include <QMouseEvent>
#include <QPixmap>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#include "base/output.h"
#include "screens/find_item.h"
#include "session/reports.h"

namespace host {

namespace {
// The item a touch at scenePos lands on: the topmost visible one under it.
QQuickItem* topItemAt(QQuickItem* item, const QPointF& scenePos) {
    QList<QQuickItem*> children = item->childItems();
    std::stable_sort(children.begin(), children.end(),
                     [](QQuickItem* a, QQuickItem* b) { return a->z() < b->z(); });
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        QQuickItem* child = *it;
        if (!child->isVisible() || child->opacity() <= 0)
            continue;
        if (QQuickItem* hit = topItemAt(child, scenePos))
            return hit;
    }
    return item->contains(item->mapFromScene(scenePos)) ? item : nullptr;
}

// The PNG at zlib's fastest level: Qt's PNG writer maps quality 80 to 89 to
// level 1. The same pixels in about a third less time than Qt's default
// (level 6), for files about a fifth larger.
constexpr int kFastPngQuality = 85;

bool encodePng(const QImage& image, QByteArray* png) {
    QBuffer buffer(png);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(kFastPngQuality);
    return buffer.open(QIODevice::WriteOnly) && writer.write(image);
}

} // namespace

WindowStage::WindowStage(const QString& screenshotDir, std::function<qint64()> clock,
                         Reports* reports)
    : m_screenshotDir(screenshotDir), m_clock(std::move(clock)), m_reports(reports) {}

bool WindowStage::open(QString* error) {
    if (!m_screenshotDir.isEmpty() && !QDir().mkpath(m_screenshotDir)) {
        *error = QStringLiteral("cannot create the screenshot folder %1").arg(m_screenshotDir);
        return false;
    }
    return true;
}

QString WindowStage::screen() const {
    if (m_display == nullptr)
        return QStringLiteral("no screens loaded");
    return QQmlProperty::read(m_display, QStringLiteral("screen")).toString();
}

bool WindowStage::show(const QString& screen, QString* error) {
    if (m_display == nullptr) {
        *error = QStringLiteral("no screens loaded");
        return false;
    }
    if (!QQmlProperty::write(m_display, QStringLiteral("screen"), screen)) {
        *error = QStringLiteral("the display has no 'screen' property");
        return false;
    }
    return true;
}

void WindowStage::sendMouse(int type, const QPointF& scenePos) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    const QPointF global = m_window->mapToGlobal(scenePos.toPoint());
    QMouseEvent ev(static_cast<QEvent::Type>(type), scenePos, scenePos, global, button, buttons,
                   Qt::NoModifier);
    ev.setTimestamp(static_cast<ulong>(m_clock()));
    QCoreApplication::sendEvent(m_window, &ev);
}

bool WindowStage::pointer(Pointer kind, const QString& target, const QPointF* pos, QString* error) {
    if (m_window == nullptr) {
        *error = QStringLiteral("no window");
        return false;
    }
    QQuickItem* item = this->item(target);
    if (item == nullptr) {
        *error = QStringLiteral("no item named '%1'").arg(target);
        return false;
    }
    if (!item->isVisible()) {
        *error = QStringLiteral("'%1' is not visible").arg(target);
        return false;
    }
    const QPointF local = pos != nullptr ? *pos : QPointF(item->width() / 2, item->height() / 2);
    const QPointF scene = item->mapToScene(local);
    // A scenario that taps something hidden under a pop-up is wrong; say so.
    if (kind != Pointer::Move && kind != Pointer::Release && item != m_display) {
        QQuickItem* top = topItemAt(m_window->contentItem(), scene);
        if (top != item && !item->isAncestorOf(top)) {
            QQuickItem* named = top;
            while (named != nullptr && named->objectName().isEmpty())
                named = named->parentItem();
            *error = QStringLiteral("'%1' is covered by '%2' there")
                         .arg(target, named != nullptr ? named->objectName() : QStringLiteral("?"));
            return false;
        }
    }
    switch (kind) {
    case Pointer::Press:
        sendMouse(QEvent::MouseButtonPress, scene);
        break;
    case Pointer::Move:
        sendMouse(QEvent::MouseMove, scene);
        break;
    case Pointer::Release:
        sendMouse(QEvent::MouseButtonRelease, scene);
        break;
    case Pointer::Tap:
        sendMouse(QEvent::MouseButtonPress, scene);
        sendMouse(QEvent::MouseButtonRelease, scene);
        break;
    }
    return true;
}

bool WindowStage::makeChrome() {
    if (m_window == nullptr || m_window->property("chrome") != QVariant(false))
        return false;
    // The window's loaders make them at once, laid out at the next frame.
    QQmlProperty::write(m_window, QStringLiteral("chrome"), true);
    return true;
}

QQuickItem* WindowStage::item(const QString& name) {
    if (m_window == nullptr)
        return nullptr;
    if (name == QLatin1String("display"))
        return m_display.data();
    QQuickItem* found = findItem(m_window->contentItem(), name);
    if (found == nullptr && makeChrome()) {
        // Their layouts place them in the next frame: render it now.
        m_window->grabWindow();
        found = findItem(m_window->contentItem(), name);
    }
    return found;
}

QImage WindowStage::grab() {
    // Let the window render what changed last, then take the frame.
    // The screens show no running countdown in a captured frame (`capturing`).
    QQmlProperty::write(m_window, QStringLiteral("capturing"), true);
    if (m_frameWait) {
        QEventLoop wait;
        QTimer::singleShot(250, &wait, &QEventLoop::quit);
        QObject::connect(m_window, &QQuickWindow::frameSwapped, &wait, &QEventLoop::quit);
        m_window->update();
        wait.exec();
    }
    QImage image = m_window->grabWindow();
    // The software scene graph of the offscreen platform renders into the
    // window's backing store, which the screen hands out.
    if (image.isNull() && m_window->screen() != nullptr)
        image = m_window->screen()->grabWindow(m_window->winId()).toImage();
    QQmlProperty::write(m_window, QStringLiteral("capturing"), false);
    return image;
}

bool WindowStage::screenshot(const QString& name, bool displayOnly, QString* error) {
    if (m_window == nullptr) {
        *error = QStringLiteral("no window");
        return false;
    }
    if (m_screenshotDir.isEmpty()) {
        std::printf("screenshot %s skipped: no --screenshot-dir\n", name.toUtf8().constData());
        std::fflush(stdout);
        return true;
    }
    if (!displayOnly)
        makeChrome();
    QImage image = grab();
    if (displayOnly && m_display != nullptr)
        image = image.copy(
            m_display->mapRectToScene(QRectF(0, 0, m_display->width(), m_display->height()))
                .toAlignedRect());
    const QString path = QDir(m_screenshotDir).filePath(name + QStringLiteral(".png"));
    if (image.isNull()) {
        *error =
            QStringLiteral("cannot write the screenshot %1: the window gave no picture").arg(path);
        m_reports->outputFailed();
        return false;
    }
    // Encoded in memory first: the PNG writer has no way to report a short write.
    QByteArray png;
    QString why;
    if (!encodePng(image, &png) || !saveWhole(path, png, &why)) {
        *error = QStringLiteral("cannot write the screenshot %1: %2")
                     .arg(path, why.isEmpty() ? QStringLiteral("PNG encoding failed") : why);
        m_reports->outputFailed();
        return false;
    }
    std::printf("screenshot %s\n", QDir::toNativeSeparators(path).toUtf8().constData());
    std::fflush(stdout);
    return true;
}

} // namespace host
