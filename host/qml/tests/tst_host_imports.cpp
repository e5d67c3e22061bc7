// What the display and the window import: neither loads Qt Quick Controls
// with its style, which only the signal log and the vehicle panel bring, when
// a picture or a command makes them. Compiling a file loads what it imports.

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

class tst_HostImports : public QObject {
    Q_OBJECT
private slots:
    void noStyleUntilTheLogAndPanel();
};

namespace {

bool controlsLoaded() {
    return qmlTypeId("QtQuick.Controls", 2, 15, "Button") != -1;
}

} // namespace

void tst_HostImports::noStyleUntilTheLogAndPanel() {
    QVERIFY(!controlsLoaded());
    QQmlEngine engine;
    for (const char* file : {"Display.qml", "window/main.qml"}) {
        QQmlComponent c(&engine, QUrl::fromLocalFile(QStringLiteral(HOST_QML "/") + file));
        QVERIFY2(c.isReady(), qPrintable(c.errorString()));
        QVERIFY2(!controlsLoaded(), file);
    }
    for (const char* file : {"window/SignalLog.qml", "window/VehiclePanel.qml"}) {
        QQmlComponent c(&engine, QUrl::fromLocalFile(QStringLiteral(HOST_QML "/") + file));
        QVERIFY2(c.isReady(), qPrintable(c.errorString()));
        QVERIFY2(controlsLoaded(), file);
    }
}

QTEST_MAIN(tst_HostImports)
#include "tst_host_imports.moc"
