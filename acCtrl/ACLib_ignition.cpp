// Bridge side of the ignition state: the clamp power read and notification.

#include "ACDelivery.h"
#include "ACLib.h"
#include "ACLog.h"

// Supplies the ignition state in two ways. A read on demand returns the first reply byte, or -1
// when the handle is missing or the read fails. A clamp power notification goes through
// deliverValue() and ends in ignitionStateChange with the notified value itself, without another
// read.
int CACLib::acGetIgnitinoState() {
    // Starts as a failure, so a missing handle takes the same error path as a failed read.
    int ret = 1;
    if (m_rpc_info != nullptr) {
        unsigned char length = 0;
        ret = core_rpc_get_info(m_rpc_info, m_rpcChannel, m_getIgnitionOpecode, m_ignitionDataArray,
                                &length, m_ignitionDataArray);
    } else {
        AC_MISSING_HANDLE("%s,m_rpc_info = %d\n", "CACLib::acGetIgnitinoState()");
    }
    if (ret != 0) {
        app_errorlog_output("HMI", "LOG_ERR", "%s,ret = %d\n", "CACLib::acGetIgnitinoState()", ret);
        return -1;
    }
    return m_ignitionDataArray[0];
}

void CACLib::notifyIgnitionCallBack(app_com_clamp_power_sts_t sts, void*) {
    AC_DEBUG << "notifyIgnitionCallBack clamp power state" << static_cast<int>(sts);
    deliverValue(DeliverIgnition, static_cast<int>(sts),
                 [this](int state) { emit ignitionStateChange(state, true); });
}
