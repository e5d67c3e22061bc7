// Bridge side of parking and video: PDC decoding, coding data, connection
// states, reverse camera and A-box. (Filled in by the parking work.)

#include "ACLib.h"
#include "ACLog.h"

void CACLib::getPDCInfo() {}
void CACLib::getCoreRPCCodingData() {}
pdc_f_t CACLib::getPdcFrontInfoChanged() {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_pdcFrontInfo;
}
pdc_r_t CACLib::getPdcRearInfoChanged() {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_pdcRearInfo;
}
void CACLib::notifyPdcFront(const unsigned char*) { emit pdcFrontInfoChanged(); }
void CACLib::notifyPdcRear(const unsigned char*) { emit pdcRearInfoChanged(); }

void CACLib::notifyAppCommonpdcfrontconnCallBack(app_com_pdc_front_conn_sts_t, void*) {}
void CACLib::notifyAppCommonpdcrearconnCallBack(app_com_pdc_rear_conn_sts_t, void*) {}
void CACLib::notifyAppCommonHighpdcfrontconnCallBack(app_com_h_pdc_front_conn_sts_t, void*) {}
void CACLib::notifyAppCommonHighpdcrearconnCallBack(app_com_h_pdc_rear_conn_sts_t, void*) {}
void CACLib::notifyAppCommonbsw1CallBack(app_com_bsw_1_sts_t, void*) {}
void CACLib::notifyAppCommonbswsysCallBack(app_com_bsw_sys_sts_t, void*) {}
int CACLib::getBswConnState() { return 0; }
int CACLib::getPdcFrontConnState() { return 0; }
int CACLib::getPdcRearConnState() { return 0; }
int CACLib::getHighPdcFrontConnState() { return 0; }
int CACLib::getHighPdcRearConnState() { return 0; }
int CACLib::getBswSysInfo() { return 0; }
void CACLib::setPdcStateToComm(int) {}

void CACLib::notifyCVBSCallBack(unsigned short, unsigned char) {}
int CACLib::getCVBSStatus() { return 0; }
void CACLib::setHmiStatusLib() {}
void CACLib::notifyAboxReverseStatues(int) {}
