// The meta-object's text and its comparison with a baseline, on classes that
// differ from one original the way a release could: each break is found and
// named, an addition passes.

#include <QtTest>

#include "meta_dump.h"

namespace v0 {
// The baseline of the comparison. Each of the other Probe classes repeats it with a single
// difference in what moc records, so a reported problem can be traced to one edit.
class Probe : public QObject {
    Q_OBJECT
    Q_PROPERTY(int level READ level WRITE setLevel NOTIFY levelChanged)
public:
    // Plain member functions are not recorded by moc, so level() and setLevel() show up just
    // through the property's flags. Empty bodies are enough, because the tests read static
    // meta-objects and never create a Probe.
    int level() const { return 0; }
    void setLevel(int) {}
    Q_INVOKABLE int read(int kind) { return kind; }
    Q_INVOKABLE void act() {}
signals:
    void levelChanged();
    void viewsChanged(int view);
};
} // namespace v0

namespace signal_type {
// The signal's argument goes from int to double. A string-based SIGNAL(viewsChanged(int))
// connection would no longer find it at run time.
class Probe : public QObject {
    Q_OBJECT
    Q_PROPERTY(int level READ level WRITE setLevel NOTIFY levelChanged)
public:
    int level() const { return 0; }
    void setLevel(int) {}
    Q_INVOKABLE int read(int kind) { return kind; }
    Q_INVOKABLE void act() {}
signals:
    void levelChanged();
    void viewsChanged(double view);
};
} // namespace signal_type

namespace property_type {
// Getter and setter change type along with the property, but only the property line of the dump
// differs, since neither function is in the meta-object.
class Probe : public QObject {
    Q_OBJECT
    Q_PROPERTY(double level READ level WRITE setLevel NOTIFY levelChanged)
public:
    double level() const { return 0; }
    void setLevel(double) {}
    Q_INVOKABLE int read(int kind) { return kind; }
    Q_INVOKABLE void act() {}
signals:
    void levelChanged();
    void viewsChanged(int view);
};
} // namespace property_type

namespace read_only {
// Without WRITE the property loses its "write" flag while type, notify signal and the other flags
// stay the same.
class Probe : public QObject {
    Q_OBJECT
    Q_PROPERTY(int level READ level NOTIFY levelChanged)
public:
    int level() const { return 0; }
    Q_INVOKABLE int read(int kind) { return kind; }
    Q_INVOKABLE void act() {}
signals:
    void levelChanged();
    void viewsChanged(int view);
};
} // namespace read_only

namespace removed {
// act() is left out, so its baseline line has no counterpart at all. That must be told as
// "removed", not as "changed".
class Probe : public QObject {
    Q_OBJECT
    Q_PROPERTY(int level READ level WRITE setLevel NOTIFY levelChanged)
public:
    int level() const { return 0; }
    void setLevel(int) {}
    Q_INVOKABLE int read(int kind) { return kind; }
signals:
    void levelChanged();
    void viewsChanged(int view);
};
} // namespace removed

namespace renamed_parameter {
// Only the parameter's name differs. Signal signatures leave names out, so C++ connections would
// not notice; the dump has to carry the names for this break to be found.
class Probe : public QObject {
    Q_OBJECT
    Q_PROPERTY(int level READ level WRITE setLevel NOTIFY levelChanged)
public:
    int level() const { return 0; }
    void setLevel(int) {}
    Q_INVOKABLE int read(int kind) { return kind; }
    Q_INVOKABLE void act() {}
signals:
    void levelChanged();
    void viewsChanged(int viewData);
};
} // namespace renamed_parameter

namespace added {
// describe() comes after the existing invokables, so the entries already there keep their order.
class Probe : public QObject {
    Q_OBJECT
    Q_PROPERTY(int level READ level WRITE setLevel NOTIFY levelChanged)
public:
    int level() const { return 0; }
    void setLevel(int) {}
    Q_INVOKABLE int read(int kind) { return kind; }
    Q_INVOKABLE void act() {}
    Q_INVOKABLE QString describe(int kind) { return QString::number(kind); }
signals:
    void levelChanged();
    void viewsChanged(int view);
};
} // namespace added

// Lets the test table hold a meta-object pointer in a column. It must stand at global scope,
// because the macro specialises a Qt template, and before the first addColumn or QFETCH with this
// type.
Q_DECLARE_METATYPE(const QMetaObject*)

