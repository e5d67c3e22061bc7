// The vehicle's state as the dump, the panel and Quick Tests read it: its
// lists also by the names the vehicle commands give their elements.

#include <QtTest>

#include "commands/commands.h"
#include "session/vehicle_state.h"
#include "vehicle.h"

class tst_VehicleState : public QObject {
    Q_OBJECT
private slots:
    void namedVehicleValues_data();
    void namedVehicleValues();
};

void tst_VehicleState::namedVehicleValues_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("name"); // the value by name
    QTest::addColumn<QString>("list"); // the same value in its list
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("value");
    QTest::newRow("climate") << "climate blower 5"
                             << "climate.blower"
                             << "climate" << 2 << 5;
    QTest::newRow("climate, last item") << "climate sync 1"
                                        << "climate.sync"
                                        << "climate" << 17 << 1;
    QTest::newRow("seat") << "seat passengervent 2"
                          << "seat.passengervent"
                          << "seat" << 3 << 2;
    QTest::newRow("sensor distance") << "sensor rlm 40"
                                     << "sensorDistance.rlm"
                                     << "sensorDistance" << 5 << 40;
    QTest::newRow("sensor level") << "sensor fr level 3"
                                  << "sensorLevel.fr"
                                  << "sensorLevel" << 3 << 3;
    QTest::newRow("connection") << "conn front fault"
                                << "connection.front"
                                << "connection" << 1 << 2;
    QTest::newRow("connection, last") << "conn hrear connected"
                                      << "connection.hrear"
                                      << "connection" << 4 << 1;
}

// The vehicle's lists by the names the vehicle commands give their elements,
// beside the lists themselves.
void tst_VehicleState::namedVehicleValues() {
    QFETCH(QString, line);
    QFETCH(QString, name);
    QFETCH(QString, list);
    QFETCH(int, index);
    QFETCH(int, value);
    host::Command c;
    QString error;
    QVERIFY2(host::parseCommand(host::splitWords(line), &c, &error), qPrintable(error));
    sim::vehicle::Vehicle vehicle(sim::Delivery::CallingThread);
    host::Context context;
    context.vehicle = &vehicle;
    QVERIFY2(c.run(context, &error), qPrintable(error));
    const QVariantMap state = host::vehicleStateMap(vehicle.state());
    QCOMPARE(state.value(name).toInt(), value);
    QCOMPARE(state.value(list).toList().value(index).toInt(), value);
    // Every element has its name, and no name is left over.
    QCOMPARE(state.keys().filter(QRegularExpression('^' + list + "\\.")).size(),
             state.value(list).toList().size());
}

QTEST_GUILESS_MAIN(tst_VehicleState)
#include "tst_vehicle_state.moc"
