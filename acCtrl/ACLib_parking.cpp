// Bridge side of parking and video: PDC decoding, coding data, connection
// states, reverse camera and A-box.

#include "ACDelivery.h"
#include "ACLib.h"
#include "ACLog.h"
#include "logic/pdc_codec.h"

#include <cstring>

// --- PDC records and coding -------------------------------------------------------

void CACLib::getCoreRPCCodingData() {
    // The coding this call stores at its end selects how getPDCInfo() and notifyPdcFront() decode
    // their data. It therefore has to run before they can follow the vehicle's coding; a later
    // call changes the layout from the next frame on.
    std::memset(m_codingDataArray, 0, sizeof m_codingDataArray);
    // The rest of the reply area is zero from construction.
    std::memset(m_codingDateArrayForRPC, 0, 4);
    m_getCodingOpecode = 1388;

    if (m_rpc_info == nullptr) {
        AC_MISSING_HANDLE("%s,m_rpc_info = %d\n", "CACLib::getCoreRPCCodingData()");
    } else {
        unsigned char length = 0;
        // A failed read is not told apart: the decode below runs over whatever
        // the reply area holds.
        core_rpc_get_info(m_rpc_info, m_rpcChannel, m_getCodingOpecode, m_codingDateArrayForRPC,
                          &length, m_codingDateArrayForRPC);
    }

    AC_DEBUG << "getCoreRPCCodingData m_getCodingOpecode =" << m_getCodingOpecode;
    if (acDebugEnabled()) {
        for (size_t i = 0; i < sizeof m_codingDateArrayForRPC; ++i)
            AC_DEBUG_LINE.nospace() << "m_codingDateArrayForRPC[" << i
                                    << "] = " << static_cast<unsigned>(m_codingDateArrayForRPC[i]);
    }

    // Reached on the missing-handle path as well, so every call ends by storing a coding again.
    pdc::decodeCoding(m_codingDateArrayForRPC, sizeof m_codingDateArrayForRPC, m_codingDataArray);
    AC_DEBUG.nospace() << "m_codingDataArray[0] = " << static_cast<unsigned>(m_codingDataArray[0]);
    AC_DEBUG.nospace() << "m_codingDataArray[7] = " << static_cast<unsigned>(m_codingDataArray[7]);
    AC_DEBUG.nospace() << "m_codingDataArray[15] = "
                       << static_cast<unsigned>(m_codingDataArray[pdc::kCodingPdcEntry]);

    // Worked out before the lock is taken. Of the data used here, m_pdcCoding is what the
    // notification thread reads, so its assignment is the step that needs the mutex.
    const uint8_t coding = pdc::pdcCodingOf(m_codingDataArray);
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_pdcCoding = coding;
}

