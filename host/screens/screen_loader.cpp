/*
 * Loads the screens' entry file into the window's slot item and replaces the previous screens only
 * once the new ones are complete. attach() has to come first: it finds the slot, ties its property
 * changes to handOver() and makes the first load. For a followed folder, file changes then restart
 * a debounce timer, whose timeout renews the watch list, compares the folder's signature and calls
 * load() when it differs. A failed load keeps the old display and shows the errors in a banner.
 * Two free functions check a screens folder and copy the built-in files into one.
 */
#include "screens/screen_loader.h"

#include "base/error_line.h"
#include "base/output.h"
#include "screens/find_item.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJSValue>
#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>

#include <cstdio>

namespace host {

const char kScreensEntry[] = "Display.qml";

namespace {

const char kBuiltIn[] = ":/qml";
// The host's own window below the screens' folder: never exported.
const char kWindowFolder[] = "window/";
// How long a folder must be quiet before it is loaded again: editors save in
// several steps (a temporary file, a rename, a second write).
const int kDebounceMs = 300;

QString where(const QUrl& url) {
    return url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toString();
}

QStringList describe(const QList<QQmlError>& errors) {
    QStringList out;
    for (const QQmlError& e : errors) {
        QString at = where(e.url());
        if (e.line() > 0)
            at += QStringLiteral(":%1").arg(e.line());
        if (e.line() > 0 && e.column() > 0)
            at += QStringLiteral(":%1").arg(e.column());
        out << QStringLiteral("%1: %2").arg(at, e.description());
    }
    return out;
}

// Goes the way of QML's own destroy(): its bindings stop first, so that nothing
// re-evaluates against parents that are going away.
void destroyScreens(QQmlEngine* engine, QQuickItem* item) {
    // Null on the first load, when there are no earlier screens to remove.
    if (item == nullptr)
        return;
    // Hidden at once, because destroy() deletes the item only later.
    item->setVisible(false);
    // destroy() refuses an object that C++ owns, and load() made this one C++-owned, so the
    // ownership has to change first.
    QQmlEngine::setObjectOwnership(item, QQmlEngine::JavaScriptOwnership);
    engine->newQObject(item).property(QStringLiteral("destroy")).call();
}

} // namespace

bool checkScreensFolder(const QString& dir, QString* error) {
    const QFileInfo info(dir);
    if (!info.isDir()) {
        *error = QStringLiteral("--qml %1: no such folder").arg(dir);
        return false;
    }
    if (!QFileInfo(QDir(dir).filePath(kScreensEntry)).isFile()) {
        *error = QStringLiteral("--qml %1 has no %2, the screens' entry file (see --export-qml)")
                     .arg(dir, kScreensEntry);
        return false;
    }
    return true;
}

// Works in three passes: read every built-in file, test every target name, then write. A name that
// is already taken is therefore found before the first file is written.
int exportScreens(const QString& dir, QString* error) {
    // Every built-in file by its path below the resource folder.
    QMap<QString, QByteArray> files;
    QDirIterator it(kBuiltIn, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read the built-in %1").arg(f.fileName());
            return -1;
        }
        // Cuts the resource prefix and its slash, six characters in all: ":/qml/Display.qml"
        // becomes "Display.qml".
        files.insert(f.fileName().mid(int(qstrlen(kBuiltIn)) + 1), f.readAll());
    }
    QStringList out;
    for (auto f = files.begin(); f != files.end(); ++f)
        if (!f.key().startsWith(QLatin1String(kWindowFolder)))
            out << f.key();
    const QDir target(dir);
    for (const QString& name : out) {
        if (QFileInfo::exists(target.filePath(name))) {
            *error = QStringLiteral("%1 exists already; export into a new or empty folder")
                         .arg(QDir::toNativeSeparators(target.filePath(name)));
            return -1;
        }
    }
    for (const QString& name : out) {
        const QString path = target.filePath(name);
        // This preset reason is the one reported when mkpath() fails, since the || then skips
        // saveWhole(), which is given &why for its own.
        QString why = QStringLiteral("cannot create its folder");
        if (!QDir().mkpath(QFileInfo(path).absolutePath()) ||
            !saveWhole(path, files.value(name), &why)) {
            *error = QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(path), why);
            return -1;
        }
    }
    return out.size();
}

