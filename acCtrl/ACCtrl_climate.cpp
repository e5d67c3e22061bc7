// Controller side of the climate: properties, commands, change events and the
// pop-up pages.

#include "ACCtrl.h"
#include "ACLog.h"
#include "logic/climate_codec.h"

// Macros, as they define member functions, which no constexpr function can.
// NOLINTNEXTLINE(cppcoreguidelines-macro-usage)
#define AC_GETTER(name, member)                                                                    \
    int CACCtrl::name() {                                                                          \
        return member;                                                                             \
    }

// A command: the property keeps showing the last status until the vehicle
// reports the new one, so neither the member changes nor a signal fires here.
// NOLINTNEXTLINE(cppcoreguidelines-macro-usage)
#define AC_COMMAND_SETTER(name, field, item)                                                       \
    void CACCtrl::name(int value) {                                                                \
        m_acSetInfo.field = value;                                                                 \
        m_acSetItem = item;                                                                        \
        setACInfo();                                                                               \
    }

// Seat commands carry all four levels; `kind` names the one that changed.
// NOLINTNEXTLINE(cppcoreguidelines-macro-usage)
#define AC_SEAT_SETTER(name, field, kind)                                                          \
    void CACCtrl::name(int value) {                                                                \
        m_acSeatSetInfo.field = value;                                                             \
        setACSeatInfo(kind);                                                                       \
    }

AC_GETTER(getACStatus, m_ACStatus)
AC_GETTER(getSyncStatus, m_SyncStatus)
AC_GETTER(getAirModeStatus, m_AirModeStatus)
AC_GETTER(getAirModeStatusflag, m_AirModeStatusflag)
AC_GETTER(getAirModeStatusPassengerflag, m_AirModeStatusPassengerflag)
AC_GETTER(getAirModeStatusPassenger, m_AirModeStatusPassenger)
AC_GETTER(getAutoStatus, m_AUTOStatus)
AC_GETTER(getAutoStatusPassenger, m_AUTOStatusPassenger)
AC_GETTER(getBlowerStatus, m_BlowerLevelStatus)
AC_GETTER(getBlowerStatusPassenger, m_BlowerLevelStatusPassenger)
AC_GETTER(getDriverHeatStatus, m_DriverHeatStatus)
AC_GETTER(getDriverVentStatus, m_DriverVentStatus)
AC_GETTER(getDUALStatus, m_DUALStatus)
AC_GETTER(getFrontDefrostStatus, m_FrontDefrostStatus)
AC_GETTER(getPassengerHeatStatus, m_PassengerHeatStatus)
AC_GETTER(getPassengerVentStatus, m_PassengerVentStatus)
AC_GETTER(getRearACStatus, m_RearACStatus)
AC_GETTER(getRearDefrostStatus, m_RearDefrostStatus)
AC_GETTER(getRecirculationStatus, m_RecirculationStatus)
AC_GETTER(getCcuOffStatus, m_CcuOffStatus)
AC_GETTER(getMaxStatus, m_MaxStatus)

// A temperature outside 32 to 64 (a change invokable can store one) shows as
// 0, and stays 0 until a valid value arrives.
int CACCtrl::getDriverTempStatus() {
    if (!climate::temperatureInRange(m_DriverTempStatus))
        m_DriverTempStatus = 0;
    return m_DriverTempStatus;
}

int CACCtrl::getPassengerTempStatus() {
    if (!climate::temperatureInRange(m_PassengerTempStatus))
        m_PassengerTempStatus = 0;
    return m_PassengerTempStatus;
}

int CACCtrl::getIonizerStatus() {
    ziv_debug_log(2000, 4, "%s m_IonizerStatus = %d\n", "getIonizerStatus", m_IonizerStatus);
    return m_IonizerStatus;
}

