/*
 * Declares the controller that stands between the QML screens and the bridge, CACLib. Bridge
 * signals arrive at the public slots, which the constructor connects; the surround-view slot, for
 * instance, stores the new value in a field and then emits a signal for the screens. In the other
 * direction, invokable methods pass requests on to the bridge. The object is built first and
 * attached to the bridge later, in startApp. Properties, signals, slots and invokable methods form
 * the meta-object that acctrl-interface compares with the baseline, so their names and types
 * cannot change freely.
 */
#ifndef ACCTRL_H
#define ACCTRL_H

// CACCtrl, the controller that the QML screens bind to: climate, parking
// distance, reverse camera, surround view, ignition and the version report.

#include <QObject>
#include <QString>
#include <QTimer>

#include "ACLib.h"
#include "ACTypes.h"
#include "AppControl.h"

// Of the class, libacCtrl.so exports what is marked AC_EXPORT (the
// constructor that CMultileton<CACCtrl>::instance() calls, the VR client's
// four methods, every signal) and the meta-object that Q_OBJECT declares;
// the other members are the plug-in's own.
class CACCtrl : public CAppControl, public CMultileton<CACCtrl> {
    Q_OBJECT
    Q_DISABLE_COPY(CACCtrl)
    Q_PROPERTY(bool bHMIStatus READ getHMIStatus NOTIFY hmiStatusChanged)
    Q_PROPERTY(int iACStatus READ getACStatus WRITE setACStatus NOTIFY acInfoStatusChanged)
    Q_PROPERTY(int iSyncStatus READ getSyncStatus WRITE setSyncStatus NOTIFY acInfoStatusChanged)
    Q_PROPERTY(
        int iAirModeStatus READ getAirModeStatus WRITE setAirModeStatus NOTIFY acInfoStatusChanged)
    Q_PROPERTY(int iAirModeStatusflag READ getAirModeStatusflag WRITE setAirModeStatusflag NOTIFY
                   acInfoStatusChanged)
    Q_PROPERTY(int iAirModeStatusPassengerflag READ getAirModeStatusPassengerflag WRITE
                   setAirModeStatusPassengerflag NOTIFY acInfoStatusChanged)
    Q_PROPERTY(int iAirModeStatusPassenger READ getAirModeStatusPassenger WRITE
                   setAirModeStatusPassenger NOTIFY acInfoStatusChanged)
    Q_PROPERTY(int iAutoStatus READ getAutoStatus WRITE setAutoStatus NOTIFY acInfoStatusChanged)
    Q_PROPERTY(int iAutoStatusPassenger READ getAutoStatusPassenger WRITE setAutoStatusPassenger
                   NOTIFY acInfoStatusChanged)
    Q_PROPERTY(
        int iBlowerStatus READ getBlowerStatus WRITE setBlowerStatus NOTIFY acInfoStatusChanged)
    Q_PROPERTY(int iBlowerStatusPassenger READ getBlowerStatusPassenger WRITE
                   setBlowerStatusPassenger NOTIFY acInfoStatusChanged)
    Q_PROPERTY(int iDriverHeatStatus READ getDriverHeatStatus WRITE setDriverHeatStatus NOTIFY
                   acSeatInfoStatusChanged)
    Q_PROPERTY(int iDriverVentStatus READ getDriverVentStatus WRITE setDriverVentStatus NOTIFY
                   acSeatInfoStatusChanged)
    Q_PROPERTY(int iDriverTempStatus READ getDriverTempStatus WRITE setDriverTempStatus NOTIFY
                   acInfoStatusChanged)
    Q_PROPERTY(int iDUALStatus READ getDUALStatus WRITE setDUALStatus NOTIFY acInfoStatusChanged)
    Q_PROPERTY(int iFrontDefrostStatus READ getFrontDefrostStatus WRITE setFrontDefrostStatus NOTIFY
                   acInfoStatusChanged)
    Q_PROPERTY(int iPassengerHeatStatus READ getPassengerHeatStatus WRITE setPassengerHeatStatus
                   NOTIFY acSeatInfoStatusChanged)
    Q_PROPERTY(int iPassengerVentStatus READ getPassengerVentStatus WRITE setPassengerVentStatus
                   NOTIFY acSeatInfoStatusChanged)
    Q_PROPERTY(int iPassengerTempStatus READ getPassengerTempStatus WRITE setPassengerTempStatus
                   NOTIFY acInfoStatusChanged)
    Q_PROPERTY(
        int iRearACStatus READ getRearACStatus WRITE setRearACStatus NOTIFY acInfoStatusChanged)
    Q_PROPERTY(int iRearDefrostStatus READ getRearDefrostStatus WRITE setRearDefrostStatus NOTIFY
                   acInfoStatusChanged)
    Q_PROPERTY(int iRecirculationStatus READ getRecirculationStatus WRITE setRecirculationStatus
                   NOTIFY acInfoStatusChanged)
    Q_PROPERTY(
        int iCcuOffStatus READ getCcuOffStatus WRITE setCcuOffStatus NOTIFY acInfoStatusChanged)
    Q_PROPERTY(int iMaxStatus READ getMaxStatus WRITE setMaxStatus NOTIFY acInfoStatusChanged)
    Q_PROPERTY(
        int iIonizerStatus READ getIonizerStatus WRITE setIonizerStatus NOTIFY acInfoStatusChanged)
    Q_PROPERTY(int iCVBSStatus READ getCVBSStatus NOTIFY cvbsStatusChanged)
    Q_PROPERTY(int iPDCZoneAStatus READ getPDCZoneAStatus NOTIFY pdcZoneAStatusChanged)
    Q_PROPERTY(int iPDCZoneBStatus READ getPDCZoneBStatus NOTIFY pdcZoneBStatusChanged)
    Q_PROPERTY(int iPDCZoneCStatus READ getPDCZoneCStatus NOTIFY pdcZoneCStatusChanged)
    Q_PROPERTY(int iPDCZoneDStatus READ getPDCZoneDStatus NOTIFY pdcZoneDStatusChanged)
    Q_PROPERTY(int iPDCZoneFLStatus READ getPDCZoneFLStatus NOTIFY pdcZoneFrontStatusChanged)
    Q_PROPERTY(int iPDCZoneFRStatus READ getPDCZoneFRStatus NOTIFY pdcZoneFrontStatusChanged)
    Q_PROPERTY(int iPDCZoneFLMStatus READ getPDCZoneFLMStatus NOTIFY pdcZoneFrontStatusChanged)
    Q_PROPERTY(int iPDCZoneFRMStatus READ getPDCZoneFRMStatus NOTIFY pdcZoneFrontStatusChanged)
    Q_PROPERTY(int iPDCZoneRLStatus READ getPDCZoneRLStatus NOTIFY pdcZoneRearStatusChanged)
    Q_PROPERTY(int iPDCZoneRLMStatus READ getPDCZoneRLMStatus NOTIFY pdcZoneRearStatusChanged)
    Q_PROPERTY(int iPDCZoneRRStatus READ getPDCZoneRRStatus NOTIFY pdcZoneRearStatusChanged)
    Q_PROPERTY(int iPDCZoneRRMStatus READ getPDCZoneRRMStatus NOTIFY pdcZoneRearStatusChanged)

public:
    // Fetches the bridge, connects it and tries a first ignition read, which is expected to fail
    // this early. The surround-view fields stay 0 until startApp reads them.
    AC_EXPORT CACCtrl();
    // Also calls CACLib::destroyInstance, so the bridge must not be used through a kept pointer
    // once the controller is gone.
    ~CACCtrl() override;

