// Controller side of the surround view, the header hit tests and the version
// report.

#include "ACCtrl.h"
#include "ACLog.h"

#include <utility>

#include "logic/hit_test.h"

// --- surround view -----------------------------------------------------------------

void CACCtrl::setAVMPositionData(int mouseX, int mouseY, int clickType) {
    m_acLib->setAVMPositionData(mouseX, mouseY, clickType);
}

void CACCtrl::avmGetAvmView() {
    m_getAvmViewsState = m_acLib->avmGetAvmView();
    ziv_debug_log(2000, 4, "[func %s]---[line %d]---m_getAvmViewsState = %d\n", "avmGetAvmView",
                  __LINE__, m_getAvmViewsState);
}

void CACCtrl::avmGetsvmfailure() {
    m_getAvmFailureState = m_acLib->avmGetsvmfailure();
}

void CACCtrl::avmGetsvmswitch() {
    m_getAvmSwitchState = m_acLib->avmGetsvmswitch();
}

// The view is kept up to date by the notification; no read here.
int CACCtrl::getAvmViewData() {
    ziv_debug_log(2000, 4, "[func %s]---[line %d]---m_getAvmViewsState = %d\n", "getAvmViewData",
                  __LINE__, m_getAvmViewsState);
    return m_getAvmViewsState;
}

int CACCtrl::getAvmfailureData() {
    avmGetsvmfailure();
    return m_getAvmFailureState;
}

int CACCtrl::getAvmswitchData() {
    avmGetsvmswitch();
    return m_getAvmSwitchState;
}

void CACCtrl::solt_avmViewsDataChanged(int avmViewData) {
    m_getAvmViewsState = m_acLib->takeValue(CACLib::DeliverAvmView, avmViewData);
    ziv_debug_log(2000, 4, "[func %s]---[line %d]---m_getAvmViewsState = %d\n",
                  "solt_avmViewsDataChanged", __LINE__, m_getAvmViewsState);
    emit avmViewsChanged(m_getAvmViewsState);
}

// --- header hit tests ----------------------------------------------------------------

double CACCtrl::area(double x1, double y1, double x2, double y2, double x3, double y3) {
    return aclogic::triangleArea2(x1, y1, x2, y2, x3, y3);
}

int CACCtrl::driverHeaderTouchCheck(double x, double y) {
    return aclogic::driverHeaderZone(x, y);
}

int CACCtrl::passengerheaderTouchCheck(double x, double y) {
    return aclogic::passengerHeaderZone(x, y);
}

int CACCtrl::headerTouchCheck(double x, double y) {
    return aclogic::headerZone(x, y);
}

// --- version report --------------------------------------------------------------------

void CACCtrl::lineVerSolt(int kind) {
    emit lineToolVer(m_acLib->takeValue(CACLib::DeliverLineVer, kind));
}

// By value as the interface declares it; the bridge gets its own copy.
// cppcheck-suppress passedByValue
void CACCtrl::setCoreRpcState(QString Ver, int kind) {
    m_acLib->setCoreRpc(std::move(Ver), kind);
}
