#ifndef HOST_SCREEN_LOADER_H
#define HOST_SCREEN_LOADER_H

// The HMI's screens inside the host's window: the built-in ones from the
// resources, or those of a folder (--qml DIR), reloaded whenever a file in it
// changes (on the virtual clock: loaded once). A reload keeps the vehicle, the plug-in and the
// window; a screens file with an error is reported in the window and on stderr, and the last good
// screens stay until it is fixed.

#include <QFileSystemWatcher>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

class QQmlEngine;
class QQuickWindow;

namespace host {

// The entry file of a screens folder: the root item of the head unit's display.
extern const char kScreensEntry[];

// True when dir is a folder holding the entry file; otherwise one message.
bool checkScreensFolder(const QString& dir, QString* error);

// Copies the built-in screens out of the resources into dir (created when
// missing): every file of the screens' folder, not the host's window around
// them. Never overwrites a file. Returns the number of files written, or -1.
int exportScreens(const QString& dir, QString* error);

class ScreenLoader : public QObject {
    Q_OBJECT
public:
    // folder empty: the built-in screens. follow: a folder's screens load again
    // whenever a file in it changes; otherwise once.
    ScreenLoader(QQmlEngine* engine, const QString& folder, bool follow = true);

    // Loads the screens into the window's item named "screens". False only when
    // the window has no such item, or the built-in screens do not load. The
    // QML properties that the window declares on that item (a `still` flag,
    // say) are handed to the screens' root item, now and on every change; a
    // property `display` there gets the root item itself.
    bool attach(QQuickWindow* window, QString* error);

    QQuickItem* display() const;
    // Where the screens come from, how often they loaded and the current errors.
    QVariantMap state() const;

signals:
    void displayChanged(QQuickItem* display);

private slots:
    void handOver();

private:
    bool load();
    void watch();
    // The folder's own files by path and content, to tell a change of them.
    QString signature() const;
    void showErrors();

    QQmlEngine* m_engine;
    QString m_folder;
    bool m_follow;
    QUrl m_entry;
    QPointer<QQuickItem> m_slot;
    QPointer<QQuickItem> m_display;
    QPointer<QQuickItem> m_banner;
    QList<QByteArray> m_handed; // the slot's properties that the root item has too
    QFileSystemWatcher m_watcher;
    QTimer m_debounce;
    QString m_signature;
    int m_loads = 0;
    int m_failures = 0;
    QStringList m_errors;
};

} // namespace host

#endif
