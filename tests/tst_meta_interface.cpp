// The controller's QML interface as the meta-object publishes it: names,
// types, parameter names, NOTIFY signals, read-only properties and counts, and
// the same seen from a real QQmlEngine.

#include <QMetaMethod>
#include <QMetaProperty>
#include <QQmlComponent>
#include <QtTest>

#include "meta_signature.h"
#include "plugin_fixture.h"
#include "signal_recorder.h"

namespace {

// One expected row of the property table. The properties test compares row i with the i-th
// property the class itself declares, so a row added in the wrong place shifts the comparison and
// the test stops at the first mismatch.
struct Prop {
    const char* name;
    const char* type;
    bool writable;
    // Bare signal name without parentheses, because it is compared with QMetaMethod::name(), which
    // leaves the parameter list out. The signal table below holds signatures with parameter names
    // instead.
    const char* notify;
};

// In declaration order.
const Prop kProps[] = {
    {"bHMIStatus", "bool", false, "hmiStatusChanged"},
    {"iACStatus", "int", true, "acInfoStatusChanged"},
    {"iSyncStatus", "int", true, "acInfoStatusChanged"},
    {"iAirModeStatus", "int", true, "acInfoStatusChanged"},
    {"iAirModeStatusflag", "int", true, "acInfoStatusChanged"},
    {"iAirModeStatusPassengerflag", "int", true, "acInfoStatusChanged"},
    {"iAirModeStatusPassenger", "int", true, "acInfoStatusChanged"},
    {"iAutoStatus", "int", true, "acInfoStatusChanged"},
    {"iAutoStatusPassenger", "int", true, "acInfoStatusChanged"},
    {"iBlowerStatus", "int", true, "acInfoStatusChanged"},
    {"iBlowerStatusPassenger", "int", true, "acInfoStatusChanged"},
    {"iDriverHeatStatus", "int", true, "acSeatInfoStatusChanged"},
    {"iDriverVentStatus", "int", true, "acSeatInfoStatusChanged"},
    {"iDriverTempStatus", "int", true, "acInfoStatusChanged"},
    {"iDUALStatus", "int", true, "acInfoStatusChanged"},
    {"iFrontDefrostStatus", "int", true, "acInfoStatusChanged"},
    {"iPassengerHeatStatus", "int", true, "acSeatInfoStatusChanged"},
    {"iPassengerVentStatus", "int", true, "acSeatInfoStatusChanged"},
    {"iPassengerTempStatus", "int", true, "acInfoStatusChanged"},
    {"iRearACStatus", "int", true, "acInfoStatusChanged"},
    {"iRearDefrostStatus", "int", true, "acInfoStatusChanged"},
    {"iRecirculationStatus", "int", true, "acInfoStatusChanged"},
    {"iCcuOffStatus", "int", true, "acInfoStatusChanged"},
    {"iMaxStatus", "int", true, "acInfoStatusChanged"},
    {"iIonizerStatus", "int", true, "acInfoStatusChanged"},
    {"iCVBSStatus", "int", false, "cvbsStatusChanged"},
    {"iPDCZoneAStatus", "int", false, "pdcZoneAStatusChanged"},
    {"iPDCZoneBStatus", "int", false, "pdcZoneBStatusChanged"},
    {"iPDCZoneCStatus", "int", false, "pdcZoneCStatusChanged"},
    {"iPDCZoneDStatus", "int", false, "pdcZoneDStatusChanged"},
    {"iPDCZoneFLStatus", "int", false, "pdcZoneFrontStatusChanged"},
    {"iPDCZoneFRStatus", "int", false, "pdcZoneFrontStatusChanged"},
    {"iPDCZoneFLMStatus", "int", false, "pdcZoneFrontStatusChanged"},
    {"iPDCZoneFRMStatus", "int", false, "pdcZoneFrontStatusChanged"},
    {"iPDCZoneRLStatus", "int", false, "pdcZoneRearStatusChanged"},
    {"iPDCZoneRLMStatus", "int", false, "pdcZoneRearStatusChanged"},
    {"iPDCZoneRRStatus", "int", false, "pdcZoneRearStatusChanged"},
    {"iPDCZoneRRMStatus", "int", false, "pdcZoneRearStatusChanged"},
};

// Signals in declaration order, as "name(type name,...)"; the cloned entry of
// the default argument follows its original.
const char* const kSignals[] = {
    "hmiStatusChanged()",
    "acInfoStatusChanged()",
    "acSeatInfoStatusChanged()",
    "driverTempStatusChange()",
    "passengerTempStatusChange()",
    "blowerStatusChange()",
    "cvbsStatusChanged()",
    "cvbsStatusOn()",
    "cvbsStatusOneOn()",
    "cvbsStatusOff()",
    "hmiStartOK()",
    "showAdjustment()",
    "hideAdjustment()",
    "showDriverTemp()",
    "hideDriverTemp()",
    "showPassengerTemp()",
    "hidePassengerTemp()",
    "showDriverSeat()",
    "hideDriverSeat()",
    "showPassengerSeat()",
    "hidePassengerSeat()",
    "pdcZoneAStatusChanged()",
    "pdcZoneBStatusChanged()",
    "pdcZoneCStatusChanged()",
    "pdcZoneDStatusChanged()",
    "pdcError()",
    "pdcDisable()",
    "pdcZoneFrontStatusChanged()",
    "pdcZoneRearStatusChanged()",
    "bsw1statusChangedEvent(int bsw1)",
    "pdcFrontConnEvent(int pdcFrontCon)",
    "pdcRearConnEvent(int pdcRearCon)",
    "highPdcFrontConnEvent(int hpdcFrontCon)",
    "highPdcRearConnEvent(int hpdcRearCon)",
    "bswSysInfoChangeEvent(int bswInfo)",
    "pdcOn()",
    "pdcOff()",
    "pdcchange(int m_pdcRearSystemStatus,int m_pdcFrontSystemStatus)",
    "singleFingerGestureSignals_Left()",
    "singleFingerGestureSignals_Right()",
    "singleFingerGestureSignals_Up()",
    "singleFingerGestureSignals_Down()",
    "doubleFingerGestureSignals_Up()",
    "doubleFingerGestureSignals_Down()",
    "ignitionStateChange(bool canState)",
    "ignitionStateChange()",
    "notifyIgnStateForAbox()",
    "avmViewsChanged(int viewData)",
    "lineToolVer(int kind)",
};

// Slots in declaration order, compared as one whole list, so a swapped pair fails just as a
// renamed parameter does. The return type is left out here; a separate loop in the test checks
// that it is void.
const char* const kSlots[] = {
    "acInfoChangedEvent()",
    "acSeatInfoChangedEvent()",
    "adjTimer()",
    "driverTimer()",
    "passengerTimer()",
    "cvbsStatusOnSlot(int signalState)",
    "cvbsStatusOffSlot()",
    "pdcFrontInfoEventEx()",
    "pdcRearInfoEventEx()",
    "solt_avmViewsDataChanged(int avmViewData)",
    "ignitionSlot()",
    "ignitionStateChangeslot(int state,bool canState)",
    "bswSysInfoChangedSlot(int bswSysInfo)",
    "bsw1statusSlot(int bsw1sts)",
    "pdcFrontConnSlot(int pdcFrontSts)",
    "pdcRearConnSlot(int pdcRearSts)",
    "highPdcFrontConnSlot(int hpdcFrontSts)",
    "highPdcRearConnSlot(int hpdcRearSts)",
    "lineVerSolt(int kind)",
};

// Invokable methods as "returnType name(type name,...)".
const char* const kMethods[] = {
    "void setBlowerStatusChange(int iBlowerStatus)",
    "void setBlowerStatusChangePassenger(int iBlowerStatusPassenger)",
    "void setDriverTempStatusChange(int iDriverTempStatus)",
    "void setPassengerTempStatusChange(int iPassengerTempStatus)",
    "int getAdjustmentPageStatus()",
    "void setAdjustmentPageStatus()",
    "int getDriverTempPageStatus()",
    "void setDriverTempPageStatus()",
    "int getPassengerTempPageStatus()",
    "void setPassengerTempPageStatus()",
    "int getDriverSeatPageStatus()",
    "void setDriverSeatPageStatus()",
    "int getPassengerSeatPageStatus()",
    "void setPassengerSeatPageStatus()",
    "void getACInfo()",
    "void getACSeatInfo()",
    "void getCCUState()",
    "void acAdjustMentTimerstart()",
    "void acAdjustMentTimerstop()",
    "void acAdjustMentbtnTimerstop()",
    "void acDriverTempTimerstart()",
    "void acDriverTempTimerstop()",
    "void acPassengerTimerstart()",
    "void acPassengerTimerstop()",
    "int getCVBSStatus()",
    "void setAVMPositionData(int mouseX,int mouseY,int clickType)",
    "int getPDCFrontSystemStatus()",
    "int getPDCRearSystemStatus()",
    "void getPDCInfo()",
    "void registerCallBack()",
    "int driverHeaderTouchCheck(double x,double y)",
    "int passengerheaderTouchCheck(double x,double y)",
    "int headerTouchCheck(double x,double y)",
    "int getIgnitionDate()",
    "int getAvmViewData()",
    "int getAvmfailureData()",
    "int getAvmswitchData()",
    "void setHmiStatusCtrl()",
    "void setCCUControlSwitch(int ccuState)",
    "int getPdcRearSysStatus()",
    "int getPdcFrontSysStatus()",
    "int getBswConnState()",
    "int getPdcFrontConnState()",
    "int getPdcRearConnState()",
    "int getHighPdcFrontConnState()",
    "int getHighPdcRearConnState()",
    "int getBswSysInfo()",
    "void setPdcState(int iPdcState)",
    "void notifyAboxReverseStatues(int ReverseStatus)",
    "void setCoreRpcState(QString Ver,int kind)",
};

// Taking the array by reference lets the compiler deduce N, so the tables need no separate length;
// a plain pointer would not compile. With a QStringList on both sides, QCOMPARE can report the
// index of the first difference.
template <size_t N> QStringList list(const char* const (&a)[N]) {
    QStringList out;
    for (const char* s : a)
        out << QString::fromLatin1(s);
    return out;
}

} // namespace