    // Has an empty body; the action number changes nothing.
    void doAction(int action) override;
    // Must run before values from the bridge can be relied on, since it does the registration. It
    // does not call the callback it is given.
    void startApp(void (*callback)(void*, int)) override;

    // Property accessors.
    bool getHMIStatus();
    // The accessors from here to getPDCZoneRRMStatus are neither slots nor invokable, so QML
    // reaches them through the properties only. The dump records just "read" and "write" for them:
    // renaming an accessor along with its Q_PROPERTY entry leaves the baseline intact, while
    // dropping a setter does not.
    int getACStatus();
    void setACStatus(int value);
    int getSyncStatus();
    void setSyncStatus(int value);
    int getAirModeStatus();
    void setAirModeStatus(int value);
    int getAirModeStatusflag();
    void setAirModeStatusflag(int value);
    int getAirModeStatusPassengerflag();
    void setAirModeStatusPassengerflag(int value);
    int getAirModeStatusPassenger();
    void setAirModeStatusPassenger(int value);
    int getAutoStatus();
    void setAutoStatus(int value);
    int getAutoStatusPassenger();
    void setAutoStatusPassenger(int value);
    int getBlowerStatus();
    void setBlowerStatus(int value);
    int getBlowerStatusPassenger();
    void setBlowerStatusPassenger(int value);
    // The heat and vent properties of both seats notify through acSeatInfoStatusChanged, so
    // emitting acInfoStatusChanged alone does not refresh their bindings.
    int getDriverHeatStatus();
    void setDriverHeatStatus(int value);
    int getDriverVentStatus();
    void setDriverVentStatus(int value);
    int getDriverTempStatus();
    void setDriverTempStatus(int value);
    int getDUALStatus();
    void setDUALStatus(int value);
    int getFrontDefrostStatus();
    void setFrontDefrostStatus(int value);
    int getPassengerHeatStatus();
    void setPassengerHeatStatus(int value);
    int getPassengerVentStatus();
    void setPassengerVentStatus(int value);
    int getPassengerTempStatus();
    void setPassengerTempStatus(int value);
    int getRearACStatus();
    void setRearACStatus(int value);
    int getRearDefrostStatus();
    void setRearDefrostStatus(int value);
    int getRecirculationStatus();
    void setRecirculationStatus(int value);
    int getCcuOffStatus();
    void setCcuOffStatus(int value);
    int getMaxStatus();
    void setMaxStatus(int value);
    int getIonizerStatus();
    void setIonizerStatus(int value);
    // The parking zones have no setter, so QML can only read them. Zones A to D have a notify
    // signal each; the FL, FR, FLM and FRM zones share the front one, and RL, RLM, RR and RRM the
    // rear one.
    int getPDCZoneAStatus();
    int getPDCZoneBStatus();
    int getPDCZoneCStatus();
    int getPDCZoneDStatus();
    int getPDCZoneFLStatus();
    int getPDCZoneFRStatus();
    int getPDCZoneFLMStatus();
    int getPDCZoneFRMStatus();
    int getPDCZoneRLStatus();
    int getPDCZoneRLMStatus();
    int getPDCZoneRRStatus();
    int getPDCZoneRRMStatus();

