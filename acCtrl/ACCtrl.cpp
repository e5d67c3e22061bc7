// Plug-in entry points and the controller's life: construction, wiring and
// start-up.

#include "ACCtrl.h"
#include "ACLog.h"

// Null until startApp sets it.
CMessageTransfer* m_messageTransfer = nullptr;

namespace {
// The loader's data and callback from the latest CreateAppControl call; a further call overwrites
// both.
void* loader_data = nullptr;
void (*loader_callback)(void*, int) = nullptr;
} // namespace

// Remembers the loader's callback, builds the controller on first use through CMultileton and
// reports the result. The callback may be null and is tested before each call here.
extern "C" void CreateAppControl(void* context, const QString& name,
                                 void (*callback)(void* loaderData, int result), void* loaderData) {
    ziv_debug_log(2003, 2, "%s", "CreateAppControl");
    loader_data = loaderData;
    loader_callback = callback;
    // A host without a QML context gets nothing started and nothing published,
    // and is told so: result 0 instead of 1.
    if (context == nullptr) {
        AC_MISSING_HANDLE("%s,context = %d\n", "CreateAppControl()");
        if (loader_callback != nullptr)
            loader_callback(loader_data, 0);
        return;
    }
    CACCtrl* ctrl = CMultileton<CACCtrl>::instance();
    if (ctrl != nullptr)
        ctrl->createAppControl(context, name, callback);
    if (loader_callback != nullptr)
        loader_callback(loader_data, 1);
}

// The controller and the bridge live until the process ends.
extern "C" void DestroyAppControl() {}