// The test functions run in declaration order and share one engine and one controller, with no
// reset in between. The QML test expects the values held before any status arrives, so a function
// that feeds statuses must not be placed ahead of it.
class tst_MetaInterface : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void classTree();
    void properties();
    void signalsSlotsAndMethods();
    void qmlBindsAndRejectsReadOnlyWrites();
    void defaultArgumentEntryEmitsTrue();

private:
    QQmlEngine m_engine;
    CACCtrl* m_ctrl = nullptr;
};

void tst_MetaInterface::initTestCase() {
    sim::reset();
    m_ctrl = fixture::startPlugin(m_engine);
    // A failed check in initTestCase makes Qt Test skip the test functions, which is why they can
    // use m_ctrl without testing it for null.
    QVERIFY(m_ctrl != nullptr);
}

// Checks the inheritance as the meta-object system sees it. superClass() follows a single line of
// QObject bases, so CMultileton<CACCtrl> does not show up there and is checked through qt_metacast
// instead.
void tst_MetaInterface::classTree() {
    const QMetaObject* mo = m_ctrl->metaObject();
    QCOMPARE(mo->className(), "CACCtrl");
    QCOMPARE(mo->superClass()->className(), "CAppControl");
    // Comparing the addresses pins the very meta-object of CAppControl; the name check above would
    // also pass for another class of the same name.
    QCOMPARE(mo->superClass(), &CAppControl::staticMetaObject);
    QCOMPARE(m_ctrl->qt_metacast("CACCtrl"), static_cast<void*>(m_ctrl));
    // A base class may sit at a different address inside the object, so the expected pointer is
    // cast to the base before it becomes void*. Casting m_ctrl straight to void* would give the
    // wrong address whenever the two differ.
    QCOMPARE(m_ctrl->qt_metacast("CMultileton<CACCtrl>"),
             static_cast<void*>(static_cast<CMultileton<CACCtrl>*>(m_ctrl)));
    QCOMPARE(m_ctrl->qt_metacast("CAppControl"),
             static_cast<void*>(static_cast<CAppControl*>(m_ctrl)));
    QCOMPARE(m_ctrl->qt_metacast("NoSuchClass"), static_cast<void*>(nullptr));
    QCOMPARE(CMultileton<CACCtrl>::instance(), m_ctrl);
}