    // Climate commands and the VR client's entry points.
    void setACInfo();
    void setACSeatInfo(int kind);
    // Takes the structure by value, so the caller's own copy stays as it is.
    AC_EXPORT void setACInfoForVR(ac_setInfo_t ac_setInfo, int item);
    AC_EXPORT void setACSeatInfoForVR(int kind, int value);
    AC_EXPORT ac_setInfo_t* getACInfoForVr();
    AC_EXPORT acseat_setInfo_t* getSeatInfoForVR();

    // Called at the end of the constructor, before the bridge is attached, so it has to cope with
    // a failed read.
    void acGetIgntionState();
    // Stores the bridge's answer in m_getAvmViewsState and returns nothing; getAvmViewData hands
    // the stored value out. startApp calls it once after registering, and later changes come in by
    // notification.
    void avmGetAvmView();
    // Overwrites m_getAvmFailureState with a fresh read. Both startApp and getAvmfailureData call
    // it.
    void avmGetsvmfailure();
    // Does the same for m_getAvmSwitchState, on behalf of startApp and getAvmswitchData.
    void avmGetsvmswitch();
    void sendPdcStateChanged();

    // Twice the area of a triangle, for the header hit tests.
    double area(double x1, double y1, double x2, double y2, double x3, double y3);

signals:
    AC_EXPORT void hmiStatusChanged();
    // Notifies for all climate properties except the seat ones, so one emission makes QML read
    // each bound one again. Emitting it once after a group of fields is updated is enough.
    AC_EXPORT void acInfoStatusChanged();
    AC_EXPORT void acSeatInfoStatusChanged();
    // This signal, passengerTempStatusChange and blowerStatusChange are not the notify signal of
    // any property. Emitting them refreshes no binding; a screen has to handle them explicitly.
    AC_EXPORT void driverTempStatusChange();
    AC_EXPORT void passengerTempStatusChange();
    AC_EXPORT void blowerStatusChange();
    // The notify signal of iCVBSStatus. The on and off signals after it belong to no property, so
    // they do not update that binding.
    AC_EXPORT void cvbsStatusChanged();
    AC_EXPORT void cvbsStatusOn();
    AC_EXPORT void cvbsStatusOneOn();
    AC_EXPORT void cvbsStatusOff();
    AC_EXPORT void hmiStartOK();
    AC_EXPORT void showAdjustment();
    AC_EXPORT void hideAdjustment();
    AC_EXPORT void showDriverTemp();
    AC_EXPORT void hideDriverTemp();
    AC_EXPORT void showPassengerTemp();
    AC_EXPORT void hidePassengerTemp();
    AC_EXPORT void showDriverSeat();
    AC_EXPORT void hideDriverSeat();
    AC_EXPORT void showPassengerSeat();
    AC_EXPORT void hidePassengerSeat();
    AC_EXPORT void pdcZoneAStatusChanged();
    AC_EXPORT void pdcZoneBStatusChanged();
    AC_EXPORT void pdcZoneCStatusChanged();
    AC_EXPORT void pdcZoneDStatusChanged();
    AC_EXPORT void pdcError();
    AC_EXPORT void pdcDisable();
    AC_EXPORT void pdcZoneFrontStatusChanged();
    AC_EXPORT void pdcZoneRearStatusChanged();
    AC_EXPORT void bsw1statusChangedEvent(int bsw1);
    AC_EXPORT void pdcFrontConnEvent(int pdcFrontCon);
    AC_EXPORT void pdcRearConnEvent(int pdcRearCon);
    AC_EXPORT void highPdcFrontConnEvent(int hpdcFrontCon);
    AC_EXPORT void highPdcRearConnEvent(int hpdcRearCon);
    AC_EXPORT void bswSysInfoChangeEvent(int bswInfo);
    AC_EXPORT void pdcOn();
    AC_EXPORT void pdcOff();
    // Rear comes before front. Both are int, so swapped arguments compile without a warning. The
    // parameter names match private fields but are separate values.
    AC_EXPORT void pdcchange(int m_pdcRearSystemStatus, int m_pdcFrontSystemStatus);
    AC_EXPORT void singleFingerGestureSignals_Left();
    AC_EXPORT void singleFingerGestureSignals_Right();
    AC_EXPORT void singleFingerGestureSignals_Up();
    AC_EXPORT void singleFingerGestureSignals_Down();
    AC_EXPORT void doubleFingerGestureSignals_Up();
    AC_EXPORT void doubleFingerGestureSignals_Down();
    // The default argument gives two meta-object entries, ignitionStateChange(bool) and a cloned
    // ignitionStateChange(). Removing the default drops the second, which the check reports as
    // changed because the first has the same name. The bridge has a signal of this name too, with
    // other parameters.
    AC_EXPORT void ignitionStateChange(bool canState = true);
    AC_EXPORT void notifyIgnStateForAbox();
    // Emitted after m_getAvmViewsState is stored, so a handler that calls getAvmViewData sees the
    // value that the signal carries.
    AC_EXPORT void avmViewsChanged(int viewData);
    // Carries what the bridge's takeValue returns for the delivery, which is not necessarily the
    // number the slot received.
    AC_EXPORT void lineToolVer(int kind);

public slots:
    // Being public slots, these are callable from QML and listed in the dump, although the
    // constructor connects them by pointer and needs no names at run time.
    void acInfoChangedEvent();
    void acSeatInfoChangedEvent();
    // Runs on each timeout of m_adjustmentTimer, 60 seconds after a start and again every 60
    // seconds while the timer is left running.
    void adjTimer();
    // This slot and passengerTimer each have their own timer of 3 seconds, so the two sides time
    // out independently.
    void driverTimer();
    void passengerTimer();
    void cvbsStatusOnSlot(int signalState);
    void cvbsStatusOffSlot();
    void pdcFrontInfoEventEx();
    void pdcRearInfoEventEx();
    // The spelling is part of the interface: correcting it here, or in lineVerSolt, would show up
    // as a removed method in the check.
    void solt_avmViewsDataChanged(int avmViewData);
    // Driven by m_ignitionTimer, whereas ignitionStateChangeslot is driven by the bridge's signal.
    void ignitionSlot();
    // Its two parameters match the two-argument form of the bridge's signal, which the constructor
    // picks with qOverload.
    void ignitionStateChangeslot(int state, bool canState);
    void bswSysInfoChangedSlot(int bswSysInfo);
    void bsw1statusSlot(int bsw1sts);
    // The normal and the high front and rear connections have a bridge signal and a slot each, so
    // a change to one says nothing about the others.
    void pdcFrontConnSlot(int pdcFrontSts);
    void pdcRearConnSlot(int pdcRearSts);
    void highPdcFrontConnSlot(int hpdcFrontSts);
    void highPdcRearConnSlot(int hpdcRearSts);
    // Takes the delivered value from the bridge and emits lineToolVer at once. Nothing is stored,
    // so a screen that connects later does not get the report.
    void lineVerSolt(int kind);

public:
    // Parameter names are in the dump as well, here "(int iBlowerStatus)", so renaming a parameter
    // of an invokable method makes the check fail.
    Q_INVOKABLE void setBlowerStatusChange(int iBlowerStatus);
    Q_INVOKABLE void setBlowerStatusChangePassenger(int iBlowerStatusPassenger);
    Q_INVOKABLE void setDriverTempStatusChange(int iDriverTempStatus);
    Q_INVOKABLE void setPassengerTempStatusChange(int iPassengerTempStatus);
    Q_INVOKABLE int getAdjustmentPageStatus();
    // Like the other page setters, it takes no argument, so the caller cannot say which state it
    // wants.
    Q_INVOKABLE void setAdjustmentPageStatus();
    Q_INVOKABLE int getDriverTempPageStatus();
    Q_INVOKABLE void setDriverTempPageStatus();
    Q_INVOKABLE int getPassengerTempPageStatus();
    Q_INVOKABLE void setPassengerTempPageStatus();
    Q_INVOKABLE int getDriverSeatPageStatus();
    Q_INVOKABLE void setDriverSeatPageStatus();
    Q_INVOKABLE int getPassengerSeatPageStatus();
    Q_INVOKABLE void setPassengerSeatPageStatus();
    Q_INVOKABLE void getACInfo();
    Q_INVOKABLE void getACSeatInfo();
    Q_INVOKABLE void getCCUState();
    Q_INVOKABLE void acAdjustMentTimerstart();
    Q_INVOKABLE void acAdjustMentTimerstop();
    Q_INVOKABLE void acAdjustMentbtnTimerstop();
    Q_INVOKABLE void acDriverTempTimerstart();
    Q_INVOKABLE void acDriverTempTimerstop();
    Q_INVOKABLE void acPassengerTimerstart();
    Q_INVOKABLE void acPassengerTimerstop();
    // Both the READ function of iCVBSStatus and invokable, so it has two lines in the dump, and
    // renaming it changes the method line.
    Q_INVOKABLE int getCVBSStatus();
    // Passes the three numbers to the bridge unchanged and keeps none of them.
    Q_INVOKABLE void setAVMPositionData(int mouseX, int mouseY, int clickType);
    Q_INVOKABLE int getPDCFrontSystemStatus();
    Q_INVOKABLE int getPDCRearSystemStatus();
    Q_INVOKABLE void getPDCInfo();
    // Forwards to the bridge. startApp already calls it, before its first surround-view reads.
    Q_INVOKABLE void registerCallBack();
    // The three touch checks hand x and y to the aclogic functions and use no field, so they give
    // results even before startApp.
    Q_INVOKABLE int driverHeaderTouchCheck(double x, double y);
    Q_INVOKABLE int passengerheaderTouchCheck(double x, double y);
    Q_INVOKABLE int headerTouchCheck(double x, double y);
    Q_INVOKABLE int getIgnitionDate();
    // Returns the stored view without asking the bridge, so it is 0 until the first read or
    // notification.
    Q_INVOKABLE int getAvmViewData();
    // Unlike getAvmViewData, this and getAvmswitchData query the bridge on every call and store
    // the answer before returning it.
    Q_INVOKABLE int getAvmfailureData();
    Q_INVOKABLE int getAvmswitchData();
    Q_INVOKABLE void setHmiStatusCtrl();
    Q_INVOKABLE void setCCUControlSwitch(int ccuState);
    Q_INVOKABLE int getPdcRearSysStatus();
    Q_INVOKABLE int getPdcFrontSysStatus();
    Q_INVOKABLE int getBswConnState();
    Q_INVOKABLE int getPdcFrontConnState();
    Q_INVOKABLE int getPdcRearConnState();
    Q_INVOKABLE int getHighPdcFrontConnState();
    Q_INVOKABLE int getHighPdcRearConnState();
    Q_INVOKABLE int getBswSysInfo();
    Q_INVOKABLE void setPdcState(int iPdcState);
    Q_INVOKABLE void notifyAboxReverseStatues(int ReverseStatus);
    // By value as the interface declares it; QString is implicitly shared.
    Q_INVOKABLE void setCoreRpcState(QString Ver, int kind);

private:
    void togglePage(int page);
    // The reverse state a delivery carries: 0 off, 1 or 2 on.
    void showReverse(int state);

