// Bridge side of the climate: command frames, status reads and the climate
// control unit (CCU).

#include "ACLib.h"
#include "ACLog.h"
#include "logic/climate_codec.h"

void CACLib::setACInfo(ac_setInfo_t ac_setInfo, int item) {
    ziv_debug_log(2000, 4, "%s\n", "setACInfo");

    climate::buildCommandFrame(ac_setInfo, item, m_acSetDataArray);

    if (acDebugEnabled()) {
        AC_DEBUG_LINE << "HMI_SET_AC start----------------------------- ";
        for (int b = 0; b < 17; ++b)
            AC_DEBUG_LINE.nospace()
                << climate::commandTraceLabel(b) << static_cast<int>(m_acSetDataArray[b]);
        AC_DEBUG_LINE << "HMI_SET_AC end----------------------------- ";
    }
    for (int i = 0; i < static_cast<int>(sizeof m_acSetDataArray); ++i)
        ziv_debug_log(2000, 4, "%s m_acSetDataArray[%d] = %d\n", "setACInfo", i,
                      static_cast<int>(m_acSetDataArray[i]));

    if (m_rpc_info != nullptr) {
        AC_DEBUG << "core_rpc_send_command";
        // A lost command is not retried: the read-back shows the vehicle's state.
        core_rpc_send_command(m_rpc_info, m_rpcChannel, m_acSetInfoOpecode, m_acSetDataArray);
        // Restarted by every command: one read-back per burst.
        m_acTimer->start();
    } else {
        AC_MISSING_HANDLE("%s,m_rpc_info = %d\n", "CACLib::setACInfo()");
    }

    ziv_debug_log(2000, 4, "%s \n", "setACInfo");
}

// The seat status comes back only through its notification; no read-back.
void CACLib::setACSeatInfo(acseat_setInfo_t seatInfo, int) {
    climate::buildSeatFrame(seatInfo, m_acSeatSetDataArray);
    for (int i = 0; i < static_cast<int>(sizeof m_acSeatSetDataArray); ++i)
        ziv_debug_log(2000, 4, "%s m_acSeatSetDataArray[%d] = %d\n", "setACSeatInfo", i,
                      static_cast<int>(m_acSeatSetDataArray[i]));

    if (m_rpc_info != nullptr)
        core_rpc_send_command(m_rpc_info, m_rpcChannel, m_acSeatSetInfoOpecode,
                              m_acSeatSetDataArray);
    else
        AC_MISSING_HANDLE("%s,m_rpc_info = %d\n", "CACLib::setACSeatInfo()");
}

void CACLib::getACInfo() {
    if (m_rpc_info == nullptr) {
        AC_MISSING_HANDLE("%s,m_rpc_info = %d\n", "CACLib::getACInfo()");
        return;
    }
    unsigned char length = 0;
    const int ret = core_rpc_get_info(m_rpc_info, m_rpcChannel, m_acGetInfoOpecode,
                                      m_getInfoParamBlock, &length, m_acGetDataArray);
    ziv_debug_log(2000, 4, "%s m_acGetDataArray[12] = %d \n", "getACInfo",
                  static_cast<int>(m_acGetDataArray[12]));
    // A failed read keeps the last good status on screen.
    if (ret != 0)
        return;

    bool ccuOn = false;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        ccuOn = m_ccuState != 0;
    }
    const int32_t oldAirMode = acGetInfo.airModeStatus;
    const uint32_t taken = climate::decodeStatus(m_acGetDataArray, ccuOn, acGetInfo);

    if (acDebugEnabled()) {
        if (taken & (1u << 4)) {
            AC_DEBUG_LINE << "getACInfo acGetInfo.airModeStatus old =" << oldAirMode;
            AC_DEBUG_LINE << "getACInfo m_acGetDataArray[4] ="
                          << static_cast<int>(m_acGetDataArray[4]);
            AC_DEBUG_LINE << "getACInfo acGetInfo.airModeStatus new =" << acGetInfo.airModeStatus;
            AC_DEBUG_LINE << "getACInfo m_acGetDataArray[4] ="
                          << static_cast<int>(m_acGetDataArray[4]);
        }
        for (int f = 0; f < static_cast<int>(climate::kStatusFields); ++f)
            AC_DEBUG_LINE.nospace() << "getACInfo acGetInfo." << climate::fieldName(f) << "= "
                                    << climate::field(acGetInfo, f);
        AC_DEBUG_LINE.nospace() << "getACInfo acGetInfo.ccuOffStatus= " << acGetInfo.ccuOffStatus;
        AC_DEBUG_LINE << "getACInfo end -----------------------------------";
    }
    ziv_debug_log(2000, 4, "%s acGetInfo.ccuOffStatus = %d \n", "getACInfo",
                  static_cast<int>(acGetInfo.ccuOffStatus));

    emit acInfoChanged();
}