namespace {

// The dump without its class line: the variants live in namespaces of their own.
QStringList body(const QMetaObject& mo) {
    // The first entry is the class line, such as "class v0::Probe". Left in, it would make every
    // variant differ from the baseline by its namespace.
    return interface::dumpMetaObject(&mo).mid(1);
}

} // namespace

class TestInterfaceCompare : public QObject {
    Q_OBJECT
private slots:
    void dumpNamesEveryItem() {
        const QStringList dump = interface::dumpMetaObject(&v0::Probe::staticMetaObject);
        // value(0) gives an empty string for an empty dump, so the check fails normally instead of
        // asserting on the index.
        QCOMPARE(dump.value(0), QStringLiteral("class v0::Probe"));
        QVERIFY(dump.contains(QStringLiteral("bases QObject")));
        // Designable, scriptable and stored are on by default, which is why they are listed
        // although Q_PROPERTY does not mention them.
        QVERIFY2(dump.contains(
                     QStringLiteral("property int level read write designable scriptable stored "
                                    "notify=levelChanged()")),
                 qPrintable(dump.join('\n')));
        QVERIFY(dump.contains(QStringLiteral("signal void viewsChanged(int view) public")));
        QVERIFY(dump.contains(QStringLiteral("method int read(int kind) public")));
        QVERIFY(dump.contains(QStringLiteral("method void act() public")));
    }

    // Each row gives a variant, the exact problems expected from it, and how many additions must
    // be reported apart from them.
    void compare_data() {
        QTest::addColumn<const QMetaObject*>("variant");
        QTest::addColumn<QStringList>("problems");
        QTest::addColumn<int>("added");
        QTest::newRow("the same") << &v0::Probe::staticMetaObject << QStringList() << 0;
        QTest::newRow("signal argument type")
            << &signal_type::Probe::staticMetaObject
            << QStringList{"changed: signal void viewsChanged(int view) public -> "
                           "signal void viewsChanged(double view) public"}
            << 0;
        QTest::newRow("property type")
            << &property_type::Probe::staticMetaObject
            << QStringList{"changed: property int level read write designable scriptable "
                           "stored notify=levelChanged() -> property double level read write "
                           "designable scriptable stored notify=levelChanged()"}
            << 0;
        QTest::newRow("property made read-only")
            << &read_only::Probe::staticMetaObject
            << QStringList{"changed: property int level read write designable scriptable "
                           "stored notify=levelChanged() -> property int level read "
                           "designable scriptable stored notify=levelChanged()"}
            << 0;
        QTest::newRow("invokable removed") << &removed::Probe::staticMetaObject
                                           << QStringList{"removed: method void act() public"} << 0;
        // QML handlers see a signal's arguments by their names.
        QTest::newRow("signal parameter renamed")
            << &renamed_parameter::Probe::staticMetaObject
            << QStringList{"changed: signal void viewsChanged(int view) public -> "
                           "signal void viewsChanged(int viewData) public"}
            << 0;
        // An addition yields an empty problem list and a count of 1: it is reported, but not as a
        // break.
        QTest::newRow("invokable added at the end")
            << &added::Probe::staticMetaObject << QStringList() << 1;
    }

    void compare() {
        QFETCH(const QMetaObject*, variant);
        QFETCH(QStringList, problems);
        QFETCH(int, added);
        QStringList additions;
        // The baseline goes first and the variant second; swapped, a removed item would look like
        // an added one.
        const QStringList got =
            interface::compareDumps(body(v0::Probe::staticMetaObject), body(*variant), &additions);
        // The whole list is compared, so a surplus problem fails the row just as a missing one
        // does.
        QCOMPARE(got, problems);
        QCOMPARE(additions.size(), added);
    }

    // Blank lines (the file's last newline) are no items.
    void baselineBlankLinesIgnored() {
        // Taken as items, the two empty strings would have no match in the second dump, which is
        // otherwise identical.
        QStringList baseline = body(v0::Probe::staticMetaObject);
        baseline << QString() << QString();
        QCOMPARE(interface::compareDumps(baseline, body(v0::Probe::staticMetaObject)),
                 QStringList());
    }
};

// No application object is created; static meta-objects and string lists need none.
QTEST_APPLESS_MAIN(TestInterfaceCompare)
#include "tst_interface_compare.moc"
