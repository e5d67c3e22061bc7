#ifndef ACLIB_H
#define ACLIB_H

// CACLib, the bridge to the vehicle services: it attaches to the core RPC, video
// and common-settings clients, turns their callbacks into Qt signals, decodes
// their payloads into records and builds the command frames.

#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>

#include <memory>
#include <mutex>

#include "ACTypes.h"
#include "app_common.h"
#include "app_v4l.h"
#include "core_rpc.h"

// The destructor is private: only destroyInstance() ends the singleton.
// NOLINTNEXTLINE(cppcoreguidelines-virtual-class-destructor)
class CACLib : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY(CACLib)
public:
    static CACLib* instance();
    static void destroyInstance();

    void registerCallBack();

    // Climate commands and status.
    void setACInfo(ac_setInfo_t ac_setInfo, int item);
    void setACSeatInfo(acseat_setInfo_t seatInfo, int item);
    void getACInfo();
    void getACSeatInfo();
    ac_setInfo_t getAcInfoChanged();
    acseat_setInfo_t getAcSeatInfoChanged();
    void acGetCCUState();
    void setCCUControlSwitch(int ccuState);

    // Core RPC notifications.
    void notifyACCallBack(unsigned short opcode, const unsigned char* payload);

    // PDC records and coding.
    void getPDCInfo();
    void getCoreRPCCodingData();
    pdc_f_t getPdcFrontInfoChanged();
    pdc_r_t getPdcRearInfoChanged();

    // BSW and PDC connection states.
    void notifyAppCommonpdcfrontconnCallBack(app_com_pdc_front_conn_sts_t sts, void* data);
    void notifyAppCommonpdcrearconnCallBack(app_com_pdc_rear_conn_sts_t sts, void* data);
    void notifyAppCommonHighpdcfrontconnCallBack(app_com_h_pdc_front_conn_sts_t sts, void* data);
    void notifyAppCommonHighpdcrearconnCallBack(app_com_h_pdc_rear_conn_sts_t sts, void* data);
    void notifyAppCommonbsw1CallBack(app_com_bsw_1_sts_t sts, void* data);
    void notifyAppCommonbswsysCallBack(app_com_bsw_sys_sts_t sts, void* data);
    int getBswConnState();
    int getPdcFrontConnState();
    int getPdcRearConnState();
    int getHighPdcFrontConnState();
    int getHighPdcRearConnState();
    int getBswSysInfo();
    void setPdcStateToComm(int state);

    // Reverse camera and A-box.
    void notifyCVBSCallBack(unsigned short kind, unsigned char status);
    int getCVBSStatus();
    void setHmiStatusLib();
    void notifyAboxReverseStatues(int ReverseStatus);

    // Surround view.
    void setAVMPositionData(int mouseX, int mouseY, int clickType);
    int avmGetAvmView();
    int avmGetsvmfailure();
    int avmGetsvmswitch();

    // Ignition.
    void notifyIgnitionCallBack(app_com_clamp_power_sts_t sts, void* data);
    int acGetIgnitinoState();

    // Version report.
    // By value as the interface declares it; QString is implicitly shared.
    void setCoreRpc(QString Ver, int kind);
    unsigned char charTOint(unsigned char word);

signals:
    void acInfoChanged();
    void acSeatInfoChanged();
    void cvbsOn(int signalState);
    void cvbsOff();
    void pdcFrontInfoChanged();
    void pdcRearInfoChanged();
    void ignitionStateChange(int state, bool canState = true);
    void bsw1statuschanged(int bsw1sts);
    void pdcFrontConnStatusChanged(int pdcFrontConn);
    void pdcRearConnStatusChanged(int pdcRearConn);
    void highPdcFrontConnStatusChanged(int hpdcFrontConn);
    void highPdcRearConnStatusChanged(int hpdcRearConn);
    void bswSysInfoChanged(int bswSysInfo);
    void avmViewsDataChanged(int avmViewData);
    void lineVer(int kind);
    void acCallbackgetACInfo();
    void acCallbackgetACSeatInfo();

public slots:
    void actimerOutCtrl();
    void slot_acCallbackgetACInfo();
    void slot_acCallbackgetACSeatInfo();