ScreenLoader::ScreenLoader(QQmlEngine* engine, const QString& folder, bool follow)
    : m_engine(engine), m_folder(folder), m_follow(follow) {
    m_entry = folder.isEmpty()
                  ? QUrl(QStringLiteral("qrc:/qml/%1").arg(kScreensEntry))
                  : QUrl::fromLocalFile(
                        QFileInfo(QDir(folder).filePath(kScreensEntry)).absoluteFilePath());
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(kDebounceMs);
    // start() on a running timer restarts it, so a burst of changes ends in one timeout: changes
    // at 0, 200 and 400 ms give a single check at 700 ms.
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, &m_debounce, qOverload<>(&QTimer::start));
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_debounce,
            qOverload<>(&QTimer::start));
    connect(&m_debounce, &QTimer::timeout, this, [this] {
        // Comes before the signature test, so that replaced files and new subfolders are watched
        // again even when that test finds nothing to reload.
        watch();
        // Editors' swap, backup and lock files change too; only the folder's
        // own files make a reload.
        const QString now = signature();
        if (now == m_signature)
            return;
        // Stored before the load and whatever its outcome: screens that fail are not tried again
        // until the folder's content changes once more.
        m_signature = now;
        load();
    });
}

QQuickItem* ScreenLoader::display() const {
    return m_display;
}

bool ScreenLoader::attach(QQuickWindow* window, QString* error) {
    m_slot = findItem(window->contentItem(), QStringLiteral("screens"));
    if (m_slot == nullptr) {
        *error = QStringLiteral("the host's window has no item named 'screens'");
        return false;
    }
    const QMetaObject* slotMeta = m_slot->metaObject();
    // The slot's properties are declared in QML and known only at run time, so their notify
    // signals are connected through meta-methods. handOver() takes no arguments and thus fits a
    // notify signal of any signature.
    const QMetaMethod forward = metaObject()->method(metaObject()->indexOfSlot("handOver()"));
    // Starting at QQuickItem's own property count skips what every item has, such as width or
    // visible, and leaves the properties added on top of it.
    for (int i = QQuickItem::staticMetaObject.propertyCount(); i < slotMeta->propertyCount(); ++i) {
        const QMetaProperty p = slotMeta->property(i);
        if (p.hasNotifySignal() && QByteArray(p.name()) != "display")
            connect(m_slot, p.notifySignal(), this, forward);
    }
    if (m_folder.isEmpty()) {
        if (!load()) {
            *error = QStringLiteral("the QML screens did not load");
            return false;
        }
        return true;
    }
    if (!m_follow) {
        // No fix can follow: a folder that does not load ends the run.
        if (!load()) {
            *error = QStringLiteral("the screens of %1 did not load").arg(m_folder);
            return false;
        }
        return true;
    }
    // The order matters: with the watch set and the signature taken before the load, a file saved
    // while the screens are loading still raises a change and differs from the stored signature.
    watch();
    m_signature = signature();
    load(); // with an error, the window says so and the folder is watched for the fix
    return true;
}