// Statuses start at 0, except m_CcuOffStatus and the five page statuses, which start at 1. The
// order of work matters: the bridge first, then the timers, then the connections that need both,
// and last the first ignition read.
CACCtrl::CACCtrl()
    : CAppControl(), m_acLib(nullptr), m_bHMIStatus(false), m_ACStatus(0), m_AUTOStatus(0),
      m_BlowerLevelStatus(0), m_DUALStatus(0), m_AirModeStatus(0), m_FrontDefrostStatus(0),
      m_RearACStatus(0), m_RearDefrostStatus(0), m_RecirculationStatus(0), m_DriverTempStatus(0),
      m_PassengerTempStatus(0), m_acSetItem(0), m_MaxStatus(0), m_CcuOffStatus(1),
      m_IonizerStatus(0), m_SyncStatus(0), m_AirModeStatusflag(0), m_AirModeStatusPassengerflag(0),
      m_DriverHeatStatus(0), m_PassengerHeatStatus(0), m_DriverVentStatus(0),
      m_PassengerVentStatus(0), m_adjustmentPageStatus(1), m_driverTempPageStatus(1),
      m_passengerTempPageStatus(1), m_driverSeatPageStatus(1), m_passengerSeatPageStatus(1),
      m_adjustmentTimer(nullptr), m_driverTempTimer(nullptr), m_passengerTempTimer(nullptr),
      m_CVBSStatus(0), m_frontSystemStatus(0), m_rearSystemStatus(0), m_pdcFrontSystemStatus(0),
      m_pdcRearSystemStatus(0), m_PDCZoneAStatus(0), m_PDCZoneBStatus(0), m_PDCZoneCStatus(0),
      m_PDCZoneDStatus(0), m_PDCZoneFLStatus(0), m_PDCZoneFRStatus(0), m_PDCZoneFLMStatus(0),
      m_PDCZoneFRMStatus(0), m_PDCZoneRLStatus(0), m_PDCZoneRLMStatus(0), m_PDCZoneRRStatus(0),
      m_PDCZoneRRMStatus(0), m_ignitionState(0), m_ignitionTimer(nullptr), m_ignitionReadCount(0),
      m_getAvmViewsState(0), m_getAvmFailureState(0), m_getAvmSwitchState(0),
      m_AUTOStatusPassenger(0), m_BlowerLevelStatusPassenger(0), m_AirModeStatusPassenger(0) {
    // The connections below use the bridge as their sender, so it has to be fetched before them.
    if (m_acLib == nullptr)
        m_acLib = CACLib::instance();

    m_ignitionTimer = new QTimer(this);
    // setInterval does not start a timer. The intervals are in milliseconds: one minute here,
    // three seconds for the two temperature timers. None is single-shot, so a running timer
    // repeats until it is stopped.
    m_adjustmentTimer = new QTimer;
    m_adjustmentTimer->setInterval(60000);
    m_driverTempTimer = new QTimer;
    m_driverTempTimer->setInterval(3000);
    m_passengerTempTimer = new QTimer;
    m_passengerTempTimer->setInterval(3000);

    // Pointer-to-member: resolved when compiled, not by parsing signatures at
    // run time. Automatic type, in this order; the bridge's ignition signal is
    // its two-argument form.
    connect(m_acLib, &CACLib::cvbsOn, this, &CACCtrl::cvbsStatusOnSlot);
    connect(m_acLib, &CACLib::cvbsOff, this, &CACCtrl::cvbsStatusOffSlot);
    connect(m_acLib, &CACLib::acInfoChanged, this, &CACCtrl::acInfoChangedEvent);
    connect(m_acLib, &CACLib::acSeatInfoChanged, this, &CACCtrl::acSeatInfoChangedEvent);
    connect(m_acLib, &CACLib::pdcFrontInfoChanged, this, &CACCtrl::pdcFrontInfoEventEx);
    connect(m_acLib, &CACLib::pdcRearInfoChanged, this, &CACCtrl::pdcRearInfoEventEx);
    connect(m_acLib, qOverload<int, bool>(&CACLib::ignitionStateChange), this,
            &CACCtrl::ignitionStateChangeslot);
    // Connected before the ignition read at the end, so that a timeout of the retry timer finds
    // its slot in place.
    connect(m_ignitionTimer, &QTimer::timeout, this, &CACCtrl::ignitionSlot);
    connect(m_acLib, &CACLib::bsw1statuschanged, this, &CACCtrl::bsw1statusSlot);
    connect(m_acLib, &CACLib::pdcFrontConnStatusChanged, this, &CACCtrl::pdcFrontConnSlot);
    connect(m_acLib, &CACLib::pdcRearConnStatusChanged, this, &CACCtrl::pdcRearConnSlot);
    connect(m_acLib, &CACLib::highPdcFrontConnStatusChanged, this, &CACCtrl::highPdcFrontConnSlot);
    connect(m_acLib, &CACLib::highPdcRearConnStatusChanged, this, &CACCtrl::highPdcRearConnSlot);
    connect(m_acLib, &CACLib::bswSysInfoChanged, this, &CACCtrl::bswSysInfoChangedSlot);
    // The slot does not use the signal's value directly; it passes it through the bridge's
    // takeValue first.
    connect(m_acLib, &CACLib::avmViewsDataChanged, this, &CACCtrl::solt_avmViewsDataChanged);
    connect(m_adjustmentTimer, &QTimer::timeout, this, &CACCtrl::adjTimer);
    connect(m_driverTempTimer, &QTimer::timeout, this, &CACCtrl::driverTimer);
    connect(m_passengerTempTimer, &QTimer::timeout, this, &CACCtrl::passengerTimer);
    connect(m_acLib, &CACLib::lineVer, this, &CACCtrl::lineVerSolt);

    // Fails until startApp has attached the bridge; the retry timer repairs it.
    acGetIgntionState();
}

// Releases the bridge through CACLib's static function instead of deleting the pointer, which came
// from CACLib::instance().
CACCtrl::~CACCtrl() {
    if (m_acLib != nullptr)
        CACLib::destroyInstance();
}

// Actions are accepted and ignored.
void CACCtrl::doAction(int) {}

// Creates and connects the message transfer, registers with the bridge, then fills the three
// surround-view fields. The reads stand after registerCallBack because the bridge is not attached
// before it. The callback parameter is not used; the loader gets its result from CreateAppControl.
void CACCtrl::startApp(void (*)(void*, int)) {
    m_messageTransfer = CMessageTransfer::instance();
    m_messageTransfer->connectionACCtrl();
    registerCallBack();
    avmGetAvmView();
    avmGetsvmfailure();
    avmGetsvmswitch();
}

// Also callable from QML, apart from the call in startApp. It returns nothing, so a caller learns
// of no failure here.
void CACCtrl::registerCallBack() {
    m_acLib->registerCallBack();
}

bool CACCtrl::getHMIStatus() {
    return m_bHMIStatus;
}