AC_COMMAND_SETTER(setACStatus, acStatus, 0)
AC_COMMAND_SETTER(setAutoStatus, autoStatus, 1)
AC_COMMAND_SETTER(setBlowerStatus, blowerLevelStatus, 2)
AC_COMMAND_SETTER(setDUALStatus, dualStatus, 3)
AC_COMMAND_SETTER(setAirModeStatus, airModeStatus, 4)
AC_COMMAND_SETTER(setFrontDefrostStatus, frontDefrostStatus, 5)
AC_COMMAND_SETTER(setRearACStatus, rearacStatus, 6)
AC_COMMAND_SETTER(setRearDefrostStatus, rearDefrostStatus, 7)
AC_COMMAND_SETTER(setRecirculationStatus, recirculationStatus, 8)
AC_COMMAND_SETTER(setDriverTempStatus, driverTempStatus, 9)
AC_COMMAND_SETTER(setPassengerTempStatus, passengerTempStatus, 10)
AC_COMMAND_SETTER(setMaxStatus, maxStatus, 11)
AC_COMMAND_SETTER(setCcuOffStatus, ccuOffStatus, 12)
AC_COMMAND_SETTER(setIonizerStatus, ionizerStatus, 13)
AC_COMMAND_SETTER(setAutoStatusPassenger, autoStatusPassenger, 14)
AC_COMMAND_SETTER(setBlowerStatusPassenger, blowerLevelStatusPassenger, 15)
AC_COMMAND_SETTER(setAirModeStatusPassenger, airModeStatusPassenger, 16)
AC_COMMAND_SETTER(setSyncStatus, syncStatus, 17)

AC_SEAT_SETTER(setDriverHeatStatus, driverHeatStatus, 0)
AC_SEAT_SETTER(setDriverVentStatus, driverVentStatus, 1)
AC_SEAT_SETTER(setPassengerHeatStatus, passengerHeatStatus, 2)
AC_SEAT_SETTER(setPassengerVentStatus, passengerVentStatus, 3)

// What QML makes of the air-mode flags between two status reads is its own
// business: plain stores, no command, no signal.
void CACCtrl::setAirModeStatusflag(int value) {
    m_AirModeStatusflag = value;
}
void CACCtrl::setAirModeStatusPassengerflag(int value) {
    m_AirModeStatusPassengerflag = value;
}

void CACCtrl::setACInfo() {
    m_acLib->setACInfo(m_acSetInfo, m_acSetItem);
}
void CACCtrl::setACSeatInfo(int kind) {
    m_acLib->setACSeatInfo(m_acSeatSetInfo, kind);
}

// The VR client's command leaves the controller's own command record alone. The
// record goes by value: the VR client's entry point is fixed.
// cppcheck-suppress passedByValue
void CACCtrl::setACInfoForVR(ac_setInfo_t ac_setInfo, int item) {
    m_acLib->setACInfo(ac_setInfo, item);
}

void CACCtrl::setACSeatInfoForVR(int kind, int value) {
    switch (kind) {
    case 0:
        m_acSeatSetInfo.driverHeatStatus = value;
        break;
    case 1:
        m_acSeatSetInfo.driverVentStatus = value;
        break;
    case 2:
        m_acSeatSetInfo.passengerHeatStatus = value;
        break;
    case 3:
        m_acSeatSetInfo.passengerVentStatus = value;
        break;
    default:
        return;
    }
    setACSeatInfo(kind);
}

ac_setInfo_t* CACCtrl::getACInfoForVr() {
    return &m_acSetInfo;
}
acseat_setInfo_t* CACCtrl::getSeatInfoForVR() {
    return &m_acSeatSetInfo;
}

