// Bridge side of the surround view and the version report.

#include "ACLib.h"
#include "ACLog.h"

#include "logic/avm_codec.h"
#include "logic/version_pack.h"

#include <QByteArray>

// Sends touch positions and the version report to the core RPC service and reads three
// surround-view values back from it. Outgoing data is packed by the aclogic helpers into a member
// array and sent with the opcode that belongs to that array. The reads share one helper, and each
// getter hands it an array of its own and decodes the reply from there. A null m_rpc_info only
// leads to a log entry or a result of 0. The arrays are filled and used without a lock, so calls
// that share one must not overlap.
void CACLib::setAVMPositionData(int mouseX, int mouseY, int clickType) {
    AC_DEBUG << "setAVMPositionData start";
    AC_DEBUG << "mouseX =" << mouseX;
    AC_DEBUG << "mouseY =" << mouseY;

    // Packed and traced before the handle is looked at, so the trace shows the 5 bytes even when
    // nothing can be sent.
    aclogic::buildAvmTouchPayload(mouseX, mouseY, clickType, m_AVMSetDataArray);

    AC_DEBUG << "m_AVMSetDataArray:";
    for (int i = 0; i < 5; ++i)
        AC_DEBUG << "m_AVMSetDataArray[" << i << "] =" << static_cast<int>(m_AVMSetDataArray[i]);

    if (m_rpc_info != nullptr) {
        AC_DEBUG << "core_rpc_send_command m_AVMSetOpecode";
        core_rpc_send_command(m_rpc_info, m_rpcChannel, m_AVMSetOpecode, m_AVMSetDataArray);
    } else {
        AC_MISSING_HANDLE("%s,m_rpc_info = %d\n", "CACLib::setAVMPositionData()");
    }
}

// The reply length is not examined: the buffer holds the 5 bytes of the reply.
int CACLib::readAvmInfo(unsigned char* buffer) {
    // Callers must have checked m_rpc_info, as nothing here does. The buffer is passed as both
    // request and reply, so bytes left by one read are handed in with the next one.
    unsigned char length = 0;
    return core_rpc_get_info(m_rpc_info, m_rpcChannel, m_avmGetInfoOpecode, buffer, &length,
                             buffer);
}

int CACLib::avmGetAvmView() {
    ziv_debug_log(2000, 4, "[func %s]---[line %d]\n", "avmGetAvmView", __LINE__);
    if (m_rpc_info == nullptr) {
        AC_MISSING_HANDLE("%s,m_rpc_info = %d\n", "CACLib::avmGetAvmView()");
        ziv_debug_log(2000, 4, "[func %s]---[line %d]---m_rpc_info = %p!\n", "avmGetAvmView",
                      __LINE__, static_cast<void*>(m_rpc_info));
        return 0;
    }
    // Any nonzero result counts as a failure. The caller gets 0 for it just as for a missing
    // handle, so only the log tells the two apart.
    const int ret = readAvmInfo(m_avmViewsDataArray);
    if (ret != 0) {
        ziv_debug_log(2000, 4, "[func %s]---[line %d]---core rpc get failed! ret = %d\n",
                      "avmGetAvmView", __LINE__, ret);
        return 0;
    }
    const int viewsData = aclogic::avmInfoValue(m_avmViewsDataArray);
    ziv_debug_log(2000, 4, "[func %s]---[line %d]---viewsData = %d\n", "avmGetAvmView", __LINE__,
                  viewsData);
    return viewsData;
}

// Failure and switch reads fall back to 0 without a word: QML polls them.
int CACLib::avmGetsvmfailure() {
    // The order of the two tests matters: readAvmInfo() uses the handle, so it may run only once
    // the null test has passed.
    if (m_rpc_info == nullptr || readAvmInfo(m_avmFailureDataArray) != 0)
        return 0;
    const int failureData = aclogic::avmInfoValue(m_avmFailureDataArray);
    AC_DEBUG << "#$$$ failureData = " << failureData;
    return failureData;
}

int CACLib::avmGetsvmswitch() {
    if (m_rpc_info == nullptr || readAvmInfo(m_avmSwitchDataArray) != 0)
        return 0;
    const int switchData = aclogic::avmInfoValue(m_avmSwitchDataArray);
    AC_DEBUG << "#$$$ switchData = " << switchData;
    return switchData;
}

// By value as the interface declares it.
// cppcheck-suppress passedByValue
void CACLib::setCoreRpc(QString Ver, int kind) { // NOLINT(performance-unnecessary-value-param)
    AC_DEBUG << "#### Ver = " << Ver;

    // This path returns before anything is packed, so kind has no effect on it.
    if (Ver == QLatin1String("-")) {
        // Marks the version as absent; the digits of the last report stay behind it.
        m_setVersionDataArray[0] = 1;
        if (m_rpc_info != nullptr)
            core_rpc_send_command(m_rpc_info, m_rpcChannel, m_setVersionOpecode,
                                  m_setVersionDataArray);
        else
            AC_MISSING_HANDLE("%s,m_rpc_info = %d\n", "CACLib::setCoreRpc()");
        return;
    }

    // The named array keeps the bytes alive while packVersionReport() reads through the raw
    // pointer. The size passed on counts UTF-8 bytes, not characters: a two-byte character counts
    // as 2.
    const QByteArray utf8 = Ver.toUtf8();
    aclogic::packVersionReport(reinterpret_cast<const unsigned char*>(utf8.constData()),
                               static_cast<std::size_t>(utf8.size()), kind, m_setVersionDataArray,
                               [this](unsigned char c) { return charTOint(c); });

    if (acDebugEnabled()) {
        for (int i = 0; i < 31; ++i)
            AC_DEBUG_LINE << "#### i = " << i
                          << "#### strtmp[i] = " << static_cast<int>(m_setVersionDataArray[i]);
    }

    if (m_rpc_info != nullptr) {
        const int ret = core_rpc_send_command(m_rpc_info, m_rpcChannel, m_setVersionOpecode,
                                              m_setVersionDataArray);
        AC_DEBUG << "#### ret = " << ret;
    } else {
        AC_MISSING_HANDLE("%s,m_rpc_info = %d\n", "CACLib::setCoreRpc()");
    }
}

// Serves as the conversion callback for setCoreRpc(). The mapping itself is in
// aclogic::versionDigit(); this wrapper adds the trace of the byte before and after.
unsigned char CACLib::charTOint(unsigned char word) {
    AC_DEBUG << "#### word = " << static_cast<int>(word);
    const unsigned char num = aclogic::versionDigit(word);
    AC_DEBUG << "#### num = " << static_cast<int>(num);
    return num;
}
