// The bridge object: construction, service attachment, the C callbacks and the
// routing of core RPC notifications.

#include "ACLib.h"
#include "ACDelivery.h"
#include "ACLog.h"

// Attaches three C service clients and turns their callbacks into Qt signals of one bridge object.
// registerCallBack() hands the extern "C" functions to the clients; those functions find the
// object through instance() and pass their arguments to a notify method, and core RPC
// notifications are then sorted by opcode. What goes through deliverValue() or notifyClimate() is
// emitted directly on the owning thread; on another thread its state is first queued under
// m_stateMutex, so that the receiver can take the state belonging to its delivery.
Q_LOGGING_CATEGORY(acLog, "acctrl")

CACLib* CACLib::m_instance = nullptr;

// The first call also fixes the owning thread, because the constructor records the thread it runs
// on.
CACLib* CACLib::instance() {
    if (m_instance == nullptr)
        m_instance = new CACLib;
    return m_instance;
}

// Clearing the pointer makes a second call only log. A later instance() would build a new object,
// with no client attached until registerCallBack() runs on it.
void CACLib::destroyInstance() {
    if (m_instance == nullptr) {
        AC_MISSING_HANDLE("%s,m_instance = %d\n", "CACLib::destroyInstance()");
        return;
    }
    delete m_instance;
    m_instance = nullptr;
}

// The three client handles start null; registerCallBack() treats one that is still null after its
// attach call as missing.
CACLib::CACLib()
    : QObject(nullptr), m_rpc_info(nullptr), m_rpcChannel(0), m_acGetInfoOpecode(1883),
      m_acSetInfoOpecode(1882), m_acCallBackOpecode(1884), m_acSeatGetInfoOpecode(1840),
      m_acSeatSetInfoOpecode(1839), m_acSeatCallBackOpecode(1841), m_AVMSetOpecode(1885),
      m_PDCFrontOpecode(1900), m_PDCRearOpecode(1901), m_getPDCInfoOpecode(1924),
      m_ccuStateCallBackOpecode(1953), m_getCCUStateOpecode(1952), m_getIgnitionOpecode(1954),
      m_avmGetInfoOpecode(1816), m_avmViewsCallBackOpecode(2336), m_ccuControlSwitchOpecode(1966),
      m_setVersionOpecode(1579), m_ccuState(0), m_getCodingOpecode(1388), m_pdcCoding(0),
      m_acTimer(new QTimer), m_app_v4l(nullptr), m_AppCommon(nullptr),
      m_ownerThread(QThread::currentThreadId()), m_deliveries(new Deliveries) {
    // This only sets the interval. Once started, the timer fires every 500 ms until it is stopped,
    // as it is not single-shot.
    m_acTimer->setInterval(500);

    // Automatic type, in this order (pointer-to-member, as the controller's).
    connect(m_acTimer, &QTimer::timeout, this, &CACLib::actimerOutCtrl);
    // With the automatic type, an emission from a service thread is queued to the bridge's thread,
    // which needs a running event loop, while one from the bridge's own thread calls the slot
    // before emit returns.
    connect(this, &CACLib::acCallbackgetACInfo, this, &CACLib::slot_acCallbackgetACInfo);
    connect(this, &CACLib::acCallbackgetACSeatInfo, this, &CACLib::slot_acCallbackgetACSeatInfo);
}

// The services keep their handles and the read-back timer lives on: the bridge
// is only ever destroyed at process end.
CACLib::~CACLib() = default;