void CACLib::getPDCInfo() {
    AC_DEBUG << "CACLib::getPDCInfo()";
    if (m_rpc_info == nullptr) {
        AC_MISSING_HANDLE("%s,m_rpc_info = %d\n", "CACLib::getPDCInfo()");
        return;
    }

    unsigned char length = 0;
    const int ret = core_rpc_get_info(m_rpc_info, m_rpcChannel, m_getPDCInfoOpecode,
                                      m_getPDCInfoArray, &length, m_getPDCInfoArray);
    // After a failed read both records keep their last values and no signal goes out.
    if (ret != 0)
        return;

    // The length only bounds the trace; it never lets it leave the buffer.
    const size_t traced = pdc::clampStatusLength(length);
    if (acDebugEnabled()) {
        for (size_t i = 0; i < traced; ++i)
            AC_DEBUG_LINE.nospace() << "m_getPDCInfoArray[" << i
                                    << "] = " << static_cast<unsigned>(m_getPDCInfoArray[i]);
    }

    // A read on another thread reaches the controller as notifications do.
    const bool owner = onOwnerThread();
    // These stay false on the owning thread, where nothing is queued. Elsewhere they tell whether
    // the record got a place of its own and so needs a signal of its own.
    bool queuedFront = false;
    bool queuedRear = false;
    uint8_t coding = 0;
    pdc_f_t front;
    pdc_r_t rear;
    {
        // One lock spans the coding, the decode, the copies and the pushes. Front and rear thus
        // come from the same reply, and no notification can change a record halfway through. The
        // code after the block uses only the local copies, because the members may already have
        // been overwritten by then.
        std::lock_guard<std::mutex> lock(m_stateMutex);
        coding = m_pdcCoding;
        // Set before the copy below is taken, so that the front record carries the coding it was
        // decoded with to its receivers.
        m_pdcFrontInfo.pdcCoding = coding;
        pdc::decodeStatusReply(m_pdcFrontInfo, m_pdcRearInfo, m_getPDCInfoArray,
                               sizeof m_getPDCInfoArray, coding);
        front = m_pdcFrontInfo;
        rear = m_pdcRearInfo;
        if (!owner) {
            // Pushed under the same lock as the decode, so records are queued in the order they
            // were decoded. The push also has to come before the signal, since the receiving slot
            // takes its state from the queue.
            queuedFront = m_deliveries->pdcFront.push(front);
            queuedRear = m_deliveries->pdcRear.push(rear);
        }
    }
    AC_DEBUG << "getPDCInfo m_pdcCoding =" << static_cast<unsigned>(coding);
    AC_DEBUG << "getPDCInfo m_getCodingOpecode =" << m_getCodingOpecode;
    if (coding == pdc::kCodingNoLin) {
        AC_DEBUG << "### No Lin" << static_cast<const void*>(m_getPDCInfoArray);
    }
    AC_DEBUG << "front" << front.frontSystemStatus << front.flStatus << front.frStatus
             << front.flmStatus << front.frmStatus << "rear" << rear.rearSystemStatus
             << rear.rlStatus << rear.rlmStatus << rear.rrStatus << rear.rrmStatus;

    // The mutex is already released here, and has to be: a slot that runs directly and calls
    // getPdcFrontInfoChanged() locks the same non-recursive mutex and would otherwise block
    // forever.
    if (owner) {
        // While a kind is marked as directly emitted, takePdcFront() and takePdcRear() return the
        // current record instead of popping the queue. Without the marks, a slot running now could
        // take an older state queued by another thread and leave that state's own delivery without
        // one. Both marks cover both signals, so a front slot that asks for the rear record gets
        // the new one too.
        DirectEmission directFront(m_directEmissions[DeliverPdcFront]);
        DirectEmission directRear(m_directEmissions[DeliverPdcRear]);
        emit pdcFrontInfoChanged();
        emit pdcRearInfoChanged();
    } else {
        if (queuedFront)
            emit pdcFrontInfoChanged();
        if (queuedRear)
            emit pdcRearInfoChanged();
    }
}

// Returns a copy made under the lock, so the caller cannot see a record that is half decoded. It
// is the latest state, which may be newer than one still waiting in the queue. It must not be
// called with m_stateMutex held. The rear getter below works the same way.
pdc_f_t CACLib::getPdcFrontInfoChanged() {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_pdcFrontInfo;
}

pdc_r_t CACLib::getPdcRearInfoChanged() {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_pdcRearInfo;
}

