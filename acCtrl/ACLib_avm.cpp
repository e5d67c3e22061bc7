// Bridge side of the surround view and the version report.
// (Filled in by the surround-view work.)

#include "ACLib.h"
#include "ACLog.h"

void CACLib::setAVMPositionData(int, int, int) {}
int CACLib::avmGetAvmView() { return 0; }
int CACLib::avmGetsvmfailure() { return 0; }
int CACLib::avmGetsvmswitch() { return 0; }
void CACLib::setCoreRpc(QString, int) {}
unsigned char CACLib::charTOint(unsigned char) { return 0; }