void tst_MetaInterface::properties() {
    const QMetaObject* mo = m_ctrl->metaObject();
    // propertyCount() includes inherited properties and propertyOffset() is the index of the first
    // own one, so the difference is what CACCtrl declares itself. QCOMPARE leaves the function on
    // a mismatch, so the loop below runs only when both sides have the same length.
    QCOMPARE(mo->propertyCount() - mo->propertyOffset(), int(std::size(kProps)));
    for (int i = 0; i < int(std::size(kProps)); ++i) {
        const Prop& want = kProps[i];
        const QMetaProperty p = mo->property(mo->propertyOffset() + i);
        QCOMPARE(p.name(), want.name);
        QCOMPARE(p.typeName(), want.type);
        QVERIFY2(p.isWritable() == want.writable, want.name);
        // A QML binding on a property without a NOTIFY signal is evaluated once and then goes
        // stale. The property name is passed as the message so that a failure tells which row it
        // was.
        QVERIFY2(p.hasNotifySignal(), want.name);
        QCOMPARE(p.notifySignal().name(), QByteArray(want.notify));
        // These are the flags a plain Q_PROPERTY gets by default, so adding DESIGNABLE false,
        // STORED false, CONSTANT or FINAL to a declaration fails here.
        QVERIFY(p.isReadable() && p.isDesignable() && p.isScriptable() && p.isStored());
        QVERIFY(!p.isConstant() && !p.isFinal());
    }
}

