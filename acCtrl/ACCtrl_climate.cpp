// Controller side of the climate: properties, commands, change events and the
// pop-up pages. (Filled in by the climate work.)

#include "ACCtrl.h"
#include "ACLog.h"

#define AC_GETTER(name, member)                                                                    \
    int CACCtrl::name() { return member; }
#define AC_SETTER(name)                                                                            \
    void CACCtrl::name(int) {}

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
AC_GETTER(getDriverTempStatus, m_DriverTempStatus)
AC_GETTER(getDUALStatus, m_DUALStatus)
AC_GETTER(getFrontDefrostStatus, m_FrontDefrostStatus)
AC_GETTER(getPassengerHeatStatus, m_PassengerHeatStatus)
AC_GETTER(getPassengerVentStatus, m_PassengerVentStatus)
AC_GETTER(getPassengerTempStatus, m_PassengerTempStatus)
AC_GETTER(getRearACStatus, m_RearACStatus)
AC_GETTER(getRearDefrostStatus, m_RearDefrostStatus)
AC_GETTER(getRecirculationStatus, m_RecirculationStatus)
AC_GETTER(getCcuOffStatus, m_CcuOffStatus)
AC_GETTER(getMaxStatus, m_MaxStatus)
AC_GETTER(getIonizerStatus, m_IonizerStatus)

AC_SETTER(setACStatus)
AC_SETTER(setSyncStatus)
AC_SETTER(setAirModeStatus)
AC_SETTER(setAirModeStatusflag)
AC_SETTER(setAirModeStatusPassengerflag)
AC_SETTER(setAirModeStatusPassenger)
AC_SETTER(setAutoStatus)
AC_SETTER(setAutoStatusPassenger)
AC_SETTER(setBlowerStatus)
AC_SETTER(setBlowerStatusPassenger)
AC_SETTER(setDriverHeatStatus)
AC_SETTER(setDriverVentStatus)
AC_SETTER(setDriverTempStatus)
AC_SETTER(setDUALStatus)
AC_SETTER(setFrontDefrostStatus)
AC_SETTER(setPassengerHeatStatus)
AC_SETTER(setPassengerVentStatus)
AC_SETTER(setPassengerTempStatus)
AC_SETTER(setRearACStatus)
AC_SETTER(setRearDefrostStatus)
AC_SETTER(setRecirculationStatus)
AC_SETTER(setCcuOffStatus)
AC_SETTER(setMaxStatus)
AC_SETTER(setIonizerStatus)

void CACCtrl::setACInfo() {}
void CACCtrl::setACSeatInfo(int) {}
void CACCtrl::setACInfoForVR(ac_setInfo_t, int) {}
void CACCtrl::setACSeatInfoForVR(int, int) {}
ac_setInfo_t* CACCtrl::getACInfoForVr() { return &m_acSetInfo; }
acseat_setInfo_t* CACCtrl::getSeatInfoForVR() { return &m_acSeatSetInfo; }

void CACCtrl::acInfoChangedEvent() {}
void CACCtrl::acSeatInfoChangedEvent() {}
void CACCtrl::setBlowerStatusChange(int) {}
void CACCtrl::setBlowerStatusChangePassenger(int) {}
void CACCtrl::setDriverTempStatusChange(int) {}
void CACCtrl::setPassengerTempStatusChange(int) {}

int CACCtrl::getAdjustmentPageStatus() { return m_adjustmentPageStatus; }
void CACCtrl::setAdjustmentPageStatus() {}
int CACCtrl::getDriverTempPageStatus() { return m_driverTempPageStatus; }
void CACCtrl::setDriverTempPageStatus() {}
int CACCtrl::getPassengerTempPageStatus() { return m_passengerTempPageStatus; }
void CACCtrl::setPassengerTempPageStatus() {}
int CACCtrl::getDriverSeatPageStatus() { return m_driverSeatPageStatus; }
void CACCtrl::setDriverSeatPageStatus() {}
int CACCtrl::getPassengerSeatPageStatus() { return m_passengerSeatPageStatus; }
void CACCtrl::setPassengerSeatPageStatus() {}
void CACCtrl::togglePage(int) {}
void CACCtrl::adjTimer() {}
void CACCtrl::driverTimer() {}
void CACCtrl::passengerTimer() {}
void CACCtrl::acAdjustMentTimerstart() {}
void CACCtrl::acAdjustMentTimerstop() {}
void CACCtrl::acAdjustMentbtnTimerstop() {}
void CACCtrl::acDriverTempTimerstart() {}
void CACCtrl::acDriverTempTimerstop() {}
void CACCtrl::acPassengerTimerstart() {}
void CACCtrl::acPassengerTimerstop() {}

void CACCtrl::getACInfo() { m_acLib->getACInfo(); }
void CACCtrl::getACSeatInfo() { m_acLib->getACSeatInfo(); }
void CACCtrl::getCCUState() { m_acLib->acGetCCUState(); }
void CACCtrl::setCCUControlSwitch(int ccuState) { m_acLib->setCCUControlSwitch(ccuState); }