void CACCtrl::acInfoChangedEvent() {
    m_acGetInfo = m_acLib->getAcInfoChanged();

    m_ACStatus = m_acGetInfo.acStatus;
    m_AUTOStatus = m_acGetInfo.autoStatus;
    m_BlowerLevelStatus = m_acGetInfo.blowerLevelStatus;
    m_DUALStatus = m_acGetInfo.dualStatus;
    m_AirModeStatus = m_acGetInfo.airModeStatus;
    m_FrontDefrostStatus = m_acGetInfo.frontDefrostStatus;
    m_RearACStatus = m_acGetInfo.rearacStatus;
    m_RearDefrostStatus = m_acGetInfo.rearDefrostStatus;
    m_RecirculationStatus = m_acGetInfo.recirculationStatus;
    m_DriverTempStatus = m_acGetInfo.driverTempStatus;
    m_PassengerTempStatus = m_acGetInfo.passengerTempStatus;
    m_MaxStatus = m_acGetInfo.maxStatus;
    m_CcuOffStatus = m_acGetInfo.ccuOffStatus;
    m_IonizerStatus = m_acGetInfo.ionizerStatus;
    m_SyncStatus = m_acGetInfo.syncStatus;
    m_AirModeStatusflag = m_acGetInfo.airModeStatus;
    m_AirModeStatusPassengerflag = m_acGetInfo.airModeStatusPassenger;
    m_AUTOStatusPassenger = m_acGetInfo.autoStatusPassenger;
    m_BlowerLevelStatusPassenger = m_acGetInfo.blowerLevelStatusPassenger;
    m_AirModeStatusPassenger = m_acGetInfo.airModeStatusPassenger;

    const char* const f = "acInfoChangedEvent";
    ziv_debug_log(2000, 4, "%s m_ACStatus = %d\n", f, m_ACStatus);
    ziv_debug_log(2000, 4, "%s m_AUTOStatus = %d \n", f, m_AUTOStatus);
    ziv_debug_log(2000, 4, "%s m_BlowerLevelStatus = %d \n", f, m_BlowerLevelStatus);
    ziv_debug_log(2000, 4, "%s m_DUALStatus = %d\n", f, m_DUALStatus);
    ziv_debug_log(2000, 4, "%s m_AirModeStatus = %d \n", f, m_AirModeStatus);
    ziv_debug_log(2000, 4, "%s m_FrontDefrostStatus = %d \n", f, m_FrontDefrostStatus);
    ziv_debug_log(2000, 4, "%s m_RearACStatus = %d\n", f, m_RearACStatus);
    ziv_debug_log(2000, 4, "%s m_RearDefrostStatus = %d \n", f, m_RearDefrostStatus);
    ziv_debug_log(2000, 4, "%s m_RecirculationStatus = %d \n", f, m_RecirculationStatus);
    ziv_debug_log(2000, 4, "%s m_DriverTempStatus = %d\n", f, m_DriverTempStatus);
    ziv_debug_log(2000, 4, "%s m_PassengerTempStatus = %d\n", f, m_PassengerTempStatus);
    ziv_debug_log(2000, 4, "%s m_MaxStatus = %d \n", f, m_MaxStatus);
    ziv_debug_log(2000, 4, "%s m_CcuOffStatus = %d \n", f, m_CcuOffStatus);
    ziv_debug_log(2000, 4, "%s m_IonizerStatus = %d \n", f, m_IonizerStatus);
    ziv_debug_log(2000, 4, "%s m_AUTOStatusPassenger = %d \n", f, m_AUTOStatusPassenger);
    ziv_debug_log(2000, 4, "%s m_BlowerLevelStatusPassenger = %d \n", f,
                  m_BlowerLevelStatusPassenger);
    ziv_debug_log(2000, 4, "%s m_AirModeStatusPassenger = %d \n", f, m_AirModeStatusPassenger);

    // The next command starts from what the vehicle reported.
    m_acSetInfo = m_acGetInfo;

    emit acInfoStatusChanged();
}