// Runs on the core RPC client's thread. The buffer behind a front notification
// holds at least pdc::kFrontFrameSize bytes (the client's contract).
void CACLib::notifyPdcFront(const unsigned char* payload) {
    // One lock for the coding and the decode: the layout always matches the
    // coding it was chosen by, and a frame pays for one lock, not two.
    const bool owner = onOwnerThread();
    bool queued = false;
    uint8_t coding = 0;
    pdc_f_t front;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        coding = m_pdcCoding;
        pdc::decodeFrontFrame(m_pdcFrontInfo, payload, pdc::kFrontFrameSize, coding);
        front = m_pdcFrontInfo;
        // The decoded record is queued, not the payload pointer, so the client's buffer is no
        // longer needed once this method returns.
        if (!owner)
            queued = m_deliveries->pdcFront.push(front);
    }
    // All tracing comes after the lock is released, so slow output does not hold up a thread
    // waiting for the records.
    AC_DEBUG << "notifyACCallBack m_PDCFrontOpecode, m_pdcCoding ="
             << static_cast<unsigned>(coding);
    // This test only chooses what is traced: the raw bytes for this coding, one line for the
    // others. The layout was already chosen in the decode above.
    if (coding == pdc::kCodingNoLin) {
        AC_DEBUG << "### Font No Lin";
        if (acDebugEnabled()) {
            for (size_t i = 0; i < pdc::kFrontFrameSize; ++i)
                AC_DEBUG_LINE.nospace()
                    << "data[" << i << "] = " << static_cast<unsigned>(payload[i]);
        }
    } else {
        AC_DEBUG << "### Font Have Lin";
    }
    AC_DEBUG << "front" << front.frontSystemStatus << front.flStatus << front.frStatus
             << front.flmStatus << front.frmStatus;
    // There are three outcomes. On the owning thread the signal goes out at once, marked as
    // direct. On another thread a record that got its own place gets one signal. If the queue was
    // full, no signal is added, because a delivery already on its way will pick up the replaced
    // state.
    if (owner) {
        DirectEmission direct(m_directEmissions[DeliverPdcFront]);
        emit pdcFrontInfoChanged();
    } else if (queued) {
        emit pdcFrontInfoChanged();
    }
}

// Runs on the core RPC client's thread; the buffer holds at least
// pdc::kRearFrameSize bytes.
void CACLib::notifyPdcRear(const unsigned char* payload) {
    const bool owner = onOwnerThread();
    bool queued = false;
    uint8_t coding = 0;
    pdc_r_t rear;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        // Read for the trace alone: unlike the front frame, the rear frame is decoded without the
        // coding.
        coding = m_pdcCoding;
        pdc::decodeRearFrame(m_pdcRearInfo, payload, pdc::kRearFrameSize);
        rear = m_pdcRearInfo;
        if (!owner)
            queued = m_deliveries->pdcRear.push(rear);
    }
    AC_DEBUG << "notifyACCallBack m_PDCRearOpecode, m_pdcCoding =" << static_cast<unsigned>(coding);
    AC_DEBUG << "### Rear No Lin";
    if (acDebugEnabled()) {
        for (size_t i = 0; i < pdc::kRearFrameSize; ++i)
            AC_DEBUG_LINE.nospace() << "data[" << i << "] = " << static_cast<unsigned>(payload[i]);
    }
    AC_DEBUG << "rear" << rear.rearSystemStatus << rear.rlStatus << rear.rlmStatus << rear.rrStatus
             << rear.rrmStatus;
    if (owner) {
        // Only the rear kind is marked, so front states still waiting in their queue are left to
        // their own deliveries.
        DirectEmission direct(m_directEmissions[DeliverPdcRear]);
        emit pdcRearInfoChanged();
    } else if (queued) {
        emit pdcRearInfoChanged();
    }
}

// --- BSW and PDC connection states ---------------------------------------------------

// Notifications report only "connected" (1) or not (0).
static int connectedFlag(int sts) {
    // A status of 2 or -1 also gives 0, so receivers of the signals need to handle just two
    // values.
    return sts == 1 ? 1 : 0;
}

// The raw status is traced first, then reduced to the flag and delivered under a kind of its own.
// The five handlers that follow take the same path. Kind and signal must stay paired, because the
// kind selects the queue from which the receiver takes its value. The lambda emits the value it is
// given, not the captured status.
void CACLib::notifyAppCommonpdcfrontconnCallBack(app_com_pdc_front_conn_sts_t sts, void*) {
    ziv_debug_log(2011, 2, "%s,pdc_front_conn_sts = %d\n",
                  "CACLib::notifyAppCommonpdcfrontconnCallBack()", static_cast<int>(sts));
    deliverValue(DeliverPdcFrontConn, connectedFlag(sts),
                 [this](int v) { emit pdcFrontConnStatusChanged(v); });
}

