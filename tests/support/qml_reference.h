#ifndef QML_REFERENCE_H
#define QML_REFERENCE_H

// Reads the controller's QML reference page (docs/qml-reference.md) and compares
// what it lists with a controller's meta-object, so that the page cannot drift
// from the interface it documents.
//
// The page's tables whose first column is headed Property, Signal, Slot or Method
// are the listing; every other table and all prose are free. Each row names one
// member in backticks in its first cell:
//   Property | Type | Access | Notify | Values | What a screen shows
//   Signal   | When | What a screen does          e.g. `pdcchange(int a, int b)`
//   Slot     | What it does
//   Method   | What it does                       e.g. `int headerTouchCheck(double x, double y)`
// Access is read-only, command (a write sends a command) or store (a write only
// stores). A default argument (`f(bool b = true)`) stands for both entries the
// meta-object has, f(bool b) and f().

#include <QMetaObject>
#include <QStringList>
#include <QVector>

namespace reference {

enum class Kind { Property, Signal, Slot, Method };

struct Entry {
    Kind kind = Kind::Property;
    QString name;      // property name, or the signature as the meta-object writes it
    QStringList cells; // the row's other cells, trimmed
    int line = 0;      // 1-based line in the page
};

struct Page {
    QVector<Entry> entries;
    QStringList problems; // rows that could not be read, with their line
};

Page parse(const QString& markdown);

// Every difference between the page and the class's own members, and every
// problem of the page; empty when they agree.
QStringList mismatches(const Page& page, const QMetaObject* mo);

} // namespace reference

#endif
