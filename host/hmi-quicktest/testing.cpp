/*
 * Lets QML tests drive the simulated vehicle, read back what it was sent and look at the pixels of
 * a drawn item. Command lines are parsed and run against one context, which holds the vehicle by
 * plain pointer, so the vehicle must outlive it. The pixel methods share grab(), which takes a new
 * image of the item's window on each call, and work in image pixels, not item coordinates.
 */
#include "testing.h"

#include <QHash>
#include <QPixmap>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

#include "session/vehicle_state.h"
#include "vehicle.h"

namespace quicktest {

TestVehicle::TestVehicle(sim::vehicle::Vehicle* vehicle) {
    m_context.vehicle = vehicle;
}

// Returns an empty string on success, else the text of what went wrong.
QString TestVehicle::command(const QString& line) {
    host::Command c;
    QString error;
    if (!host::parseCommand(host::splitWords(line), &c, &error))
        return error;
    // The window, expectations and ramps belong to hmi-host; a test has its
    // own TestCase checks and timers.
    if (c.kind == host::Command::Host || !c.run)
        return QStringLiteral("'%1' is not a vehicle command; a Quick Test drives the vehicle only")
            .arg(line);
    return c.run(m_context, &error) ? QString() : error;
}

QVariantList TestVehicle::sent(int opcode) const {
    QVariantList out;
    for (const sim::Record& r : sim::records("core_rpc_send_command")) {
        if (int(r.opcode) != opcode)
            continue;
        QVariantList bytes;
        for (uint8_t b : r.bytes)
            bytes << int(b);
        // The explicit QVariant keeps each record a nested list; streaming the list itself would
        // append its bytes one by one to out.
        out << QVariant(bytes);
    }
    return out;
}

void TestVehicle::clearRecords() {
    sim::clearRecords();
}

QVariantMap TestVehicle::state() const {
    return host::vehicleStateMap(m_context.vehicle->state());
}

namespace {

// What item shows, and where item lies in that image.
QImage grab(QQuickItem* item, QRect* area) {
    if (item == nullptr || item->window() == nullptr)
        return QImage();
    QQuickWindow* window = item->window();
    QImage image = window->grabWindow();
    // The software scene graph on the offscreen platform renders into the
    // window's backing store, which the screen hands out.
    if (image.isNull() && window->screen() != nullptr)
        image = window->screen()->grabWindow(window->winId()).toImage();
    const qreal dpr = image.devicePixelRatio();
    *area =
        QRectF(item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).topLeft() * dpr,
               QSizeF(item->width(), item->height()) * dpr)
            .toAlignedRect()
            .intersected(image.rect());
    return image;
}

} // namespace

QVariantMap Pixels::coloursByQuarter(QQuickItem* item, const QVariantMap& colours) const {
    QVariantMap out;
    QRect area;
    const QImage image = grab(item, &area);
    if (image.isNull())
        return out;
    QHash<QRgb, QString> wanted;
    // Turned round, from colour to name, for the lookup per pixel. If two names share a colour,
    // the later key replaces the earlier, which then counts 0.
    for (auto it = colours.begin(); it != colours.end(); ++it)
        wanted.insert(QColor(it.value().toString()).rgb(), it.key());
    const char* const names[] = {"topLeft", "topRight", "bottomLeft", "bottomRight"};
    QHash<QString, int> counts[4];
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // Alpha is forced to opaque because QColor::rgb() gives opaque values. Only exact
            // matches count, so blended edge pixels are left out.
            const auto hit = wanted.constFind(image.pixel(x, y) | 0xff000000u);
            if (hit == wanted.constEnd())
                continue;
            // In an area of 100 by 60, a pixel at offset (70, 10) gives 0 + 1, topRight. With an
            // odd size the middle column or row goes to the right or bottom.
            const int q = (y - area.top() < area.height() / 2 ? 0 : 2) +
                          (x - area.left() < area.width() / 2 ? 0 : 1);
            ++counts[q][hit.value()];
        }
    }
    for (int q = 0; q < 4; ++q) {
        QVariantMap m;
        // Each requested name gets an entry, 0 when its colour was not seen in that quarter.
        for (auto it = colours.begin(); it != colours.end(); ++it)
            m.insert(it.key(), counts[q].value(it.key()));
        out.insert(QLatin1String(names[q]), m);
    }
    return out;
}

bool Pixels::isColour(const QString& name) const {
    return QColor::isValidColor(name);
}

QString Pixels::colourAt(QQuickItem* item, qreal x, qreal y) const {
    QRect area;
    const QImage image = grab(item, &area);
    if (image.isNull())
        return QString();
    const qreal dpr = image.devicePixelRatio();
    const QPoint p = (item->mapToScene(QPointF(x, y)) * dpr).toPoint();
    // A point outside the window's image gives an empty string, as a failed grab does.
    if (!image.rect().contains(p))
        return QString();
    return QColor(image.pixel(p)).name();
}

} // namespace quicktest
