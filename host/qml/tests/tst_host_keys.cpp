// The host window's keys: 1 to 5 pick the screens, Esc closes the pop-up page
// on top, Ctrl+Q quits, and a text field keeps the digits typed into it. The
// shortcuts are checked in a real window on a stand-in display; which page Esc
// closes is checked on the climate screen bound to the real controller.

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtTest>

#include "plugin_fixture.h"

namespace {

// The stub offers the display's side of the shortcuts: a list of screens to pick from, the current
// one, and closePage(), which only counts its calls. The two aliases let the C++ tests reach the
// items from the root object. The window must be visible, as it could not become active otherwise.
const char kKeysWindow[] = R"(
import QtQuick 2.15
import QtQuick.Window 2.15
Window {
    width: 200; height: 100; visible: true
    property alias stub: stub
    property alias field: field
    Item {
        id: stub
        property string screen: "climate"
        property var screens: [["climate", ""], ["parking", ""], ["camera", ""],
                               ["surround", ""], ["system", ""]]
        property int closed: 0
        function closePage() { closed++ }
    }
    TextInput { id: field; width: 100; height: 20 }
    HostShortcuts { display: stub }
}
)";

} // namespace

// The first two tests press keys in the small window from keysWindow(), each with an engine of its
// own. The last one sends no key: it calls the climate screen's functions directly, so the link
// from Esc to closePage() is covered by shortcuts() alone.
class tst_HostKeys : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void shortcuts_data();
    void shortcuts();
    void textFieldKeepsDigits();
    void escClosesTheTopPage();

private:
    // The caller owns the returned window, or gets null with the QML errors logged. The engine
    // must outlive it, so callers declare the engine first and the pointer after it.
    QObject* keysWindow(QQmlEngine& engine);
};

void tst_HostKeys::initTestCase() {
    // Qt takes the backend only before the first QQuickWindow is made, so this has to happen ahead
    // of all tests.
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
}

QObject* tst_HostKeys::keysWindow(QQmlEngine& engine) {
    // Placed in the window's QML folder, so that HostShortcuts resolves.
    QQmlComponent c(&engine);
    // The file name need not exist: the text comes from memory, and the URL only serves as the
    // base for finding types and relative paths.
    c.setData(kKeysWindow, QUrl::fromLocalFile(QStringLiteral(HOST_WINDOW_QML "/keys-test.qml")));
    QObject* w = c.create();
    if (w == nullptr)
        qWarning("%s", qPrintable(c.errorString()));
    return w;
}

void tst_HostKeys::shortcuts_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<int>("closed");
    QTest::addColumn<int>("quits");
    QTest::newRow("1") << int(Qt::Key_1) << 0 << "climate" << 0 << 0;
    QTest::newRow("2") << int(Qt::Key_2) << 0 << "parking" << 0 << 0;
    QTest::newRow("3") << int(Qt::Key_3) << 0 << "camera" << 0 << 0;
    QTest::newRow("4") << int(Qt::Key_4) << 0 << "surround" << 0 << 0;
    QTest::newRow("5") << int(Qt::Key_5) << 0 << "system" << 0 << 0;
    // The list has five screens, so a sixth key must leave the current one alone.
    QTest::newRow("6 is no screen") << int(Qt::Key_6) << 0 << "climate" << 0 << 0;
    QTest::newRow("Esc") << int(Qt::Key_Escape) << 0 << "climate" << 1 << 0;
    QTest::newRow("Ctrl+Q") << int(Qt::Key_Q) << int(Qt::ControlModifier) << "climate" << 0 << 1;
    QTest::newRow("Q alone") << int(Qt::Key_Q) << 0 << "climate" << 0 << 0;
}