void CACLib::notifyAppCommonpdcrearconnCallBack(app_com_pdc_rear_conn_sts_t sts, void*) {
    ziv_debug_log(2011, 2, "%s,pdc_rear_conn_sts = %d\n",
                  "CACLib::notifyAppCommonpdcrearconnCallBack()", static_cast<int>(sts));
    deliverValue(DeliverPdcRearConn, connectedFlag(sts),
                 [this](int v) { emit pdcRearConnStatusChanged(v); });
}

void CACLib::notifyAppCommonHighpdcfrontconnCallBack(app_com_h_pdc_front_conn_sts_t sts, void*) {
    ziv_debug_log(2011, 2, "%s,h_pdc_front_conn_sts = %d\n",
                  "CACLib::notifyAppCommonHighpdcfrontconnCallBack()", static_cast<int>(sts));
    deliverValue(DeliverHighPdcFrontConn, connectedFlag(sts),
                 [this](int v) { emit highPdcFrontConnStatusChanged(v); });
}

void CACLib::notifyAppCommonHighpdcrearconnCallBack(app_com_h_pdc_rear_conn_sts_t sts, void*) {
    ziv_debug_log(2011, 2, "%s,h_pdc_rear_conn_sts = %d\n",
                  "CACLib::notifyAppCommonHighpdcrearconnCallBack()", static_cast<int>(sts));
    deliverValue(DeliverHighPdcRearConn, connectedFlag(sts),
                 [this](int v) { emit highPdcRearConnStatusChanged(v); });
}

void CACLib::notifyAppCommonbsw1CallBack(app_com_bsw_1_sts_t sts, void*) {
    ziv_debug_log(2011, 2, "%s,bsw_1_sts = %d\n", "CACLib::notifyAppCommonbsw1CallBack()",
                  static_cast<int>(sts));
    deliverValue(DeliverBsw1, connectedFlag(sts), [this](int v) { emit bsw1statuschanged(v); });
}

void CACLib::notifyAppCommonbswsysCallBack(app_com_bsw_sys_sts_t sts, void*) {
    ziv_debug_log(2011, 2, "%s,bsw_sys_sts = %d\n", "CACLib::notifyAppCommonbswsysCallBack()",
                  static_cast<int>(sts));
    AC_DEBUG << "bswsys_____________notifyAppCommonbswsysCallBack--bsw_sys_sts"
             << static_cast<int>(sts);
    // The signal carries the reduced flag, whereas getBswSysInfo() returns the service's value
    // unchanged, so the two need not agree for values other than 0 and 1.
    deliverValue(DeliverBswSys, connectedFlag(sts), [this](int v) { emit bswSysInfoChanged(v); });
}

namespace {

// One field of a fresh connection-state read; the value is passed on unchanged.
int readConnState(app_common_t* handle, const char* name, const char* format,
                  int32_t app_com_bsw_pdc_conn_sts_t::*field) {
    // The service fills the whole structure at once, and the member pointer then picks the one
    // state the caller wants. The format must take a string and then an int, and should name the
    // same field as the pointer.
    app_com_bsw_pdc_conn_sts_t iBswAndPdcState;
    // Makes 0 the result when the handle is missing; without it, the function would return
    // whatever was on the stack.
    std::memset(&iBswAndPdcState, 0, sizeof iBswAndPdcState);
    // Prints 0 each time, as the structure has just been cleared. It marks the start of the read;
    // the trace after the call shows the result.
    ziv_debug_log(2011, 2, format, name, static_cast<int>(iBswAndPdcState.*field));
    if (handle != nullptr)
        app_common_get_bsw_pdc_conn_sts(handle, &iBswAndPdcState);
    else
        AC_MISSING_HANDLE("%s,m_AppCommon = %d\n", name);
    ziv_debug_log(2011, 4, format, name, static_cast<int>(iBswAndPdcState.*field));
    return iBswAndPdcState.*field;
}

} // namespace