QString ScreenLoader::signature() const {
    QStringList entries;
    const QDir folder(m_folder);
    QDirIterator it(m_folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = it.fileName();
        // Hidden below the folder; the folder's own path may hold hidden
        // folders (~/.config/...) or "..".
        const QString inside = folder.relativeFilePath(path);
        if (name.endsWith('~') || name.startsWith('#') || inside.startsWith('.') ||
            inside.contains(QLatin1String("/.")))
            continue;
        // By content: two saves within a file system's time step look alike otherwise.
        QFile f(path);
        // An unreadable file gets a fixed mark in place of its hash, so the signature changes when
        // the file becomes readable again.
        const QByteArray hash = f.open(QIODevice::ReadOnly)
                                    ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5)
                                    : QByteArray("unreadable");
        entries << path + ' ' + QString::fromLatin1(hash.toHex());
    }
    // QDirIterator promises no order; without sorting, an unchanged folder could give a different
    // signature.
    entries.sort();
    return entries.join('\n');
}

// Watches folders as well as files: a folder reports entries that are added, removed or renamed, a
// file reports edits to its content. Calling it repeatedly is fine, as only paths not yet watched
// are added.
void ScreenLoader::watch() {
    QStringList paths{m_folder};
    QDirIterator it(m_folder, QDir::AllEntries | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    // Files replaced by a rename have dropped out of the watcher; add them again.
    const QStringList now = m_watcher.files() + m_watcher.directories();
    const QSet<QString> watched(now.begin(), now.end());
    QStringList added;
    for (const QString& p : paths)
        if (!watched.contains(p))
            added << p;
    if (!added.isEmpty())
        m_watcher.addPaths(added);
}

// Builds the new root item completely before m_display is touched, so each error path can return
// with the previous screens still in place. A root item that fails in completeCreate() is
// destroyed here.
bool ScreenLoader::load() {
    if (m_slot == nullptr)
        return false; // the window is gone
    // Files on disk change between loads; compile them anew.
    if (!m_folder.isEmpty())
        m_engine->clearComponentCache();
    // The component's status is read right below, so compiling has to finish within this
    // constructor; the entry is a local or resource file, which allows that.
    QQmlComponent component(m_engine, m_entry, QQmlComponent::PreferSynchronous);
    QStringList errors;
    QQuickItem* item = nullptr;
    QList<QByteArray> handed;
    if (component.isError()) {
        errors = describe(component.errors());
    } else {
        // In the window's context: torn down with the window, before its items go.
        QQmlContext* context = qmlContext(m_slot);
        QObject* object =
            component.beginCreate(context != nullptr ? context : m_engine->rootContext());
        item = qobject_cast<QQuickItem*>(object);
        if (object != nullptr && item == nullptr) {
            // beginCreate() has to be paired with completeCreate(), even for an object that is
            // about to be thrown away.
            component.completeCreate();
            object->deleteLater();
            errors
                << QStringLiteral("%1: the root of the screens is not an Item").arg(where(m_entry));
        } else if (item == nullptr) {
            errors = describe(component.errors());
        } else {
            // The loader holds the item only through a QPointer, which does not keep it alive; C++
            // ownership stops the JavaScript garbage collector from deleting it.
            QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
            if (item->objectName().isEmpty())
                item->setObjectName(QStringLiteral("display"));
            // The window's settings for the screens, before they complete.
            const QMetaObject* slotMeta = m_slot->metaObject();
            for (int i = QQuickItem::staticMetaObject.propertyCount();
                 i < slotMeta->propertyCount(); ++i) {
                const QByteArray name = slotMeta->property(i).name();
                // Only names the root item declares are set, because setProperty() with an unknown
                // name would quietly add a dynamic property. `display` is left out as it carries
                // the root item itself.
                if (name != "display" && item->metaObject()->indexOfProperty(name) >= 0) {
                    handed << name;
                    item->setProperty(name, m_slot->property(name));
                }
            }
            // The QObject parent ties the item's lifetime to the slot, the parent item puts it
            // into the picture. Both are set before completeCreate(), so that bindings on `parent`
            // find the slot when they first run.
            item->setParent(m_slot);
            item->setParentItem(m_slot);
            component.completeCreate();
            if (component.isError()) {
                errors = describe(component.errors());
                destroyScreens(m_engine, item);
                item = nullptr;
            } else if (m_display != nullptr && item->property("screen").isValid()) {
                // Stay on the screen being worked on; after the screens' own
                // start, which may pick their first screen.
                item->setProperty("screen", m_display->property("screen"));
            }
        }
    }
    // Reached with errors from compiling, creating or completing alike. m_display and m_handed are
    // still those of the last good load, so handOver() keeps serving the screens that stay.
    if (!errors.isEmpty()) {
        ++m_failures;
        m_errors = errors;
        for (const QString& e : errors)
            errorLine(e);
        errorLine(m_display != nullptr
                      ? QStringLiteral("the screens did not load; the previous ones stay")
                      : QStringLiteral("the screens did not load; none are shown until fixed"));
        showErrors();
        return false;
    }
    // The old screens go last: the slot's `display` property and the listeners of displayChanged()
    // get the new item while the old one still exists, so nobody is left holding a deleted item in
    // between.
    QQuickItem* old = m_display;
    m_display = item;
    m_handed = handed;
    if (m_slot->metaObject()->indexOfProperty("display") >= 0)
        m_slot->setProperty("display", QVariant::fromValue<QObject*>(item));
    m_errors.clear();
    showErrors();
    ++m_loads;
    emit displayChanged(item);
    destroyScreens(m_engine, old);
    if (!m_folder.isEmpty()) {
        std::printf("screens %s %s\n", m_loads == 1 ? "loaded" : "reloaded",
                    where(m_entry).toUtf8().constData());
        // Output into a pipe is buffered; flushing lets a reader see the line at once.
        std::fflush(stdout);
    }
    return true;
}

// Sends every shared property again, whichever one changed, since the slot is not told which
// signal called it. The pointers turn null by themselves when the window's items are destroyed.
void ScreenLoader::handOver() {
    if (m_display == nullptr || m_slot == nullptr)
        return;
    for (const QByteArray& name : qAsConst(m_handed))
        m_display->setProperty(name, m_slot->property(name));
}

// Brings the banner in line with m_errors. It is created at the first error, then kept and only
// hidden or shown, so screens that load cleanly from the start never build it.
void ScreenLoader::showErrors() {
    if (m_errors.isEmpty()) {
        if (m_banner != nullptr)
            m_banner->setVisible(false);
        return;
    }
    if (m_banner == nullptr) {
        QQmlComponent banner(m_engine, QUrl(QStringLiteral("qrc:/qml/window/ScreenErrors.qml")));
        QQmlContext* context = qmlContext(m_slot);
        m_banner = qobject_cast<QQuickItem*>(
            banner.create(context != nullptr ? context : m_engine->rootContext()));
        if (m_banner == nullptr) {
            // The errors themselves are not lost here: load() has passed them to errorLine()
            // already.
            errorLine(QStringLiteral("cannot show the errors in the window: %1")
                          .arg(describe(banner.errors()).join("; ")));
            return;
        }
        QQmlEngine::setObjectOwnership(m_banner, QQmlEngine::CppOwnership);
        m_banner->setParent(m_slot);
        m_banner->setParentItem(m_slot);
    }
    m_banner->setProperty("text", m_errors.join('\n'));
    // Lets the banner tell apart errors over screens that stay from errors with nothing to show.
    m_banner->setProperty("kept", m_display != nullptr);
    m_banner->setVisible(true);
}

QVariantMap ScreenLoader::state() const {
    QVariantMap m;
    m["entry"] = where(m_entry);
    m["folder"] = m_folder.isEmpty() ? QString() : QFileInfo(m_folder).absoluteFilePath();
    m["loads"] = m_loads;
    m["failures"] = m_failures;
    // False for the built-in screens even when the loader was made with follow true, its default,
    // since only a folder is watched.
    m["follows"] = !m_folder.isEmpty() && m_follow;
    m["errors"] = m_errors;
    return m;
}

} // namespace host
