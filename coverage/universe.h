#ifndef COVERAGE_UNIVERSE_H
#define COVERAGE_UNIVERSE_H

// Everything there is to touch, taken from the controller's meta-object, the
// opcode table and the plug-in's own value tables, never from a list kept here.

#include <QList>
#include <QMetaObject>
#include <QStringList>
#include <QVector>

#include "coverage.h"

namespace coverage {

struct OpcodeEntry {
    int opcode = 0;
    bool sent = false; // a command or read of the plug-in; else a notification to it
};

struct ValueTables {
    QList<int> zoneCodes;        // every code the zone table can give
    QList<int> connectionStates; // every state the settings service names
};

// The controller's own part of the meta-object (not its base classes').
Universe interfaceUniverse(const QMetaObject& controller, const QVector<OpcodeEntry>& opcodes,
                           const ValueTables& values);

// Pages as the controller's get<Page>PageStatus invokables name them.
QStringList pageNames(const QMetaObject& controller);
// Connections as its get<Unit>ConnState invokables name them.
QStringList connectionUnits(const QMetaObject& controller);

// Items of the value topics.
QString pageState(const QString& page, bool shown);
QString connectionState(const QString& unit, int state);

} // namespace coverage

#endif