void CACLib::getACSeatInfo() {
    if (m_rpc_info == nullptr) {
        AC_MISSING_HANDLE("%s,m_rpc_info = %d\n", "CACLib::getACSeatInfo()");
        return;
    }
    unsigned char length = 0;
    if (core_rpc_get_info(m_rpc_info, m_rpcChannel, m_acSeatGetInfoOpecode, m_getInfoParamBlock,
                          &length, m_acSeatGetDataArray) != 0)
        return;
    climate::decodeSeatStatus(m_acSeatGetDataArray, acSeatGetInfo);
    emit acSeatInfoChanged();
}

ac_setInfo_t CACLib::getAcInfoChanged() {
    return acGetInfo;
}
acseat_setInfo_t CACLib::getAcSeatInfoChanged() {
    return acSeatGetInfo;
}

void CACLib::acGetCCUState() {
    if (m_rpc_info == nullptr) {
        AC_MISSING_HANDLE("%s,m_rpc_info = %d\n", "CACLib::acGetCCUState()");
        return;
    }
    unsigned char length = 0;
    // The one byte is both the request and the reply.
    if (core_rpc_get_info(m_rpc_info, m_rpcChannel, m_getCCUStateOpecode, m_ccuStateDataArray,
                          &length, m_ccuStateDataArray) != 0)
        return;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_ccuState = m_ccuStateDataArray[0] != 0 ? 1 : 0;
    }
    // So that ccuOffStatus follows the new state at once.
    getACInfo();
}

// No read follows: the new state comes with notification 1953 or the next
// getCCUState().
void CACLib::setCCUControlSwitch(int ccuState) {
    ziv_debug_log(2000, 2, "%s ccuState = %d \n", "setCCUControlSwitch", ccuState);
    m_ccuControlSwitchDataArray[0] = static_cast<unsigned char>(ccuState & 0xFF);
    if (m_rpc_info != nullptr) {
        ziv_debug_log(2000, 8, "setCCUControlSwitch ccuState = %d \n", ccuState);
        const int ret = core_rpc_send_command(m_rpc_info, m_rpcChannel, m_ccuControlSwitchOpecode,
                                              m_ccuControlSwitchDataArray);
        ziv_debug_log(2000, 8, "setCCUControlSwitch ret = %d \n", ret);
    } else {
        AC_MISSING_HANDLE("%s,m_rpc_info = %d\n", "CACLib::setCCUControlSwitch()");
    }
}

// Stopped before the read: a command sent from a handler of the read's signals
// restarts the timer and so gets a read-back of its own.
void CACLib::actimerOutCtrl() {
    AC_DEBUG << "actimerOutCtrl";
    m_acTimer->stop();
    getACInfo();
}

// Notifications 1884 and 1953 land here on the bridge's own thread, whichever
// thread the service called back on.
void CACLib::slot_acCallbackgetACInfo() {
    AC_DEBUG << "slot_acCallbackgetACInfo";
    takeClimate();
    getACInfo();
}

void CACLib::slot_acCallbackgetACSeatInfo() {
    AC_DEBUG << "slot_acCallbackgetACSeatInfo";
    takeValue(DeliverSeat, 0);
    getACSeatInfo();
}