private:
    CACLib();
    ~CACLib() override;

    // The controller's slots take the state of each delivery (see
    // ACLib_delivery.cpp).
    friend class CACCtrl;

    // The kinds of notification that service threads hand to the owning
    // thread, each with a bounded queue of the states still to deliver.
    enum DeliveryKind : int {
        DeliverPdcFront,
        DeliverPdcRear,
        DeliverClimate,
        DeliverSeat,
        DeliverCcu,
        DeliverPdcFrontConn,
        DeliverPdcRearConn,
        DeliverHighPdcFrontConn,
        DeliverHighPdcRearConn,
        DeliverBsw1,
        DeliverBswSys,
        DeliverReverse,
        DeliverAvmView,
        DeliverIgnition,
        DeliverLineVer,
    };
    static constexpr int kDeliveryKinds = DeliverLineVer + 1;
    struct Deliveries;

    bool onOwnerThread() const;
    // A notification that carries one int: emits at once on the owning thread;
    // from any other, queues the state and emits unless the kind is at its
    // bound (then the newest waiting state is replaced).
    template <typename Emit> void deliverValue(DeliveryKind kind, int value, Emit emitSignal);
    // On the owning thread, first thing in a receiving slot: the state of the
    // delivery being received (value itself when the signal was emitted there).
    int takeValue(DeliveryKind kind, int value);
    pdc_f_t takePdcFront();
    pdc_r_t takePdcRear();
    // The climate and unit deliveries share the bridge's read slot.
    void takeClimate();

    void notifyClimate(DeliveryKind kind, int ccuState);
    void notifyPdcFront(const unsigned char* payload);
    void notifyPdcRear(const unsigned char* payload);
    void deliverReverse(int state);
    // One surround-view info read into buffer, its request and reply area.
    int readAvmInfo(unsigned char* buffer);

    static CACLib* m_instance;

    core_rpc_info_t* m_rpc_info;
    ac_setInfo_t acGetInfo{};
    acseat_setInfo_t acSeatGetInfo{};
    unsigned char m_rpcChannel;
    unsigned short m_acGetInfoOpecode;
    unsigned short m_acSetInfoOpecode;
    unsigned short m_acCallBackOpecode;
    unsigned short m_acSeatGetInfoOpecode;
    unsigned short m_acSeatSetInfoOpecode;
    unsigned short m_acSeatCallBackOpecode;
    unsigned short m_AVMSetOpecode;
    unsigned short m_PDCFrontOpecode;
    unsigned short m_PDCRearOpecode;
    unsigned short m_getPDCInfoOpecode;
    unsigned short m_ccuStateCallBackOpecode;
    unsigned short m_getCCUStateOpecode;
    unsigned short m_getIgnitionOpecode;
    unsigned short m_avmGetInfoOpecode;
    unsigned short m_avmViewsCallBackOpecode;
    unsigned short m_ccuControlSwitchOpecode;
    unsigned short m_setVersionOpecode;
    unsigned char m_ccuState;
    unsigned char m_acSetDataArray[25]{};
    unsigned char m_acGetDataArray[25]{};
    unsigned char m_acSeatSetDataArray[4]{};
    unsigned char m_acSeatGetDataArray[5]{};
    unsigned char m_AVMSetDataArray[5]{};
    unsigned char m_getInfoParamBlock[32]{};
    unsigned char m_getPDCInfoArray[18]{};
    unsigned char m_ccuStateDataArray[1]{};
    unsigned char m_ignitionDataArray[1]{};
    unsigned char m_avmViewsDataArray[5]{};
    unsigned char m_avmFailureDataArray[5]{};
    unsigned char m_avmSwitchDataArray[5]{};
    unsigned short m_getCodingOpecode;
    unsigned char m_codingDataArray[38]{};
    unsigned char m_codingDateArrayForRPC[24]{};
    unsigned char m_setVersionDataArray[32]{};
    unsigned char m_ccuControlSwitchDataArray[1]{};
    unsigned char m_pdcCoding;
    QTimer* m_acTimer;
    app_v4l_t* m_app_v4l;
    app_common_t* m_AppCommon;
    pdc_f_t m_pdcFrontInfo{};
    pdc_r_t m_pdcRearInfo{};

    // Guards what the core RPC callback writes on its own thread and the owning
    // thread reads: the PDC records, m_pdcCoding and m_ccuState. std::mutex rather
    // than QMutex so ThreadSanitizer sees it.
    mutable std::mutex m_stateMutex;

    // Thread that owns the bridge and the controller, and what waits for it.
    Qt::HANDLE m_ownerThread;
    std::unique_ptr<Deliveries> m_deliveries; // under m_stateMutex
    // Per kind, emissions on the owning thread in progress: their receivers
    // run at once and take no queued state. Owning thread only.
    int m_directEmissions[kDeliveryKinds]{};
};

// C callbacks handed to the services; each forwards to CACLib::instance().
extern "C" {
AC_EXPORT void cvbsCallback(unsigned short kind, unsigned char status, void* user);
AC_EXPORT void acCallback(unsigned char source, unsigned char flags, unsigned short opcode,
                          const unsigned char* payload, void* user);
AC_EXPORT void appComIgnitionClaback(app_com_clamp_power_sts_t sts, void* data);
AC_EXPORT void setting_commom_pdc_front_conn_callback(app_com_pdc_front_conn_sts_t sts, void* data);
AC_EXPORT void setting_commom_pdc_rear_conn_callback(app_com_pdc_rear_conn_sts_t sts, void* data);
AC_EXPORT void setting_commom_h_pdc_front_conn_callback(app_com_h_pdc_front_conn_sts_t sts,
                                                        void* data);
AC_EXPORT void setting_commom_h_pdc_rear_conn_callback(app_com_h_pdc_rear_conn_sts_t sts,
                                                       void* data);
AC_EXPORT void setting_commom_bsw_1_callback(app_com_bsw_1_sts_t sts, void* data);
AC_EXPORT void setting_commom_bsw_sys_callback(app_com_bsw_sys_sts_t sts, void* data);
}

#endif
