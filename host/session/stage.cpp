/*
 * Drives the host's window for commands: it finds items by objectName, reads their properties,
 * sends them mouse events and takes pictures to save or to compare with golden files. Lookups by
 * name end in namedItem, which makes screens and chrome that do not exist yet before it gives up,
 * so even the const queries can change the item tree. Screenshots and picture checks both get
 * their frame from grab. The helpers namedItem, sendMouse and grab use the window unchecked, so
 * the methods in front of them test it first. Failures return false or null with a message in the
 * caller's string.
 */
#include "session/stage.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJSValue>
#include <QMetaProperty>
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
#include "commands/expect.h"
#include "screens/find_item.h"
#include "screens/image_compare.h"
#include "screens/png_encode.h"
#include "session/reports.h"

namespace host {

namespace {
// The item a touch at scenePos lands on: the topmost visible one under it.
QQuickItem* topItemAt(QQuickItem* item, const QPointF& scenePos) {
    QList<QQuickItem*> children = item->childItems();
    // The sort is stable so that siblings of equal z keep their child order, in which later ones
    // are painted on top. Children A (z 0), B (z 1), C (z 0) become A, C, B and are tried from the
    // back: B, C, A.
    std::stable_sort(children.begin(), children.end(),
                     [](QQuickItem* a, QQuickItem* b) { return a->z() < b->z(); });
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        QQuickItem* child = *it;
        // Skipping a child skips its whole subtree, since the recursion never enters it.
        if (!child->isVisible() || child->opacity() <= 0)
            continue;
        // Children are asked before the item's own bounds are tested, so one that sticks out of
        // its parent is still found.
        if (QQuickItem* hit = topItemAt(child, scenePos))
            return hit;
    }
    // Null sends the caller on to the next sibling below.
    return item->contains(item->mapFromScene(scenePos)) ? item : nullptr;
}

// The objectNames of item and everything below it in the visual tree.
void collectNames(const QQuickItem* item, QStringList* names) {
    if (!item->objectName().isEmpty())
        names->append(item->objectName());
    const QList<QQuickItem*> children = item->childItems();
    for (const QQuickItem* child : children)
        collectNames(child, names);
}

QStringList propertyNames(const QObject* object) {
    QStringList names;
    const QMetaObject* mo = object->metaObject();
    // Starts at index 0 rather than propertyOffset(), so inherited properties such as width and
    // visible are among the suggestions too.
    for (int i = 0; i < mo->propertyCount(); ++i)
        names << QString::fromLatin1(mo->property(i).name());
    return names;
}

// Encoded in memory first, then written whole.
bool savePng(const QImage& image, const QString& path, QString* why) {
    QByteArray png;
    // If encoding fails, saveWhole is not reached and a file already at path stays as it was.
    return encodePng(image, &png, why) && saveWhole(path, png, why);
}

} // namespace

// reports is not owned and must outlive the stage.
WindowStage::WindowStage(const QString& screenshotDir, std::function<qint64()> clock,
                         Reports* reports)
    : m_screenshotDir(screenshotDir), m_clock(std::move(clock)), m_reports(reports) {}

bool WindowStage::open(QString* error) {
    // mkpath also makes missing parent folders and succeeds when the folder already exists. An
    // empty name means screenshots are skipped, which is no error.
    if (!m_screenshotDir.isEmpty() && !QDir().mkpath(m_screenshotDir)) {
        *error = QStringLiteral("cannot create the screenshot folder %1").arg(m_screenshotDir);
        return false;
    }
    return true;
}

// Without a display the result is a sentence, not a screen name; a display that has no `screen`
// property gives an empty string.
QString WindowStage::screen() const {
    if (m_display == nullptr)
        return QStringLiteral("no screens loaded");
    return QQmlProperty::read(m_display, QStringLiteral("screen")).toString();
}

QStringList WindowStage::screens() const {
    if (m_display == nullptr)
        return {};
    QVariant list = QQmlProperty::read(m_display, QStringLiteral("screens"));
    // A JavaScript array held in a QML `var` can arrive wrapped in a QJSValue; toVariant() turns
    // it into a plain list.
    if (list.userType() == qMetaTypeId<QJSValue>())
        list = list.value<QJSValue>().toVariant();
    return declaredScreens(list);
}