void CACCtrl::acSeatInfoChangedEvent() {
    m_acSeatGetInfo = m_acLib->getAcSeatInfoChanged();
    m_DriverHeatStatus = m_acSeatGetInfo.driverHeatStatus;
    m_PassengerHeatStatus = m_acSeatGetInfo.passengerHeatStatus;
    m_DriverVentStatus = m_acSeatGetInfo.driverVentStatus;
    m_PassengerVentStatus = m_acSeatGetInfo.passengerVentStatus;
    m_acSeatSetInfo = m_acSeatGetInfo;
    emit acSeatInfoStatusChanged();
}

// Local changes while QML drags a control; the next status read replaces them.
void CACCtrl::setBlowerStatusChange(int iBlowerStatus) {
    m_BlowerLevelStatus = iBlowerStatus;
    emit acInfoStatusChanged();
}

void CACCtrl::setBlowerStatusChangePassenger(int iBlowerStatusPassenger) {
    m_BlowerLevelStatusPassenger = iBlowerStatusPassenger;
    emit acInfoStatusChanged();
}

void CACCtrl::setDriverTempStatusChange(int iDriverTempStatus) {
    m_DriverTempStatus = iDriverTempStatus;
    emit driverTempStatusChange();
}

void CACCtrl::setPassengerTempStatusChange(int iPassengerTempStatus) {
    m_PassengerTempStatus = iPassengerTempStatus;
    emit passengerTempStatusChange();
}

// --- pop-up pages ---------------------------------------------------------------
// A page status is 0 while the page is shown and 1 while it is hidden.

namespace {

enum Page { Adjustment, DriverTemp, PassengerTemp, DriverSeat, PassengerSeat };

struct PageInfo {
    int CACCtrl::*status;
    void (CACCtrl::*toggle)();
    void (CACCtrl::*show)();
    void (CACCtrl::*hide)();
    int closes[4]; // shown pages hidden first when this one opens, in order; -1 ends
};

} // namespace

int CACCtrl::getAdjustmentPageStatus() {
    ziv_debug_log(2000, 4, "%s m_adjustmentPageStatus = %d \n", "getAdjustmentPageStatus",
                  m_adjustmentPageStatus);
    return m_adjustmentPageStatus;
}

void CACCtrl::setAdjustmentPageStatus() {
    ziv_debug_log(2000, 4, "%s m_adjustmentPageStatus = %d \n", "setAdjustmentPageStatus",
                  m_adjustmentPageStatus);
    togglePage(Adjustment);
}

int CACCtrl::getDriverTempPageStatus() {
    ziv_debug_log(2000, 4, "%s m_driverTempPageStatus = %d \n", "getDriverTempPageStatus",
                  m_driverTempPageStatus);
    return m_driverTempPageStatus;
}

void CACCtrl::setDriverTempPageStatus() {
    ziv_debug_log(2000, 4, "%s m_driverTempPageStatus = %d \n", "setDriverTempPageStatus",
                  m_driverTempPageStatus);
    togglePage(DriverTemp);
}

int CACCtrl::getPassengerTempPageStatus() {
    ziv_debug_log(2000, 4, "%s m_passengerTempPageStatus = %d \n", "getPassengerTempPageStatus",
                  m_passengerTempPageStatus);
    return m_passengerTempPageStatus;
}

void CACCtrl::setPassengerTempPageStatus() {
    ziv_debug_log(2000, 4, "%s m_passengerTempPageStatus = %d \n", "setPassengerTempPageStatus",
                  m_passengerTempPageStatus);
    togglePage(PassengerTemp);
}

int CACCtrl::getDriverSeatPageStatus() {
    return m_driverSeatPageStatus;
}
void CACCtrl::setDriverSeatPageStatus() {
    togglePage(DriverSeat);
}
int CACCtrl::getPassengerSeatPageStatus() {
    return m_passengerSeatPageStatus;
}
void CACCtrl::setPassengerSeatPageStatus() {
    togglePage(PassengerSeat);
}

