// Controller side of parking and video: PDC zones, connection states, reverse
// camera and A-box. (Filled in by the parking work.)

#include "ACCtrl.h"
#include "ACLog.h"

int CACCtrl::getPDCZoneAStatus() { return m_PDCZoneAStatus; }
int CACCtrl::getPDCZoneBStatus() { return m_PDCZoneBStatus; }
int CACCtrl::getPDCZoneCStatus() { return m_PDCZoneCStatus; }
int CACCtrl::getPDCZoneDStatus() { return m_PDCZoneDStatus; }
int CACCtrl::getPDCZoneFLStatus() { return m_PDCZoneFLStatus; }
int CACCtrl::getPDCZoneFRStatus() { return m_PDCZoneFRStatus; }
int CACCtrl::getPDCZoneFLMStatus() { return m_PDCZoneFLMStatus; }
int CACCtrl::getPDCZoneFRMStatus() { return m_PDCZoneFRMStatus; }
int CACCtrl::getPDCZoneRLStatus() { return m_PDCZoneRLStatus; }
int CACCtrl::getPDCZoneRLMStatus() { return m_PDCZoneRLMStatus; }
int CACCtrl::getPDCZoneRRStatus() { return m_PDCZoneRRStatus; }
int CACCtrl::getPDCZoneRRMStatus() { return m_PDCZoneRRMStatus; }

void CACCtrl::pdcFrontInfoEventEx() {}
void CACCtrl::pdcRearInfoEventEx() {}
void CACCtrl::sendPdcStateChanged() {}
int CACCtrl::getPDCFrontSystemStatus() { return m_frontSystemStatus; }
int CACCtrl::getPDCRearSystemStatus() { return m_rearSystemStatus; }
int CACCtrl::getPdcFrontSysStatus() { return m_pdcFrontSystemStatus; }
int CACCtrl::getPdcRearSysStatus() { return m_pdcRearSystemStatus; }
void CACCtrl::getPDCInfo() { m_acLib->getPDCInfo(); }

void CACCtrl::bswSysInfoChangedSlot(int) {}
void CACCtrl::bsw1statusSlot(int) {}
void CACCtrl::pdcFrontConnSlot(int) {}
void CACCtrl::pdcRearConnSlot(int) {}
void CACCtrl::highPdcFrontConnSlot(int) {}
void CACCtrl::highPdcRearConnSlot(int) {}
int CACCtrl::getBswConnState() { return 0; }
int CACCtrl::getPdcFrontConnState() { return 0; }
int CACCtrl::getPdcRearConnState() { return 0; }
int CACCtrl::getHighPdcFrontConnState() { return 0; }
int CACCtrl::getHighPdcRearConnState() { return 0; }
int CACCtrl::getBswSysInfo() { return 0; }
void CACCtrl::setPdcState(int) {}

void CACCtrl::cvbsStatusOnSlot(int) {}
void CACCtrl::cvbsStatusOffSlot() {}
int CACCtrl::getCVBSStatus() { return m_CVBSStatus; }
void CACCtrl::setHmiStatusCtrl() {}
void CACCtrl::notifyAboxReverseStatues(int) {}
