#ifndef HOST_VEHICLE_MODEL_H
#define HOST_VEHICLE_MODEL_H

// The simulated vehicle as the panel in QML sees it: its state as a map, the
// surround view's layout, and one invokable that runs a command line.

#include <QObject>
#include <QVariantMap>

namespace host {

class Session;

class VehicleModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap state READ state NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap avmLayout READ avmLayout CONSTANT)
public:
    explicit VehicleModel(Session* session);

    QVariantMap state() const;
    QVariantMap avmLayout() const;
    // Runs one command line; returns "" or the error.
    Q_INVOKABLE QString command(const QString& line);

    void scheduleChanged();

signals:
    void stateChanged();

private:
    Session* m_session;
    bool m_pending = false;
};

} // namespace host

#endif
