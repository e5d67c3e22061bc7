#ifndef HOST_HMI_QUICKTEST_TESTING_H
#define HOST_HMI_QUICKTEST_TESTING_H

// What a Quick Test file gets beside `acCtrl`: `vehicle`, the simulated
// vehicle in the host's command language with what the plug-in sent it, and
// `pixels`, colours of what an item shows. The AcCtrl.Testing module wraps both.

#include <QObject>
#include <QVariantList>
#include <QVariantMap>

#include "commands/commands.h"

class QQuickItem;

namespace quicktest {

class TestVehicle : public QObject {
    Q_OBJECT
public:
    explicit TestVehicle(sim::vehicle::Vehicle* vehicle);
    void setStarted() { m_context.started = true; }

    // Runs one vehicle command line ("sensor rlm 25"); returns "" or the error.
    Q_INVOKABLE QString command(const QString& line);
    // The payloads of the commands the plug-in sent under opcode, oldest first,
    // each as a list of byte values.
    Q_INVOKABLE QVariantList sent(int opcode) const;
    // Forgets the commands and reads recorded so far.
    Q_INVOKABLE void clearRecords();
    // The vehicle's state as the panel shows it.
    Q_INVOKABLE QVariantMap state() const;

private:
    host::Context m_context;
};

class Pixels : public QObject {
    Q_OBJECT
public:
    // How many pixels of each named colour (name -> "#rrggbb") each quarter of
    // item shows: {topLeft: {name: n, ...}, topRight, bottomLeft, bottomRight}.
    Q_INVOKABLE QVariantMap coloursByQuarter(QQuickItem* item, const QVariantMap& colours) const;
    // Whether name is a colour QColor reads ("#rrggbb", "red", ...).
    Q_INVOKABLE bool isColour(const QString& name) const;
    // The colour ("#rrggbb") shown at x, y of item, or "" outside the window.
    Q_INVOKABLE QString colourAt(QQuickItem* item, qreal x, qreal y) const;
};

} // namespace quicktest

#endif