// Each call of this getter and of the four below queries the service again and nothing is cached,
// so two getters called in a row may describe different moments.
int CACLib::getBswConnState() {
    return readConnState(m_AppCommon, "CACLib::getBswConnState()",
                         "%s, iBswAndPdcState.bsw_1_conn = %d\n",
                         &app_com_bsw_pdc_conn_sts_t::bsw_1_conn);
}

int CACLib::getPdcFrontConnState() {
    return readConnState(m_AppCommon, "CACLib::getPdcFrontConnState()",
                         "%s, iBswAndPdcState.front_conn = %d\n",
                         &app_com_bsw_pdc_conn_sts_t::front_conn);
}

int CACLib::getPdcRearConnState() {
    return readConnState(m_AppCommon, "CACLib::getPdcRearConnState()",
                         "%s, iBswAndPdcState.rear_conn = %d\n",
                         &app_com_bsw_pdc_conn_sts_t::rear_conn);
}

int CACLib::getHighPdcFrontConnState() {
    return readConnState(m_AppCommon, "CACLib::getHighPdcFrontConnState()",
                         "%s, iBswAndPdcState.h_front_conn = %d\n",
                         &app_com_bsw_pdc_conn_sts_t::h_front_conn);
}

int CACLib::getHighPdcRearConnState() {
    return readConnState(m_AppCommon, "CACLib::getHighPdcRearConnState()",
                         "%s, iBswAndPdcState.h_rear_conn = %d\n",
                         &app_com_bsw_pdc_conn_sts_t::h_rear_conn);
}

int CACLib::getBswSysInfo() {
    // This is also the result when the handle is missing, so a caller cannot tell that case from a
    // 0 reported by the service.
    int32_t iBswSysInfo = 0;
    ziv_debug_log(2011, 2, "%s, iBswSysInfo = %d\n", "CACLib::getBswSysInfo()",
                  static_cast<int>(iBswSysInfo));
    if (m_AppCommon != nullptr)
        app_common_get_bsw_sys_info(m_AppCommon, &iBswSysInfo);
    else
        AC_MISSING_HANDLE("%s,m_AppCommon = %d\n", "CACLib::getBswSysInfo()");
    ziv_debug_log(2011, 4, "%s, iBswSysInfo = %d\n", "CACLib::getBswSysInfo()",
                  static_cast<int>(iBswSysInfo));
    return iBswSysInfo;
}

// The state is forwarded without a range check. The closing trace is written on both paths, so it
// does not show that the service was reached.
void CACLib::setPdcStateToComm(int state) {
    ziv_debug_log(2003, 2, "%s, pdcState = %d\n", "setPdcStateToComm()", state);
    if (m_AppCommon != nullptr)
        app_common_set_pdc_state(m_AppCommon, state);
    else
        AC_MISSING_HANDLE("%s,m_AppCommon = %d\n", "setPdcStateToComm()");
    ziv_debug_log(2011, 4, "%s, pdcState = %d\n", "setPdcStateToComm()", state);
}

// --- Reverse camera and A-box ---------------------------------------------------------

// Runs on the video client's thread.
void CACLib::notifyCVBSCallBack(unsigned short kind, unsigned char status) {
    AC_DEBUG << "notifyCVBSCallBack kind" << kind << "status" << static_cast<unsigned>(status);
    // The status codes below have a meaning only for this kind, so other kinds are dropped before
    // the status is interpreted.
    if (kind != APPV4L_NOTIFY_REVERSE_STATUS)
        return;
    // On with a signal becomes 1, on without a signal becomes 2, and the rest becomes 0. An
    // unknown status is thus reported as off instead of leaving the previous state standing.
    switch (status) {
    case APPV4L_REVERSE_ON_WITH_SIGNAL:
        AC_DEBUG << "notifyCVBSCallBack APPV4L_REVERSE_ON_WITH_SIGNAL";
        deliverReverse(1);
        break;
    case APPV4L_REVERSE_ON_NO_SIGNAL:
        AC_DEBUG << "notifyCVBSCallBack APPV4L_REVERSE_ON_NO_SIGNAL";
        deliverReverse(2);
        break;
    default: // off, and any status the service does not define
        AC_DEBUG << "notifyCVBSCallBack APPV4L_REVERSE_OFF" << static_cast<unsigned>(status);
        deliverReverse(0);
        break;
    }
}