// Compares the three method tables with what the class declares, inherited entries left out. The
// loop at the end skips only the invokable methods, so it holds signals as well as slots to a void
// return type.
void tst_MetaInterface::signalsSlotsAndMethods() {
    const QMetaObject* mo = m_ctrl->metaObject();
    QCOMPARE(meta::ownMethods(mo, QMetaMethod::Signal, false), list(kSignals));
    QCOMPARE(meta::ownMethods(mo, QMetaMethod::Slot, false), list(kSlots));
    QCOMPARE(meta::ownMethods(mo, QMetaMethod::Method, true), list(kMethods));
    // The lists already match at this point, so these numbers pin the tables themselves: adding a
    // method to both the class and its table still fails until the count is raised too. The 49
    // signals include the extra entry without an argument for ignitionStateChange.
    QCOMPARE(int(std::size(kSignals)), 49);
    QCOMPARE(int(std::size(kSlots)), 19);
    QCOMPARE(int(std::size(kMethods)), 50);
    // Slots return nothing.
    for (int i = mo->methodOffset(); i < mo->methodCount(); ++i)
        if (mo->method(i).methodType() != QMetaMethod::Method)
            QCOMPARE(mo->method(i).returnType(), int(QMetaType::Void));
}

void tst_MetaInterface::qmlBindsAndRejectsReadOnlyWrites() {
    QQmlComponent binding(&m_engine);
    binding.setData("import QtQml 2.0\n"
                    "QtObject {\n"
                    "  property int ccuOff: acCtrl.iCcuOffStatus\n"
                    "  property bool hmi: acCtrl.bHMIStatus\n"
                    "  property int zoneA: acCtrl.iPDCZoneAStatus\n"
                    "}\n",
                    QUrl());
    // create() hands the object to the caller, hence the scoped pointer. It returns null when the
    // document does not compile, for instance on an unknown type, and errorString() then holds the
    // reason.
    QScopedPointer<QObject> obj(binding.create());
    QVERIFY2(obj, qPrintable(binding.errorString()));
    QCOMPARE(obj->property("ccuOff").toInt(), 1); // 1, not 0, before any status
    QCOMPARE(obj->property("hmi").toBool(), false);
    QCOMPARE(obj->property("zoneA").toInt(), 0);

    // Four of the fourteen read-only properties, one bool and three int, stand for the group here;
    // the writable flag of the others is covered by the property table.
    for (const char* prop : {"bHMIStatus", "iCVBSStatus", "iPDCZoneAStatus", "iPDCZoneRRMStatus"}) {
        QQmlComponent writer(&m_engine);
        // The assignment sits in a handler, so the document compiles and the write is refused only
        // when the handler runs. A refused write therefore shows as a warning, not as a failed
        // create().
        writer.setData(QByteArray("import QtQml 2.0\nQtObject { Component.onCompleted: acCtrl.") +
                           prop + " = 1 }\n",
                       QUrl());
        // This must come before create(), because the handler runs inside that call. It is also
        // the real check: Qt Test fails the function if the announced message does not arrive. The
        // pattern may match anywhere, so the location in front of the text does not matter.
        QTest::ignoreMessage(
            QtWarningMsg,
            QRegularExpression(QString("Cannot assign to read-only property \"%1\"").arg(prop)));
        QScopedPointer<QObject> w(writer.create());
        QVERIFY(w);
    }
    // Read through the C++ getters to show that the refused writes left the values as they were.
    QCOMPARE(m_ctrl->getPDCZoneAStatus(), 0);
    QCOMPARE(m_ctrl->getHMIStatus(), false);
}

// For a default argument moc adds a second, shorter entry for the same signal. Invoking by name
// without arguments picks that entry, which must emit the one signal with the default value filled
// in.
void tst_MetaInterface::defaultArgumentEntryEmitsTrue() {
    // The spy listens to the form with the bool, so it records an emission made through the
    // shorter entry together with its argument. The call and the spy are in the same thread, so
    // the count is valid right after invokeMethod returns.
    QSignalSpy spy(m_ctrl, SIGNAL(ignitionStateChange(bool)));
    QVERIFY(QMetaObject::invokeMethod(m_ctrl, "ignitionStateChange"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
}

// QtQml alone needs no GUI, so a core application is enough. The .moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_MetaInterface)
#include "tst_meta_interface.moc"