void tst_HostKeys::shortcuts() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, screen);
    QFETCH(int, closed);
    QFETCH(int, quits);
    QQmlEngine engine;
    // A plain QQmlEngine only emits quit() and does not end the program, so the request can be
    // counted while the test goes on.
    QSignalSpy quit(&engine, &QQmlEngine::quit);
    QScopedPointer<QObject> root(keysWindow(engine));
    QVERIFY(root);
    auto* window = qobject_cast<QQuickWindow*>(root.data());
    QVERIFY(window != nullptr);
    window->requestActivate();
    // Window shortcuts work only in the active window; a key sent earlier could be lost.
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
    QObject* stub = root->property("stub").value<QObject*>();
    QCOMPARE(stub->property("screen").toString(), screen);
    QCOMPARE(stub->property("closed").toInt(), closed);
    QCOMPARE(quit.count(), quits);
}

void tst_HostKeys::textFieldKeepsDigits() {
    QQmlEngine engine;
    QScopedPointer<QObject> root(keysWindow(engine));
    QVERIFY(root);
    auto* window = qobject_cast<QQuickWindow*>(root.data());
    window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(window));
    auto* field = root->property("field").value<QQuickItem*>();
    field->forceActiveFocus();
    // The letters have no shortcut, but 3 would pick the camera screen. The focused field claims a
    // printable key before the shortcuts get it, so the digit ends up in the text and the screen
    // stays on climate.
    for (char ch : {'p', 'd', 'c', '3'})
        QTest::keyClick(window, ch);
    QCOMPARE(field->property("text").toString(), QStringLiteral("pdc3"));
    QCOMPARE(root->property("stub").value<QObject*>()->property("screen").toString(),
             QStringLiteral("climate"));
}

void tst_HostKeys::escClosesTheTopPage() {
    QQmlEngine engine;
    CACCtrl* ctrl = fixture::startPlugin(engine);
    QVERIFY(ctrl != nullptr);
    QQmlComponent c(&engine, QUrl::fromLocalFile(QStringLiteral(HOST_QML "/ClimateScreen.qml")));
    QScopedPointer<QObject> screen(c.create());
    QVERIFY2(screen, qPrintable(c.errorString()));
    auto pages = [&] {
        QVariant v;
        // A function written in QML returns its value as a QVariant when called from C++, so that
        // is the type to ask for here. The map is fetched anew on each call and shows the state
        // after the last change.
        QMetaObject::invokeMethod(screen.data(), "pages", Q_RETURN_ARG(QVariant, v));
        return v.toMap();
    };
    auto closeTop = [&] {
        QVariant closed;
        QMetaObject::invokeMethod(screen.data(), "closeTopPage", Q_RETURN_ARG(QVariant, closed));
        return closed.toBool();
    };
    // The adjustment page with the driver temperature page beside it, as the
    // header opens them.
    ctrl->setAdjustmentPageStatus();
    // Both pages have to be open together, or the order of closing below would show nothing.
    ctrl->setDriverTempPageStatus();
    QCOMPARE(pages().value("adjustment").toBool(), true);
    QCOMPARE(pages().value("driverTemp").toBool(), true);
    QVERIFY(closeTop());
    QCOMPARE(pages().value("driverTemp").toBool(), false); // the one on top first
    QCOMPARE(pages().value("adjustment").toBool(), true);
    QVERIFY(closeTop());
    QCOMPARE(pages().value("adjustment").toBool(), false);
    // False tells the caller that no page was open, which differs from having closed one.
    QVERIFY(!closeTop()); // nothing left to close
    // A seat page closes the others; Esc closes it.
    ctrl->setPassengerSeatPageStatus();
    QCOMPARE(pages().value("passengerSeat").toBool(), true);
    QVERIFY(closeTop());
    QCOMPARE(pages().value("passengerSeat").toBool(), false);
    // Asks the controller itself, so the page has to be closed there and not just hidden by the
    // screen.
    QCOMPARE(ctrl->getPassengerSeatPageStatus(), 1);
}

QTEST_MAIN(tst_HostKeys)
#include "tst_host_keys.moc"
