// Bridge side of the climate: command frames, status reads and the CCU.
// (Filled in by the climate work.)

#include "ACLib.h"
#include "ACLog.h"

void CACLib::setACInfo(ac_setInfo_t, int) {}
void CACLib::setACSeatInfo(acseat_setInfo_t, int) {}
void CACLib::getACInfo() {}
void CACLib::getACSeatInfo() {}
ac_setInfo_t CACLib::getAcInfoChanged() { return acGetInfo; }
acseat_setInfo_t CACLib::getAcSeatInfoChanged() { return acSeatGetInfo; }
void CACLib::acGetCCUState() {}
void CACLib::setCCUControlSwitch(int) {}
void CACLib::actimerOutCtrl() {}
void CACLib::slot_acCallbackgetACInfo() { getACInfo(); }
void CACLib::slot_acCallbackgetACSeatInfo() { getACSeatInfo(); }