// Tries what exists first, then the screens, then the chrome, and searches again only after a step
// that really made something. The window must be set.
QQuickItem* WindowStage::namedItem(const QString& name, QString* error) const {
    QQuickItem* found = findItem(m_window->contentItem(), name);
    // The screens' positioners place their items as they are made.
    if (found == nullptr && makeScreens())
        found = findItem(m_window->contentItem(), name);
    if (found == nullptr && makeChrome()) {
        // Their layouts place them in the next frame: render it now.
        m_window->grabWindow();
        found = findItem(m_window->contentItem(), name);
    }
    // By now everything that could be made has been, so the suggestions also cover screens that
    // were never shown.
    if (found == nullptr) {
        QStringList names;
        collectNames(m_window->contentItem(), &names);
        *error = QStringLiteral("no item named '%1' (nearest: %2)")
                     .arg(name, nearestNames(names, name).join(QStringLiteral(", ")));
    }
    return found;
}

bool WindowStage::itemValue(const QString& item, const QString& property, QVariant* value,
                            QString* error) const {
    if (m_window == nullptr) {
        *error = QStringLiteral("no window");
        return false;
    }
    QQuickItem* found = namedItem(item, error);
    if (found == nullptr)
        return false;
    // QQmlProperty also resolves dotted names such as font.pixelSize. A signal handler name such
    // as onClicked is valid to it but has no value to read, hence the isProperty() test.
    const QQmlProperty p(found, property);
    if (!p.isValid() || !p.isProperty()) {
        *error = QStringLiteral("'%1' has no property '%2' (nearest: %3)")
                     .arg(item, property,
                          nearestNames(propertyNames(found), property).join(QStringLiteral(", ")));
        return false;
    }
    *value = p.read();
    // Unwrapped so that the caller gets plain lists and maps instead of a JavaScript handle.
    if (value->userType() == qMetaTypeId<QJSValue>())
        *value = value->value<QJSValue>().toVariant();
    return true;
}

bool WindowStage::show(const QString& screen, QString* error) {
    if (m_display == nullptr) {
        *error = QStringLiteral("no screens loaded");
        return false;
    }
    // What is written below is the name declaredScreen returns, not the caller's text; an empty
    // result means it was refused.
    const QString declared = declaredScreen(screens(), screen, error);
    if (declared.isEmpty())
        return false;
    if (!QQmlProperty::write(m_display, QStringLiteral("screen"), declared)) {
        *error = QStringLiteral("the display has no 'screen' property");
        return false;
    }
    return true;
}

