#ifndef HOST_STAGE_H
#define HOST_STAGE_H

// The stage: the host's window and the screens in it as commands drive them,
// `show`, the pointer (tap, press, move, release on a named item) and
// screenshots of the window or of the display alone.

#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>

#include <functional>

#include "commands/commands.h"
#include "commands/expect.h"

namespace host {

class Reports;

class WindowStage : public Stage {
public:
    // clock stamps the pointer's events; a failed screenshot goes to reports.
    WindowStage(const QString& screenshotDir, std::function<qint64()> clock, Reports* reports);

    // Makes the screenshot folder, when one is given.
    bool open(QString* error);
    void setWindow(QQuickWindow* window) { m_window = window; }
    // The root item of the screens, again after each reload.
    void setDisplay(QQuickItem* display) { m_display = display; }
    // Whether a screenshot first waits for the window's next frame (up to a
    // quarter second). Not when only the clients move the clock: the frame
    // would never come; the picture is rendered as it is taken all the same.
    void setFrameWait(bool on) { m_frameWait = on; }
    QQuickWindow* window() const { return m_window; }
    QQuickItem* display() const { return m_display; }
    // The display's `screen`, or why there is none.
    QString screen() const;
    // The window's item of that name ("display": the screens' root), made
    // first if it belongs to what a window without a display leaves out (the
    // log, the panel) or to a screen not shown yet; null when there is none.
    QQuickItem* item(const QString& name) const;
    // The screens the display declares in its `screens` list.
    QStringList screens() const;
    // A property of the window's item of that objectName, as QML reads it.
    bool itemValue(const QString& item, const QString& property, QVariant* value,
                   QString* error) const;

    // Where `expect image` finds golden files given by a relative path, and
    // where it keeps the actual and difference pictures of a mismatch ("": not kept).
    void setPictureFolders(const QString& goldenBase, const QString& failures) {
        m_goldenBase = goldenBase;
        m_failureDir = failures;
    }
    bool pictureMatches(const PictureCheck& check, QString* got, bool* settled);

    bool show(const QString& screen, QString* error) override;
    bool pointer(Pointer kind, const QString& target, const QPointF* pos, QString* error) override;
    bool screenshot(const QString& name, bool displayOnly, QString* error) override;
    bool takesScreenshots() const override { return !m_screenshotDir.isEmpty(); }

private:
    void sendMouse(int type, const QPointF& scenePos);
    QImage grab();
    // Makes the log and the panel if the window has left them out; whether it did.
    bool makeChrome() const;
    // Makes the items of the display's screens not shown yet, where it makes
    // them when first shown (its makeScreens()); whether there were any.
    bool makeScreens() const;

    // The named item in the window (made first if it is one of the log's or the
    // panel's, left out so far), or nullptr and a message with the nearest names.
    QQuickItem* namedItem(const QString& name, QString* error) const;
    // The window's picture, or the display's or an item's part of it.
    QImage picture(const QString& target, QString* error);

    QString m_screenshotDir;
    QString m_goldenBase;
    QString m_failureDir;
    std::function<qint64()> m_clock;
    Reports* m_reports;
    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_display;
    bool m_frameWait = true;
};

} // namespace host

#endif