// Each client is handled by itself: a missing one is logged and the others are still set up. The
// reverse state is reported from inside this call, so its receivers need to be connected before.
void CACLib::registerCallBack() {
    AC_DEBUG << "registerCallBack start";

    app_v4l_attach(&m_app_v4l);
    core_rpc_attach(&m_rpc_info);
    app_common_attach(&m_AppCommon);

    // Before any handle is tested: the coding read checks its own handle.
    getCoreRPCCodingData();

    if (m_app_v4l != nullptr) {
        // Registered before the status is read, so that a change just after the read still reaches
        // the callback.
        app_v4l_register_callback(m_app_v4l, cvbsCallback);
        unsigned char status = 0;
        app_v4l_get_reverse_status(m_app_v4l, &status);
        // The client's constants become the bridge's own codes: 1 for reverse with a signal, 2
        // without one, 0 for off. An unknown status delivers nothing.
        switch (status) {
        case APPV4L_REVERSE_ON_WITH_SIGNAL:
            AC_DEBUG << "reverse status APPV4L_REVERSE_ON_WITH_SIGNAL";
            deliverReverse(1);
            break;
        case APPV4L_REVERSE_ON_NO_SIGNAL:
            AC_DEBUG << "reverse status APPV4L_REVERSE_ON_NO_SIGNAL";
            deliverReverse(2);
            break;
        case APPV4L_REVERSE_OFF:
            AC_DEBUG << "reverse status APPV4L_REVERSE_OFF";
            deliverReverse(0);
            break;
        default:
            AC_DEBUG << "reverse status unknown" << status;
            break;
        }
    } else {
        AC_MISSING_HANDLE("%s,m_app_v4l = %d\n", "CACLib::registerCallBack()");
    }

    if (m_rpc_info != nullptr) {
        core_rpc_reg_callback_signal(m_rpc_info, acCallback, nullptr);
        getPDCInfo();
    } else {
        AC_MISSING_HANDLE("%s,m_rpc_info = %d\n", "CACLib::registerCallBack()");
    }

    if (m_AppCommon != nullptr) {
        // In this order: clamp power, then the four PDC connection states.
        const struct {
            int id;
            // The callbacks differ in their status type, so the table holds them cast to one
            // common type. After the cast the compiler cannot check that an id and its callback
            // belong together.
            app_common_callback_t callback;
        } registrations[] = {
            {APP_COMM_ID_CLAMP_POWER,
             reinterpret_cast<app_common_callback_t>(appComIgnitionClaback)},
            {APP_COMM_ID_PDC_FRONT_CONN,
             reinterpret_cast<app_common_callback_t>(setting_commom_pdc_front_conn_callback)},
            {APP_COMM_ID_PDC_REAR_CONN,
             reinterpret_cast<app_common_callback_t>(setting_commom_pdc_rear_conn_callback)},
            {APP_COMM_ID_H_PDC_FRONT_CONN,
             reinterpret_cast<app_common_callback_t>(setting_commom_h_pdc_front_conn_callback)},
            {APP_COMM_ID_H_PDC_REAR_CONN,
             reinterpret_cast<app_common_callback_t>(setting_commom_h_pdc_rear_conn_callback)},
        };
        for (const auto& r : registrations)
            app_common_register_callback(m_AppCommon, r.id, r.callback, nullptr);
    } else {
        AC_MISSING_HANDLE("%s,m_AppCommon = %d\n", "CACLib::registerCallBack()");
    }
}

void CACLib::notifyACCallBack(unsigned short opcode, const unsigned char* payload) {
    // A notification whose branch reads bytes but comes without a payload is
    // dropped rather than dereferenced.
    const bool readsPayload = opcode == m_ccuStateCallBackOpecode || opcode == m_PDCFrontOpecode ||
                              opcode == m_PDCRearOpecode || opcode == m_avmViewsCallBackOpecode ||
                              opcode == 1576;
    // A new branch that reads payload must also be added to readsPayload, or a null pointer would
    // reach it.
    if (payload == nullptr && readsPayload) {
        AC_DEBUG << "notifyACCallBack: no payload for opecode" << opcode;
        return;
    }
    if (opcode == m_acCallBackOpecode) {
        notifyClimate(DeliverClimate, 0);
    } else if (opcode == m_acSeatCallBackOpecode) {
        // The 0 is a placeholder: the signal carries no state, so the lambda ignores its argument.
        deliverValue(DeliverSeat, 0, [this](int) { emit acCallbackgetACSeatInfo(); });
    } else if (opcode == m_ccuStateCallBackOpecode) {
        // The read that follows takes the state stored here.
        notifyClimate(DeliverCcu, payload[0] != 0 ? 1 : 0);
    } else if (opcode == m_PDCFrontOpecode) {
        notifyPdcFront(payload);
    } else if (opcode == m_PDCRearOpecode) {
        notifyPdcRear(payload);
    } else if (opcode == m_avmViewsCallBackOpecode) {
        const unsigned int view = payload[0];
        AC_DEBUG << "notifyACCallBack opecode" << opcode;
        ziv_debug_log(2000, 4, "[func %s]---[line %d]---data_out[0] = %d\n", "notifyACCallBack",
                      __LINE__, static_cast<int>(view));
        deliverValue(DeliverAvmView, static_cast<int>(view),
                     [this](int v) { emit avmViewsDataChanged(v); });
    } else if (opcode == 1576) { // version query of the line tool
        const unsigned int kind = payload[0];
        // Only kinds 5, 6 and 9 go on: a first byte of 6 emits lineVer(6), a 7 is just logged.
        AC_DEBUG << "#### kind = " << kind;
        if (kind == 5 || kind == 6 || kind == 9)
            deliverValue(DeliverLineVer, static_cast<int>(kind),
                         [this](int v) { emit lineVer(v); });
    }
}