void WindowStage::sendMouse(int type, const QPointF& scenePos) {
    // Qt wants the button that caused the event in button and those held after it in buttons.
    // Press is Left/Left, move is None/Left, release is Left/None, so a move here is always a
    // drag.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    const QPointF global = m_window->mapToGlobal(scenePos.toPoint());
    QMouseEvent ev(static_cast<QEvent::Type>(type), scenePos, scenePos, global, button, buttons,
                   Qt::NoModifier);
    // Stamped from the stage's clock, so handlers that measure time between events follow that
    // clock and not the wall.
    ev.setTimestamp(static_cast<ulong>(m_clock()));
    // sendEvent delivers before it returns: the handlers have run by then, and the event can live
    // on the stack.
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
    // pos is in the item's own coordinates. Without it the centre is used: an item of 200 x 80 is
    // hit at 100, 40.
    const QPointF local = pos != nullptr ? *pos : QPointF(item->width() / 2, item->height() / 2);
    const QPointF scene = item->mapToScene(local);
    // A scenario that taps something hidden under a pop-up is wrong; say so.
    const bool lands = kind != Pointer::Move && kind != Pointer::Release;
    // Move and release are exempt, so that a drag may end outside the item it is named after.
    if (lands && !QRectF(0, 0, item->width(), item->height()).contains(local)) {
        *error = QStringLiteral("%1, %2 lies outside '%3', which is %4 x %5")
                     .arg(local.x())
                     .arg(local.y())
                     .arg(target)
                     .arg(item->width())
                     .arg(item->height());
        return false;
    }
    // The display itself is exempt: a point on it means whatever lies there.
    if (lands && item != m_display) {
        QQuickItem* top = topItemAt(m_window->contentItem(), scene);
        // A hit on a descendant counts as a hit on the item, such as the label inside a button.
        if (top != item && !item->isAncestorOf(top)) {
            // Climbs to the nearest named ancestor, so a pop-up's unnamed background is reported
            // under the pop-up's name.
            QQuickItem* named = top;
            while (named != nullptr && named->objectName().isEmpty())
                named = named->parentItem();
            *error =
                named != nullptr
                    ? QStringLiteral("'%1' is covered by '%2' there")
                          .arg(target, named->objectName())
                    : QStringLiteral("'%1' is covered there by an item without a name").arg(target);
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
    // Both events go to the same scene point with no turn of the event loop between them, even if
    // the press moves the item.
    case Pointer::Tap:
        sendMouse(QEvent::MouseButtonPress, scene);
        sendMouse(QEvent::MouseButtonRelease, scene);
        break;
    }
    return true;
}

bool WindowStage::makeChrome() const {
    // Only a `chrome` that is exactly false leads to making it. A window without that property
    // yields an invalid variant, which differs from false, so nothing is written.
    if (m_window == nullptr || m_window->property("chrome") != QVariant(false))
        return false;
    // The window's loaders make them at once, laid out at the next frame.
    QQmlProperty::write(m_window, QStringLiteral("chrome"), true);
    return true;
}

bool WindowStage::makeScreens() const {
    // A display without this function counts as having nothing left to make.
    if (m_display == nullptr || m_display->metaObject()->indexOfMethod("makeScreens()") < 0)
        return false;
    // QML functions without type annotations return a QVariant, so the return argument must have
    // that type for the call to work.
    QVariant made;
    QMetaObject::invokeMethod(m_display, "makeScreens", Q_RETURN_ARG(QVariant, made));
    return made.toBool();
}

QQuickItem* WindowStage::item(const QString& name) const {
    if (m_window == nullptr)
        return nullptr;
    // "display" is a reserved name, answered before any search by objectName; the result is null
    // while no screens are loaded.
    if (name == QLatin1String("display"))
        return m_display.data();
    QString unused;
    return namedItem(name, &unused);
}

QImage WindowStage::grab() {
    // Let the window render what changed last, then take the frame.
    // The screens show no running countdown in a captured frame (`capturing`).
    QQmlProperty::write(m_window, QStringLiteral("capturing"), true);
    if (m_frameWait) {
        QEventLoop wait;
        // The timer ends the wait after 250 ms if no frame comes. The connection is made before
        // update() asks for one, so that frame's signal is not missed, and both die with the local
        // loop. Other events are handled during the wait too.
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
    // Reset only after the fallback above, which must also see the capturing state.
    QQmlProperty::write(m_window, QStringLiteral("capturing"), false);
    return image;
}

bool WindowStage::screenshot(const QString& name, bool displayOnly, QString* error) {
    if (m_window == nullptr) {
        *error = QStringLiteral("no window");
        return false;
    }
    if (m_screenshotDir.isEmpty()) {
        // Without a folder the command still succeeds, so a scenario with screenshots runs the
        // same without the option.
        std::printf("screenshot %s skipped: no --screenshot-dir\n", name.toUtf8().constData());
        std::fflush(stdout);
        return true;
    }
    // Made before the grab, so that a picture of the whole window includes the log and the panel.
    if (!displayOnly)
        makeChrome();
    QImage image = grab();
    if (displayOnly && m_display != nullptr)
        image = image.copy(
            m_display->mapRectToScene(QRectF(0, 0, m_display->width(), m_display->height()))
                .toAlignedRect());
    const QString path = QDir(m_screenshotDir).filePath(name + QStringLiteral(".png"));
    // Cropping a null image gives a null image, so this one test after the crop covers a failed
    // grab as well.
    if (image.isNull()) {
        *error =
            QStringLiteral("cannot write the screenshot %1: the window gave no picture").arg(path);
        m_reports->outputFailed();
        return false;
    }
    QString why;
    if (!savePng(image, path, &why)) {
        *error = QStringLiteral("cannot write the screenshot %1: %2").arg(path, why);
        m_reports->outputFailed();
        return false;
    }
    // Flushed so that a program reading stdout through a pipe learns of the file at once.
    std::printf("screenshot %s\n", QDir::toNativeSeparators(path).toUtf8().constData());
    std::fflush(stdout);
    return true;
}

} // namespace host

namespace host {

QImage WindowStage::picture(const QString& target, QString* error) {
    QQuickItem* item = nullptr;
    if (target == QLatin1String("display")) {
        item = m_display;
        if (item == nullptr) {
            *error = QStringLiteral("no screens loaded");
            return QImage();
        }
    } else if (target != QLatin1String("window")) {
        // Looked up before the grab, because the lookup may make the item that has to be in the
        // picture. For "window" item stays null and nothing is cropped.
        item = namedItem(target, error);
        if (item == nullptr)
            return QImage();
    }
    QImage image = grab();
    if (image.isNull()) {
        *error = QStringLiteral("the window gave no picture");
        return image;
    }
    // toAlignedRect rounds outwards, so partly covered pixels are kept: an item from x 10.4 to
    // 30.6 is cut from 10 to 31, 21 pixels wide.
    if (item != nullptr)
        image = image.copy(
            item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toAlignedRect());
    return image;
}

// On a mismatch got tells why, and settled false tells the caller that another look may still
// succeed.
bool WindowStage::pictureMatches(const PictureCheck& check, QString* got, bool* settled) {
    *settled = true;
    if (m_window == nullptr) {
        *got = QStringLiteral("no window");
        return false;
    }
    // An absolute file is used as it is. With base /a/tests, ../golden/x.png becomes
    // /a/golden/x.png.
    const QString goldenPath = QDir::cleanPath(QDir(m_goldenBase).filePath(check.file));
    // A missing or unreadable file leaves this null. The actual picture is taken all the same, and
    // a mismatch is then final, as looking again would not bring the file.
    const QImage golden(goldenPath);
    const QImage actual = picture(check.target, got);
    // settled is still true here: a picture that could not be taken is not retried.
    if (actual.isNull())
        return false;
    ImageTolerance tolerance;
    tolerance.channelTolerance = check.levels;
    tolerance.maxShare = check.share;
    const ImageComparison r = compareImages(actual, golden, tolerance);
    if (r.match)
        return true;
    // A picture still changing may match at a later look.
    *settled = golden.isNull();
    *got = golden.isNull() ? QStringLiteral("no golden picture %1").arg(goldenPath) : r.message;
    if (m_failureDir.isEmpty()) {
        *got += QStringLiteral("; no --junit or --screenshot-dir folder to keep the actual "
                               "picture in");
        return false;
    }
    // Beside the report, by the golden file's name: the next look replaces them.
    const QString base = QDir(m_failureDir).filePath(QFileInfo(check.file).completeBaseName());
    QStringList kept;
    QString why;
    // The difference picture is optional, and is tried only once the actual one is saved.
    if (!savePng(actual, base + QStringLiteral(".actual.png"), &why) ||
        (!r.diff.isNull() && !savePng(r.diff, base + QStringLiteral(".diff.png"), &why))) {
        m_reports->outputFailed();
        *got += QStringLiteral("; cannot keep the pictures in %1: %2").arg(m_failureDir, why);
        return false;
    }
    *got += QStringLiteral("; actual %1").arg(QDir::toNativeSeparators(base + ".actual.png"));
    if (!r.diff.isNull())
        *got += QStringLiteral(", difference %1").arg(QDir::toNativeSeparators(base + ".diff.png"));
    return false;
}

} // namespace host
