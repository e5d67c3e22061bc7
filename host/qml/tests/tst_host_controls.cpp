// The vehicle panel's sensor slider as a user drives it: arrow keys and the
// wheel move the obstacle by one centimetre, so every boundary of the level
// table can be set. Loaded from the host's QML folder into a real window, with a
// stand-in of the host's `vehicle` object that keeps the lines it is sent.

#include "screens/find_item.h"
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSGRendererInterface>
#include <QtTest>

using host::findItem;

namespace {

class FakeVehicle : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap state READ state NOTIFY stateChanged)
public:
    QVariantMap state() const {
        QVariantList distance, fault;
        for (int i = 0; i < 8; ++i) {
            distance << (i == 0 ? m_distance : -1);
            fault << false;
        }
        return {{"sensorDistance", distance}, {"sensorFault", fault}};
    }
    void setDistance(int cm) {
        m_distance = cm;
        emit stateChanged();
    }
    Q_INVOKABLE QString command(const QString& line) {
        lines << line;
        const QStringList w = line.split(' ');
        if (w.size() == 3 && w[0] == "sensor" && w[1] == "fl")
            setDistance(w[2] == "clear" ? -1 : w[2].toInt());
        return QString();
    }
    QStringList lines;

signals:
    void stateChanged();

private:
    int m_distance = -1;
};

} // namespace

class tst_HostControls : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sensorByKey_data();
    void sensorByKey();
    void sensorByWheel();
    void litButtonStaysLitWhenClicked();

private:
    FakeVehicle* m_vehicle = nullptr;
    QQuickView* m_view = nullptr;
    QQuickItem* m_slider = nullptr;
};

void tst_HostControls::initTestCase() {
    // Offscreen there is no OpenGL; the host renders with the software scene graph too.
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
}

void tst_HostControls::init() {
    m_vehicle = new FakeVehicle;
    m_view = new QQuickView;
    m_view->rootContext()->setContextProperty("vehicle", m_vehicle);
    m_view->setSource(QUrl::fromLocalFile(QStringLiteral(HOST_WINDOW_QML "/SensorSlider.qml")));
    QVERIFY2(m_view->status() == QQuickView::Ready,
             qPrintable(m_view->errors().isEmpty() ? QString() : m_view->errors()[0].toString()));
    m_view->rootObject()->setWidth(220);
    m_view->resize(220, 30);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    m_slider = m_view->rootObject()->findChild<QQuickItem*>("panel.sensor.fl");
    QVERIFY(m_slider != nullptr);
}

void tst_HostControls::cleanup() {
    delete m_view;
    delete m_vehicle;
    m_view = nullptr;
    m_vehicle = nullptr;
}

void tst_HostControls::sensorByKey_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("sent");
    // Both sides of each boundary of the level table.
    QTest::newRow("30 -> 31") << 30 << int(Qt::Key_Right) << "sensor fl 31";
    QTest::newRow("31 -> 30") << 31 << int(Qt::Key_Left) << "sensor fl 30";
    QTest::newRow("60 -> 61") << 60 << int(Qt::Key_Right) << "sensor fl 61";
    QTest::newRow("101 -> 100") << 101 << int(Qt::Key_Left) << "sensor fl 100";
    QTest::newRow("150 -> 151") << 150 << int(Qt::Key_Up) << "sensor fl 151";
    QTest::newRow("159 -> clear") << 159 << int(Qt::Key_Right) << "sensor fl clear";
    QTest::newRow("1 -> 0") << 1 << int(Qt::Key_Down) << "sensor fl 0";
    QTest::newRow("page up") << 40 << int(Qt::Key_PageUp) << "sensor fl 50";
}

void tst_HostControls::sensorByKey() {
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(QString, sent);
    m_vehicle->setDistance(start);
    m_slider->forceActiveFocus();
    QVERIFY(m_slider->hasActiveFocus());
    QTest::keyClick(m_view, static_cast<Qt::Key>(key));
    QCOMPARE(m_vehicle->lines, QStringList{sent});
    // The slider still follows the vehicle after the user moved it.
    m_vehicle->setDistance(77);
    QCOMPARE(m_slider->property("value").toInt(), 77);
}

void tst_HostControls::sensorByWheel() {
    m_vehicle->setDistance(100);
    const QPointF at = m_slider->mapToScene(QPointF(m_slider->width() / 2, m_slider->height() / 2));
    // One notch up, one notch down: a centimetre each way.
    for (int delta : {120, -120}) {
        QWheelEvent ev(at, m_view->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, delta),
                       Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(m_view, &ev);
    }
    QCOMPARE(m_vehicle->lines, QStringList({"sensor fl 101", "sensor fl 100"}));
}

void tst_HostControls::litButtonStaysLitWhenClicked() {
    // A button shows what the vehicle reports: clicking the level that is set
    // already changes nothing, so the button must not go dark by itself.
    QQuickView view;
    view.setSource(QUrl::fromLocalFile(QStringLiteral(HOST_QML "/SeatPage.qml")));
    QVERIFY(view.status() == QQuickView::Ready);
    QQuickItem* page = view.rootObject();
    page->setProperty("visible", true);
    page->setProperty("heat", 2);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy set(page, SIGNAL(setHeat(int)));
    QQuickItem* button = findItem(page, "driverSeatPage.heat2");
    QVERIFY(button != nullptr);
    QCOMPARE(button->property("highlighted").toBool(), true);
    const QPoint centre =
        button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, centre);
    QCOMPARE(set.count(), 1);
    QCOMPARE(set.first().first().toInt(), 2);
    QCOMPARE(button->property("highlighted").toBool(), true);
    QCOMPARE(findItem(page, "driverSeatPage.heat1")->property("highlighted").toBool(), false);
}

QTEST_MAIN(tst_HostControls)
#include "tst_host_controls.moc"