// A temperature page leaves the adjustment page open; the adjustment page
// closes both temperature pages; a seat page closes every other page.
void CACCtrl::togglePage(int page) {
    static const PageInfo kPages[] = {
        {&CACCtrl::m_adjustmentPageStatus,
         &CACCtrl::setAdjustmentPageStatus,
         &CACCtrl::showAdjustment,
         &CACCtrl::hideAdjustment,
         {PassengerTemp, DriverTemp, DriverSeat, PassengerSeat}},
        {&CACCtrl::m_driverTempPageStatus,
         &CACCtrl::setDriverTempPageStatus,
         &CACCtrl::showDriverTemp,
         &CACCtrl::hideDriverTemp,
         {PassengerTemp, DriverSeat, PassengerSeat, -1}},
        {&CACCtrl::m_passengerTempPageStatus,
         &CACCtrl::setPassengerTempPageStatus,
         &CACCtrl::showPassengerTemp,
         &CACCtrl::hidePassengerTemp,
         {DriverTemp, DriverSeat, PassengerSeat, -1}},
        {&CACCtrl::m_driverSeatPageStatus,
         &CACCtrl::setDriverSeatPageStatus,
         &CACCtrl::showDriverSeat,
         &CACCtrl::hideDriverSeat,
         {Adjustment, DriverTemp, PassengerTemp, PassengerSeat}},
        {&CACCtrl::m_passengerSeatPageStatus,
         &CACCtrl::setPassengerSeatPageStatus,
         &CACCtrl::showPassengerSeat,
         &CACCtrl::hidePassengerSeat,
         {Adjustment, DriverTemp, PassengerTemp, DriverSeat}},
    };
    const PageInfo& p = kPages[page];
    int& status = this->*p.status;

    if (status == 0) {
        if (page == Adjustment) {
            // Receivers of hideAdjustment() still see the page as shown.
            emit hideAdjustment();
            status = 1;
        } else {
            status = 1;
            (this->*p.hide)();
        }
        return;
    }

    status = 0;
    for (int other : p.closes) {
        if (other < 0)
            continue;
        // Called through a reference: gcc 12's bounds check of a member
        // function call on an indexed array element checks an unset index.
        const PageInfo& o = kPages[other];
        if (this->*o.status == 0)
            (this->*o.toggle)();
    }
    (this->*p.show)();
}

// The page timers repeat until QML stops them: each expiry toggles again.
void CACCtrl::adjTimer() {
    setAdjustmentPageStatus();
}
void CACCtrl::driverTimer() {
    setDriverTempPageStatus();
}
void CACCtrl::passengerTimer() {
    setPassengerTempPageStatus();
}

// Starting a running timer restarts its interval: QML calls these on every touch
// to hold a page open.
void CACCtrl::acAdjustMentTimerstart() {
    m_adjustmentTimer->start();
}

// Leaving the adjustment page shows the vehicle's state at once.
void CACCtrl::acAdjustMentTimerstop() {
    m_adjustmentTimer->stop();
    m_acLib->actimerOutCtrl();
}

void CACCtrl::acAdjustMentbtnTimerstop() {
    m_adjustmentTimer->stop();
}
void CACCtrl::acDriverTempTimerstart() {
    m_driverTempTimer->start();
}
void CACCtrl::acDriverTempTimerstop() {
    m_driverTempTimer->stop();
}
void CACCtrl::acPassengerTimerstart() {
    m_passengerTempTimer->start();
}
void CACCtrl::acPassengerTimerstop() {
    m_passengerTempTimer->stop();
}

void CACCtrl::getACInfo() {
    m_acLib->getACInfo();
}
void CACCtrl::getACSeatInfo() {
    m_acLib->getACSeatInfo();
}
void CACCtrl::getCCUState() {
    m_acLib->acGetCCUState();
}
void CACCtrl::setCCUControlSwitch(int ccuState) {
    m_acLib->setCCUControlSwitch(ccuState);
}
