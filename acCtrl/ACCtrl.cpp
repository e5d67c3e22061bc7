// Plug-in entry points and the controller's life: construction, wiring and
// start-up.

#include "ACCtrl.h"
#include "ACLog.h"

// Brings up the plug-in: a host calls the exported create function, which remembers the loader's
// callback, obtains the controller instance and reports 1, or 0 when it was given no context.
// Building the controller obtains the bridge singleton, creates the timers and connects the
// bridge's signals to the controller's slots, so notifications have a receiver before anything is
// asked of the bridge. startApp then sets up the message transfer, registers the bridge's
// callbacks and takes the first surround-view readings, in that order. The pointer below stays
// null until startApp runs.
CMessageTransfer* m_messageTransfer = nullptr;

namespace {
// Handed back unchanged as the callback's first argument. Both values are file-wide, so a second
// create call replaces those of the first.
void* loader_data = nullptr;
void (*loader_callback)(void*, int) = nullptr;
} // namespace

extern "C" void CreateAppControl(void* context, const QString& name,
                                 void (*callback)(void* loaderData, int result), void* loaderData) {
    ziv_debug_log(2003, 2, "%s", "CreateAppControl");
    // Stored before the context check, because the failure path below also reports through them.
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
    // Reported only after createAppControl has returned. The callback is optional, hence the null
    // test here and on the failure path.
    if (loader_callback != nullptr)
        loader_callback(loader_data, 1);
}

// The controller and the bridge live until the process ends.
extern "C" void DestroyAppControl() {}

// Page statuses start at 1, meaning hidden, so the first toggle of a page opens it. A start value
// of 0 would make that first toggle emit a hide signal instead.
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
    if (m_acLib == nullptr)
        m_acLib = CACLib::instance();

    // The timers are created before the connects below, since a connect with a null sender fails.
    m_ignitionTimer = new QTimer(this);
    m_adjustmentTimer = new QTimer;
    // Intervals are in milliseconds: one minute for the adjustment page, three seconds for each
    // temperature page. Nothing runs yet; the acXxxTimerstart methods start them.
    m_adjustmentTimer->setInterval(60000);
    m_driverTempTimer = new QTimer;
    m_driverTempTimer->setInterval(3000);
    m_passengerTempTimer = new QTimer;
    m_passengerTempTimer->setInterval(3000);

    // These string-based connects are matched at run time. A renamed slot or changed parameter
    // list still compiles, but the connect then fails with only a warning and the notification is
    // lost.
    connect(m_acLib, SIGNAL(cvbsOn(int)), this, SLOT(cvbsStatusOnSlot(int)));
    connect(m_acLib, SIGNAL(cvbsOff()), this, SLOT(cvbsStatusOffSlot()));
    connect(m_acLib, SIGNAL(acInfoChanged()), this, SLOT(acInfoChangedEvent()));
    connect(m_acLib, SIGNAL(acSeatInfoChanged()), this, SLOT(acSeatInfoChangedEvent()));
    connect(m_acLib, SIGNAL(pdcFrontInfoChanged()), this, SLOT(pdcFrontInfoEventEx()));
    connect(m_acLib, SIGNAL(pdcRearInfoChanged()), this, SLOT(pdcRearInfoEventEx()));
    connect(m_acLib, SIGNAL(ignitionStateChange(int, bool)), this,
            SLOT(ignitionStateChangeslot(int, bool)));
    connect(m_ignitionTimer, SIGNAL(timeout()), this, SLOT(ignitionSlot()));
    connect(m_acLib, SIGNAL(bsw1statuschanged(int)), this, SLOT(bsw1statusSlot(int)));
    connect(m_acLib, SIGNAL(pdcFrontConnStatusChanged(int)), this, SLOT(pdcFrontConnSlot(int)));
    connect(m_acLib, SIGNAL(pdcRearConnStatusChanged(int)), this, SLOT(pdcRearConnSlot(int)));
    connect(m_acLib, SIGNAL(highPdcFrontConnStatusChanged(int)), this,
            SLOT(highPdcFrontConnSlot(int)));
    connect(m_acLib, SIGNAL(highPdcRearConnStatusChanged(int)), this,
            SLOT(highPdcRearConnSlot(int)));
    connect(m_acLib, SIGNAL(bswSysInfoChanged(int)), this, SLOT(bswSysInfoChangedSlot(int)));
    connect(m_acLib, SIGNAL(avmViewsDataChanged(int)), this, SLOT(solt_avmViewsDataChanged(int)));
    connect(m_adjustmentTimer, SIGNAL(timeout()), this, SLOT(adjTimer()));
    connect(m_driverTempTimer, SIGNAL(timeout()), this, SLOT(driverTimer()));
    connect(m_passengerTempTimer, SIGNAL(timeout()), this, SLOT(passengerTimer()));
    connect(m_acLib, SIGNAL(lineVer(int)), this, SLOT(lineVerSolt(int)));

    // Fails until startApp has attached the bridge; the retry timer repairs it.
    acGetIgntionState();
}

// The bridge is a singleton, so it is released through its own class and not with delete.
CACCtrl::~CACCtrl() {
    if (m_acLib != nullptr)
        CACLib::destroyInstance();
}

void CACCtrl::doAction(int) {}

// The callback parameter is ignored; CreateAppControl reports the result to the loader. The view
// read matters most here, since getAvmViewData later returns the stored value without asking the
// bridge.
void CACCtrl::startApp(void (*)(void*, int)) {
    m_messageTransfer = CMessageTransfer::instance();
    m_messageTransfer->connectionACCtrl();
    registerCallBack();
    avmGetAvmView();
    avmGetsvmfailure();
    avmGetsvmswitch();
}

void CACCtrl::registerCallBack() {
    m_acLib->registerCallBack();
}

bool CACCtrl::getHMIStatus() {
    return m_bHMIStatus;
}
