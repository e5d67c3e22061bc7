// Controller side of the surround view, the header hit tests and the version
// report. (Filled in by the surround-view work.)

#include "ACCtrl.h"
#include "ACLog.h"

void CACCtrl::setAVMPositionData(int mouseX, int mouseY, int clickType) {
    m_acLib->setAVMPositionData(mouseX, mouseY, clickType);
}
void CACCtrl::avmGetAvmView() { m_getAvmViewsState = m_acLib->avmGetAvmView(); }
void CACCtrl::avmGetsvmfailure() { m_getAvmFailureState = m_acLib->avmGetsvmfailure(); }
void CACCtrl::avmGetsvmswitch() { m_getAvmSwitchState = m_acLib->avmGetsvmswitch(); }
int CACCtrl::getAvmViewData() { return m_getAvmViewsState; }
int CACCtrl::getAvmfailureData() { return m_getAvmFailureState; }
int CACCtrl::getAvmswitchData() { return m_getAvmSwitchState; }
void CACCtrl::solt_avmViewsDataChanged(int) {}

double CACCtrl::area(double, double, double, double, double, double) { return 0; }
int CACCtrl::driverHeaderTouchCheck(double, double) { return -1; }
int CACCtrl::passengerheaderTouchCheck(double, double) { return -1; }
int CACCtrl::headerTouchCheck(double, double) { return -1; }

void CACCtrl::lineVerSolt(int kind) { emit lineToolVer(kind); }
void CACCtrl::setCoreRpcState(QString Ver, int kind) { m_acLib->setCoreRpc(Ver, kind); }
