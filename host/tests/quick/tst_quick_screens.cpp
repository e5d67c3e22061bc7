// Qt Quick Test runner for the screens' own components. Like hmi-host it loads
// libacCtrl.so by path, starts it with the engine's root context under the name
// `acCtrl` and puts the simulated vehicle behind it; the tests also get
// `vehicle`, which speaks the host's command language and shows what the
// plug-in sent, and `pixels`, which counts colours of what an item shows.

#include <QPixmap>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QtQuickTest>

#include <cstdio>

#include "commands/commands.h"
#include "app/plugin_loader.h"
#include "vehicle.h"

namespace {

class TestVehicle : public QObject {
    Q_OBJECT
public:
    explicit TestVehicle(sim::vehicle::Vehicle* vehicle) { m_context.vehicle = vehicle; }
    void setStarted() { m_context.started = true; }

    // Runs one vehicle command line ("sensor rlm 25"); returns "" or the error.
    Q_INVOKABLE QString command(const QString& line) {
        host::Command c;
        QString error;
        if (!host::parseCommand(host::splitWords(line), &c, &error))
            return error;
        if (c.kind == host::Command::Host)
            return QStringLiteral("'%1' drives the host window, which tests do not have").arg(line);
        return c.run(m_context, &error) ? QString() : error;
    }

    // The payloads of the commands the plug-in sent under opcode, oldest first,
    // each as a list of byte values.
    Q_INVOKABLE QVariantList sent(int opcode) const {
        QVariantList out;
        for (const sim::Record& r : sim::records("core_rpc_send_command")) {
            if (int(r.opcode) != opcode)
                continue;
            QVariantList bytes;
            for (uint8_t b : r.bytes)
                bytes << int(b);
            out << QVariant(bytes);
        }
        return out;
    }

    Q_INVOKABLE void clearRecords() { sim::clearRecords(); }

private:
    host::Context m_context;
};

class Pixels : public QObject {
    Q_OBJECT
public:
    // How many pixels of each named colour (name -> "#rrggbb") each quarter of
    // item shows: {topLeft: {name: n, ...}, topRight, bottomLeft, bottomRight}.
    Q_INVOKABLE QVariantMap coloursByQuarter(QQuickItem* item, const QVariantMap& colours) const {
        QVariantMap out;
        if (item == nullptr || item->window() == nullptr)
            return out;
        QQuickWindow* window = item->window();
        QImage image = window->grabWindow();
        // The software scene graph on the offscreen platform renders into the
        // window's backing store, which the screen hands out.
        if (image.isNull() && window->screen() != nullptr)
            image = window->screen()->grabWindow(window->winId()).toImage();
        const qreal dpr = image.devicePixelRatio();
        const QRect area =
            QRectF(item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).topLeft() *
                       dpr,
                   QSizeF(item->width(), item->height()) * dpr)
                .toAlignedRect()
                .intersected(image.rect());
        QHash<QRgb, QString> wanted;
        for (auto it = colours.begin(); it != colours.end(); ++it)
            wanted.insert(QColor(it.value().toString()).rgb(), it.key());
        const char* const names[] = {"topLeft", "topRight", "bottomLeft", "bottomRight"};
        QHash<QString, int> counts[4];
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const auto hit = wanted.constFind(image.pixel(x, y) | 0xff000000u);
                if (hit == wanted.constEnd())
                    continue;
                const int q = (y - area.top() < area.height() / 2 ? 0 : 2) +
                              (x - area.left() < area.width() / 2 ? 0 : 1);
                ++counts[q][hit.value()];
            }
        }
        for (int q = 0; q < 4; ++q) {
            QVariantMap m;
            for (auto it = colours.begin(); it != colours.end(); ++it)
                m.insert(it.key(), counts[q].value(it.key()));
            out.insert(QLatin1String(names[q]), m);
        }
        return out;
    }
};

class Setup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable() {
        sim::setDebugCapture(false);
        sim::setResponder(&m_vehicle);
    }

    void qmlEngineAvailable(QQmlEngine* engine) {
        QQmlContext* context = engine->rootContext();
        context->setContextProperty(QStringLiteral("vehicle"), &m_testVehicle);
        context->setContextProperty(QStringLiteral("pixels"), &m_pixels);
        // The plug-in starts once per process, as in the car; every later engine
        // (one per test file) is handed the same controller.
        if (m_controller == nullptr) {
            QString error;
            if (!m_plugin.load(QStringLiteral(AC_PLUGIN_PATH), &error) ||
                !m_plugin.start(context, QStringLiteral("acCtrl"), &m_controller, &error))
                qFatal("%s", qPrintable(error));
            m_testVehicle.setStarted();
        } else {
            context->setContextProperty(QStringLiteral("acCtrl"), m_controller);
        }
    }

    void cleanupTestCase() {
        // Let the vehicle's last notifications land before the process goes.
        sim::setResponder(nullptr);
        sim::waitIdle();
        sim::stopWorkers();
    }

private:
    sim::vehicle::Vehicle m_vehicle{sim::Delivery::WorkerThread};
    host::PluginLoader m_plugin;
    QObject* m_controller = nullptr;
    TestVehicle m_testVehicle{&m_vehicle};
    Pixels m_pixels;
};

} // namespace

QUICK_TEST_MAIN_WITH_SETUP(quick_screens, Setup)

#include "tst_quick_screens.moc"
