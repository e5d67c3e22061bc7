#ifndef HOST_EXPECT_H
#define HOST_EXPECT_H

// `expect` lines: what the HMI must show, checked when the line is reached and
// again on the event loop until it holds or its deadline passes.
//
//   expect NAME VALUE                    controller property or get... query
//   expect METHOD(ARG, ...) VALUE        what an invokable returns for these arguments
//   expect vehicle NAME[ [I]] VALUE...   a value of the simulated vehicle
//   expect frame OPCODE BYTE... [...]    the last command frame sent for OPCODE
//   expect signal NAME [ARG...] [count N]  seen since the previous expect
//   expect signals NAME... [exactly]     these in this order (exactly: none between)
//   expect screen NAME                   the screen the display shows
//   expect item NAME.PROPERTY VALUE...   a property of the QML item of that objectName
//   expect image FILE.png [display|window|ITEM] [tolerance LEVELS PERCENT%]
//                                        the picture matches a golden PNG (at once
//                                        unless `within` is given)
//   expect error TEXT... [count N]       an error line written since the previous expect
//   expect no signal NAME [for SECONDS]  none since the previous expect, nor for SECONDS
//   expect no frame OPCODE [for SECONDS] no command frame of OPCODE sent
//   expect no error TEXT... [for SECONDS]  no such error line
//   ... [within SECONDS]                 deadline, default kDefaultWithinMs
//
// `*` stands for any one value, argument or byte; frame bytes are two hex
// digits as the trace shows them, and a closing `...` lets the rest of the
// frame be anything.
//
// Each kind is one row of expectKinds() (commands/expect_kinds.h): its word,
// its parser and its check side by side in expect_kinds.cpp.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <cstdint>
#include <vector>

#include "commands/event_log.h"

namespace host {

constexpr qint64 kDefaultWithinMs = 1000;
constexpr qint64 kMaxWithinMs = qint64(3600) * 1000;

// An `expect image` line: which picture, against which golden PNG, how close.
struct PictureCheck {
    QString file;                               // as written: relative to the scenario's folder
    QString target = QStringLiteral("display"); // display, window or an item's objectName
    int levels = 48;                            // a channel may be off by this much (of 255)
    double share = 0.0025;                      // of the pixels that may differ by more
};

// What expectations read from the running host.
class Probe {
public:
    virtual ~Probe();
    // A controller property, or an argument-less query whose name starts with "get".
    virtual bool controllerValue(const QString& name, QVariant* value) = 0;
    // What an invokable returns for these arguments (as written); false with
    // the reason when there is no such invokable or an argument does not fit.
    // With value null it only checks that the call can be made.
    virtual bool controllerCall(const QString& name, const QStringList& args, QVariant* value,
                                QString* error) = 0;
    virtual bool controllerSignal(const QString& name) = 0;
    virtual QVariantMap vehicleState() = 0;
    // False when the plug-in sent no command with that opcode yet.
    virtual bool lastFrame(unsigned opcode, std::vector<uint8_t>* bytes) = 0;
    virtual QString screen() = 0;
    // The screens the display declares.
    virtual QStringList screens() = 0;
    // A property of the window's item of that objectName; false and why not
    // (naming the nearest names) when there is no such item or property.
    virtual bool itemValue(const QString& item, const QString& property, QVariant* value,
                           QString* error) = 0;
    // Whether the picture matches its golden image; otherwise *got says how far
    // it is off and where the actual and difference pictures went, and *settled
    // is set when looking again cannot help (no golden file, no such item).
    virtual bool pictureMatches(const PictureCheck& check, QString* got, bool* settled) = 0;
    virtual const EventLog& events() = 0;
};

struct Expectation {
    enum What { Value, Call, Vehicle, Frame, Signal, Signals, Screen, Error, Item, Image };
    What what = Value;
    // No such signal, frame or error line: fails as soon as one is seen, holds
    // once withinMs (the window of `for`) has passed without one.
    bool absent = false;
    bool exactly = false; // Signals: nothing between them
    QStringList args;     // Call: the arguments as written
    QString name;         // property, vehicle value, signal or item name
    QString property;     // Item: the item's property
    PictureCheck picture; // Image
    int index = -1;       // vehicle list element, or -1
    QStringList pattern;  // values, arguments or bytes; "*" matches anything
    bool openEnd = false; // frame: bytes after the pattern do not matter
    unsigned opcode = 0;
    int count = -1; // signal, error: exactly this many, or -1 for at least one
    qint64 withinMs = kDefaultWithinMs;
    bool withinGiven = false; // the line ends with `within SECONDS`
    QString text;             // the line after "expect", for messages and reports

    // One look. True when it holds; otherwise *got says what was there, and
    // *settled is set when waiting can no longer change the outcome.
    bool check(Probe& probe, quint64 since, QString* got, bool* settled) const;
    // "" when every name it uses exists in the running host.
    QString unknownName(Probe& probe) const;
    // "expected ... within N s, got ..."
    QString failure(const QString& got) const;
};

// Parses the words after "expect".
bool parseExpect(const QStringList& words, Expectation* out, QString* error);

// Whether value (as text) matches one pattern word.
bool matchesWord(const QString& pattern, const QVariant& value);

// Up to n of names closest to name (fewest edits first), for messages.
QStringList nearestNames(const QStringList& names, const QString& name, int n = 3);

} // namespace host

#endif