// 1 and 2 are the two "on" states, 0 is off.
void CACLib::deliverReverse(int state) {
    // Off has a signal without a value, hence the two branches. Both use the DeliverReverse kind,
    // so on and off changes pass through one queue and keep their order: 2 followed by 0 leads to
    // cvbsOn(2) and then cvbsOff().
    if (state == 0)
        deliverValue(DeliverReverse, 0, [this](int) { emit cvbsOff(); });
    else
        deliverValue(DeliverReverse, state, [this](int on) { emit cvbsOn(on); });
}

int CACLib::getCVBSStatus() {
    // Stays 0 when the handle is missing. Otherwise the service's own status code is returned,
    // without the translation to 0, 1 and 2 that notifyCVBSCallBack() applies, so callers should
    // compare it with the APPV4L_REVERSE constants.
    unsigned char status = 0;
    if (m_app_v4l != nullptr)
        app_v4l_get_reverse_status(m_app_v4l, &status);
    else
        AC_MISSING_HANDLE("%s,m_app_v4l = %d\n", "CACLib::getCVBSStatus()");
    return status;
}

void CACLib::setHmiStatusLib() {
    ziv_debug_log(2000, 2, "%s  \n", "setHmiStatusLib");
    if (m_app_v4l == nullptr) {
        AC_MISSING_HANDLE("%s,m_app_v4l = %d\n", "CACLib::setHmiStatusLib()");
        return;
    }
    ziv_debug_log(2000, 64, "Hmi To V4l start \n");
    // The value is fixed at 1, and the result of the call is not examined.
    app_v4l_set_hmi_status(m_app_v4l, 1);
}

void CACLib::notifyAboxReverseStatues(int ReverseStatus) {
    ziv_debug_log(2000, 2, "[FUNC %s]---[LINE %d]---ReverseStatus = %d\n",
                  "notifyAboxReverseStatues", __LINE__, ReverseStatus);
    app_com_abox_setting_status_t record{};
    // Has to come before the mute state is set, because it fills in the defaults and could
    // overwrite the choice. The branches below change that one field, so the others go out as
    // initialised here.
    app_common_init_set_abox_status_struct(&record);
    if (ReverseStatus == 1) {
        ziv_debug_log(2000, 2,
                      "[FUNC %s]---[LINE %d]---set abox status start_mute_mhu_state = "
                      "APP_COMM_MHU_START_MUTE_ON\n",
                      "notifyAboxReverseStatues", __LINE__);
        record.start_mute_mhu_state = APP_COMM_MHU_START_MUTE_ON;
    } else if (ReverseStatus == 0) {
        ziv_debug_log(2000, 2,
                      "[FUNC %s]---[LINE %d]---set abox status start_mute_mhu_state = "
                      "APP_COMM_MHU_START_MUTE_OFF\n",
                      "notifyAboxReverseStatues", __LINE__);
        record.start_mute_mhu_state = APP_COMM_MHU_START_MUTE_OFF;
    } else {
        // The record still goes out, with the service's defaults.
        ziv_debug_log(2000, 2, "[FUNC %s]---[LINE %d]---ReverseStatus error!\n",
                      "notifyAboxReverseStatues", __LINE__);
    }
    if (m_AppCommon != nullptr)
        app_common_set_abox_setting_status(m_AppCommon, record);
    else
        AC_MISSING_HANDLE("%s,m_AppCommon = %d\n", "CACLib::notifyAboxReverseStatues()");
}