    // Set once in the constructor from CACLib::instance(). The methods use it without a null test,
    // and the destructor releases it through destroyInstance.
    CACLib* m_acLib;
    // The constructor's initialiser list follows the order of these fields. C++ initialises in
    // declaration order whatever the list says, so a moved field should move in both places.
    bool m_bHMIStatus;
    int m_ACStatus;
    int m_AUTOStatus;
    int m_BlowerLevelStatus;
    int m_DUALStatus;
    int m_AirModeStatus;
    int m_FrontDefrostStatus;
    int m_RearACStatus;
    int m_RearDefrostStatus;
    int m_RecirculationStatus;
    int m_DriverTempStatus;
    int m_PassengerTempStatus;
    int m_acSetItem;
    int m_MaxStatus;
    // Starts at 1, unlike the climate statuses around it.
    int m_CcuOffStatus;
    int m_IonizerStatus;
    int m_SyncStatus;
    int m_AirModeStatusflag;
    int m_AirModeStatusPassengerflag;
    int m_DriverHeatStatus;
    int m_PassengerHeatStatus;
    int m_DriverVentStatus;
    int m_PassengerVentStatus;
    // The braces value-initialise these structures, which the constructor's list does not mention,
    // so they hold no indeterminate values before their first use.
    ac_setInfo_t m_acSetInfo{};
    acseat_setInfo_t m_acSeatSetInfo{};
    ac_setInfo_t m_acGetInfo{};
    acseat_setInfo_t m_acSeatGetInfo{};
    pdc_f_t pdc_f_Info{};
    pdc_r_t pdc_r_Info{};
    // This and the four page statuses after it start at 1, so 1 is what holds before any page has
    // been used.
    int m_adjustmentPageStatus;
    int m_driverTempPageStatus;
    int m_passengerTempPageStatus;
    int m_driverSeatPageStatus;
    int m_passengerSeatPageStatus;
    QTimer* m_adjustmentTimer;
    QTimer* m_driverTempTimer;
    QTimer* m_passengerTempTimer;
    int m_CVBSStatus;
    int m_frontSystemStatus;
    int m_rearSystemStatus;
    int m_pdcFrontSystemStatus;
    int m_pdcRearSystemStatus;
    int m_PDCZoneAStatus;
    int m_PDCZoneBStatus;
    int m_PDCZoneCStatus;
    int m_PDCZoneDStatus;
    int m_PDCZoneFLStatus;
    int m_PDCZoneFRStatus;
    int m_PDCZoneFLMStatus;
    int m_PDCZoneFRMStatus;
    int m_PDCZoneRLStatus;
    int m_PDCZoneRLMStatus;
    int m_PDCZoneRRStatus;
    int m_PDCZoneRRMStatus;
    int m_ignitionState;
    // Created with the controller as parent, so Qt deletes it together with the controller. The
    // constructor gives it no interval.
    QTimer* m_ignitionTimer;
    int m_ignitionReadCount;
    // Written by the read in startApp and then by each notification, while the failure and switch
    // fields below change only when they are read again.
    int m_getAvmViewsState;
    int m_getAvmFailureState;
    int m_getAvmSwitchState;
    int m_AUTOStatusPassenger;
    int m_BlowerLevelStatusPassenger;
    int m_AirModeStatusPassenger;
};

class CMessageTransfer;
// Shared with the rest of the program through the export. It is null until startApp has run, so
// earlier users must test it.
extern AC_EXPORT CMessageTransfer* m_messageTransfer;

extern "C" {
// C linkage keeps the name unmangled, so a loader can look it up by name. The callback gets its
// own loaderData back, with result 0 when context is null.
AC_EXPORT void CreateAppControl(void* context, const QString& name,
                                void (*callback)(void* loaderData, int result), void* loaderData);
// Does nothing, so a later CreateAppControl meets the same controller again.
AC_EXPORT void DestroyAppControl();
}

#endif