// Notifications 1884 and 1953 (the unit state, 0 or 1), which both ask for the
// climate read.
void CACLib::notifyClimate(DeliveryKind kind, int ccuState) {
    const bool owner = onOwnerThread();
    bool queued = false;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        // The unit state is stored on either thread, even if the push below is refused.
        if (kind == DeliverCcu)
            m_ccuState = static_cast<unsigned char>(ccuState);
        // An order entry is added only for an accepted push, keeping climateOrder in step with the
        // two value queues. From a service thread, 1884 followed by 1953 with first byte 1 queues
        // a 0 and a 1, records DeliverClimate then DeliverCcu, and emits twice.
        if (!owner && m_deliveries->values[kind].push(ccuState)) {
            m_deliveries->climateOrder.push(kind);
            queued = true;
        }
    }
    // Emitted after the lock is released: a directly called slot that took m_stateMutex would
    // otherwise deadlock, as std::mutex is not recursive.
    if (owner) {
        DirectEmission direct(m_directEmissions[kind]);
        emit acCallbackgetACInfo();
    } else if (queued) {
        emit acCallbackgetACInfo();
    }
}

// --- C callbacks ----------------------------------------------------------------

extern "C" {

void cvbsCallback(unsigned short kind, unsigned char status, void*) {
    AC_DEBUG << "cvbsCallback kind" << kind << "status" << status;
    CACLib::instance()->notifyCVBSCallBack(kind, status);
}

void acCallback(unsigned char, unsigned char, unsigned short opcode, const unsigned char* payload,
                void*) {
    // Logged in hexadecimal, whereas the constructor lists opcodes in decimal: 1884 appears as
    // 0x075c.
    ziv_debug_log(2000, 4, "%s opecode = 0x%04x\n", "acCallback", static_cast<unsigned>(opcode));
    CACLib::instance()->notifyACCallBack(opcode, payload);
}

void appComIgnitionClaback(app_com_clamp_power_sts_t sts, void* data) {
    CACLib::instance()->notifyIgnitionCallBack(sts, data);
}

// Runs on the thread the client calls it from, and passes data on without reading it.
void setting_commom_pdc_front_conn_callback(app_com_pdc_front_conn_sts_t sts, void* data) {
    ziv_debug_log(2011, 2, "%s\n", "setting_commom_pdc_front_conn_callback()");
    CACLib::instance()->notifyAppCommonpdcfrontconnCallBack(sts, data);
}

void setting_commom_pdc_rear_conn_callback(app_com_pdc_rear_conn_sts_t sts, void* data) {
    ziv_debug_log(2011, 2, "%s\n", "setting_commom_pdc_rear_conn_callback()");
    CACLib::instance()->notifyAppCommonpdcrearconnCallBack(sts, data);
}

void setting_commom_h_pdc_front_conn_callback(app_com_h_pdc_front_conn_sts_t sts, void* data) {
    ziv_debug_log(2011, 2, "%s\n", "setting_commom_h_pdc_front_conn_callback()");
    CACLib::instance()->notifyAppCommonHighpdcfrontconnCallBack(sts, data);
}

void setting_commom_h_pdc_rear_conn_callback(app_com_h_pdc_rear_conn_sts_t sts, void* data) {
    ziv_debug_log(2011, 2, "%s\n", "setting_commom_h_pdc_rear_conn_callback()");
    CACLib::instance()->notifyAppCommonHighpdcrearconnCallBack(sts, data);
}

void setting_commom_bsw_1_callback(app_com_bsw_1_sts_t sts, void* data) {
    ziv_debug_log(2011, 2, "%s\n", "setting_commom_bsw_1_callback()");
    CACLib::instance()->notifyAppCommonbsw1CallBack(sts, data);
}

void setting_commom_bsw_sys_callback(app_com_bsw_sys_sts_t sts, void* data) {
    ziv_debug_log(2011, 2, "%s\n", "setting_commom_bsw_sys_callback()");
    CACLib::instance()->notifyAppCommonbswsysCallBack(sts, data);
}
}
