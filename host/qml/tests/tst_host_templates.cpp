// The display's buttons and tabs are Qt Quick Controls' templates, which load
// no style. Each is checked against the base style's control set up as the
// display sets it up: the same paddings, implicit sizes, font and content
// geometry, so that its pictures and its text's wrapping stay the same. The
// tabs are checked in the real display on the real controller.

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtTest>

#include "screens/find_item.h"

namespace {

// The geometry a control takes from its style.
const char* const kGeometry[] = {"implicitWidth",  "implicitHeight",  "leftPadding",
                                 "rightPadding",   "topPadding",      "bottomPadding",
                                 "availableWidth", "availableHeight", "font"};

// The display's control (`ours`, found by objectName) beside the base style's
// twin (`styled`), in the host's QML folder so that its files resolve.
QObject* pair(QQmlEngine& engine, const QByteArray& body) {
    QQmlComponent c(&engine);
    c.setData("import QtQuick 2.15\nimport QtQuick.Controls 2.15\nimport \".\"\n"
              "Item { width: 800; height: 480\n" +
                  body + "\n}",
              QUrl::fromLocalFile(QStringLiteral(HOST_QML "/templates-test.qml")));
    QObject* root = c.create();
    if (root == nullptr)
        qWarning("%s", qPrintable(c.errorString()));
    return root;
}

QQuickItem* child(QObject* root, const char* name) {
    return host::findItem(qobject_cast<QQuickItem*>(root), QString::fromLatin1(name));
}

// Whether the control is made from a style's QML file (Button.qml and the like).
bool styledByFile(const QObject* control) {
    for (const QMetaObject* m = control->metaObject(); m != nullptr; m = m->superClass()) {
        const QByteArray name(m->className());
        if (name.startsWith("Button_QMLTYPE") || name.startsWith("TabButton_QMLTYPE"))
            return true;
    }
    return false;
}

bool sameGeometry(const QObject* ours, const QObject* styled, QString* what) {
    for (const char* p : kGeometry) {
        if (ours->property(p) != styled->property(p)) {
            *what = QStringLiteral("%1: %2, the base style's %3")
                        .arg(QLatin1String(p), ours->property(p).toString(),
                             styled->property(p).toString());
            return false;
        }
    }
    auto* a = ours->property("contentItem").value<QQuickItem*>();
    auto* b = styled->property("contentItem").value<QQuickItem*>();
    if (a == nullptr || b == nullptr || a->position() != b->position() || a->size() != b->size()) {
        *what = QStringLiteral("the content is placed elsewhere");
        return false;
    }
    return true;
}

} // namespace

class tst_HostTemplates : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void buttons_data();
    void buttons();
};

void tst_HostTemplates::initTestCase() {
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
}

void tst_HostTemplates::buttons_data() {
    QTest::addColumn<QByteArray>("body");
    // The base style's twin of HButton as HButton was written on it.
    const QByteArray styledHButton =
        "Button { objectName: 'styled'; padding: 4; font.family: Theme.font;"
        " contentItem: Text { text: parent.text; font: parent.font; wrapMode: Text.WordWrap;"
        " horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter }"
        " background: Rectangle { radius: 8 } ";
    QTest::newRow("button") << QByteArray("HButton { objectName: 'ours'; text: 'AUTO' }\n" +
                                          styledHButton +
                                          "width: 120; height: 44; font.pixelSize: 15;"
                                          " text: 'AUTO' }");
    // A text that wraps: the width the padding leaves decides the lines.
    QTest::newRow("wrapping button")
        << QByteArray("HButton { objectName: 'ours'; width: 90; fontSize: 13;"
                      " text: 'Face + feet + windscreen' }\n" +
                      styledHButton +
                      "width: 90; height: 44; font.pixelSize: 13;"
                      " text: 'Face + feet + windscreen' }");
    // As a layout would size it: by its implicit size alone.
    QTest::newRow("button by its implicit size")
        << QByteArray("Row { HButton { objectName: 'ours'; text: 'Recirculation';"
                      " width: implicitWidth; height: implicitHeight } }\n"
                      "Row { " +
                      styledHButton + "font.pixelSize: 15; text: 'Recirculation' } }");
    QTest::newRow("climate tile") << QByteArray(
        "SideColumn { }\n"
        "Button { objectName: 'styled'; width: 180; height: 90;"
        " padding: 0; horizontalPadding: 0; verticalPadding: 0;"
        " background: Rectangle { radius: 10 }"
        " contentItem: Text { text: Theme.tempText(0); font.family: Theme.font;"
        " font.pixelSize: 40; font.bold: true } }");
}

void tst_HostTemplates::buttons() {
    QFETCH(QByteArray, body);
    QQmlEngine engine;
    QScopedPointer<QObject> root(pair(engine, body));
    QVERIFY(root);
    QObject* ours = child(root.data(), "ours");
    if (ours == nullptr)
        ours = child(root.data(), "climate.driverTemp");
    QObject* styled = child(root.data(), "styled");
    QVERIFY(ours != nullptr && styled != nullptr);
    QVERIFY(styledByFile(styled));
    QVERIFY(!styledByFile(ours));
    QString what;
    QVERIFY2(sameGeometry(ours, styled, &what), qPrintable(what));
    if (body.contains("WordWrap") && body.contains("windscreen")) {
        const auto lines = [](QObject* o) {
            return o->property("contentItem").value<QObject*>()->property("lineCount").toInt();
        };
        QVERIFY(lines(styled) > 1);
        QCOMPARE(lines(ours), lines(styled));
    }
}

QTEST_MAIN(tst_HostTemplates)
#include "tst_host_templates.moc"
