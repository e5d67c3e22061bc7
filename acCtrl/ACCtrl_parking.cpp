// Controller side of parking and video: PDC zones, connection states, reverse
// camera and A-box.

#include "ACCtrl.h"
#include "ACLog.h"
#include "logic/pdc_codec.h"

// --- PDC zones ----------------------------------------------------------------------

int CACCtrl::getPDCZoneAStatus() {
    // Returns what the last handled frame left behind. Zones A and B are written by
    // pdcFrontInfoEventEx(), zones C and D by pdcRearInfoEventEx(), so no getter in this group
    // asks the bridge.
    return m_PDCZoneAStatus;
}
int CACCtrl::getPDCZoneBStatus() {
    return m_PDCZoneBStatus;
}
int CACCtrl::getPDCZoneCStatus() {
    return m_PDCZoneCStatus;
}
int CACCtrl::getPDCZoneDStatus() {
    return m_PDCZoneDStatus;
}
int CACCtrl::getPDCZoneFLStatus() {
    return m_PDCZoneFLStatus;
}
int CACCtrl::getPDCZoneFRStatus() {
    return m_PDCZoneFRStatus;
}
int CACCtrl::getPDCZoneFLMStatus() {
    return m_PDCZoneFLMStatus;
}
int CACCtrl::getPDCZoneFRMStatus() {
    return m_PDCZoneFRMStatus;
}
int CACCtrl::getPDCZoneRLStatus() {
    return m_PDCZoneRLStatus;
}
int CACCtrl::getPDCZoneRLMStatus() {
    return m_PDCZoneRLMStatus;
}
int CACCtrl::getPDCZoneRRStatus() {
    return m_PDCZoneRRStatus;
}
int CACCtrl::getPDCZoneRRMStatus() {
    return m_PDCZoneRRMStatus;
}

// Handles one front frame: takes its record, lets pdc::applySideFrame() work on a copy of the
// front members, stores the result and then sends the signals.
void CACCtrl::pdcFrontInfoEventEx() {
    // The record of this frame, even when newer ones are waiting.
    pdc_f_Info = m_acLib->takePdcFront();
    AC_DEBUG << "pdcFrontInfoEventEx fl" << pdc_f_Info.flStatus << "fr" << pdc_f_Info.frStatus
             << "flm" << pdc_f_Info.flmStatus << "frm" << pdc_f_Info.frmStatus
             << "m_frontSystemStatus" << m_frontSystemStatus << "m_rearSystemStatus"
             << m_rearSystemStatus;

    // SideView is filled by position: state, left corner, left middle, right corner, right middle,
    // left zone, right zone. Keep this order in step with the write-back below. The previous
    // values go in, so a field that applySideFrame() leaves alone comes back as it was.
    pdc::SideView view{m_frontSystemStatus, m_PDCZoneFLStatus,  m_PDCZoneFLMStatus,
                       m_PDCZoneFRStatus,   m_PDCZoneFRMStatus, m_PDCZoneAStatus,
                       m_PDCZoneBStatus};
    pdc::applySideFrame(pdc::frontSide(pdc_f_Info), view);
    // All seven values must be stored before sendPdcStateChanged(): it reads m_frontSystemStatus,
    // and a directly connected receiver may call the zone getters while the signal is being
    // emitted.
    m_frontSystemStatus = view.state;
    m_PDCZoneFLStatus = view.leftCorner;
    m_PDCZoneFLMStatus = view.leftMiddle;
    m_PDCZoneFRStatus = view.rightCorner;
    m_PDCZoneFRMStatus = view.rightMiddle;
    m_PDCZoneAStatus = view.leftZone;
    m_PDCZoneBStatus = view.rightZone;

    sendPdcStateChanged();

    // The front reports on/off only once a status read has found a coding variant.
    if (pdc_f_Info.pdcCoding != 0) {
        // Only 1 counts as on; a 2, for example, stores 0 and emits pdcOff(). The flag is set
        // before the signal so that a receiver reading getPdcFrontSysStatus() sees the new value.
        if (pdc_f_Info.frontSystemStatus == 1) {
            m_pdcFrontSystemStatus = 1;
            emit pdcOn();
        } else {
            m_pdcFrontSystemStatus = 0;
            emit pdcOff();
        }
        // The rear comes first in the arguments: a front that has just switched on while the rear
        // is off gives pdcchange(0, 1).
        emit pdcchange(m_pdcRearSystemStatus, m_pdcFrontSystemStatus);
    }
}

// Mirrors the front handler with the RL, RLM, RR and RRM values and zones C and D. Unlike there,
// on/off is reported for every frame, whatever the coding.
void CACCtrl::pdcRearInfoEventEx() {
    pdc_r_Info = m_acLib->takePdcRear();
    AC_DEBUG << "pdcRearInfoEventEx rl" << pdc_r_Info.rlStatus << "rlm" << pdc_r_Info.rlmStatus
             << "rr" << pdc_r_Info.rrStatus << "rrm" << pdc_r_Info.rrmStatus
             << "m_frontSystemStatus" << m_frontSystemStatus << "m_rearSystemStatus"
             << m_rearSystemStatus;

    // The same positional order as for the front: zone C is the left zone and zone D the right
    // one.
    pdc::SideView view{m_rearSystemStatus, m_PDCZoneRLStatus, m_PDCZoneRLMStatus, m_PDCZoneRRStatus,
                       m_PDCZoneRRMStatus, m_PDCZoneCStatus,  m_PDCZoneDStatus};
    pdc::applySideFrame(pdc::rearSide(pdc_r_Info), view);
    m_rearSystemStatus = view.state;
    m_PDCZoneRLStatus = view.leftCorner;
    m_PDCZoneRLMStatus = view.leftMiddle;
    m_PDCZoneRRStatus = view.rightCorner;
    m_PDCZoneRRMStatus = view.rightMiddle;
    m_PDCZoneCStatus = view.leftZone;
    m_PDCZoneDStatus = view.rightZone;

    sendPdcStateChanged();

    if (pdc_r_Info.rearSystemStatus == 1) {
        m_pdcRearSystemStatus = 1;
        emit pdcOn();
    } else {
        m_pdcRearSystemStatus = 0;
        emit pdcOff();
    }
    // The front flag is the one stored by the last front frame that passed the coding check, so it
    // may be older than this rear frame.
    emit pdcchange(m_pdcRearSystemStatus, m_pdcFrontSystemStatus);
}

// Turns the two stored side states into signals. pdc::stateSignals() decides which ones and in
// what order; the switch only maps each entry to its Qt signal. A frame of one side is thus judged
// together with the last state of the other.
void CACCtrl::sendPdcStateChanged() {
    AC_DEBUG << "sendPdcStateChanged m_frontSystemStatus" << m_frontSystemStatus
             << "m_rearSystemStatus" << m_rearSystemStatus;
    const pdc::SignalPlan plan = pdc::stateSignals(m_frontSystemStatus, m_rearSystemStatus);
    // Only the first plan.count entries are used; a count of 0 emits nothing.
    for (size_t i = 0; i < plan.count; ++i) {
        switch (plan.signal[i]) {
        case pdc::ZoneSignal::Error:
            emit pdcError();
            break;
        case pdc::ZoneSignal::Disable:
            emit pdcDisable();
            break;
        case pdc::ZoneSignal::ZoneA:
            emit pdcZoneAStatusChanged();
            break;
        case pdc::ZoneSignal::ZoneB:
            emit pdcZoneBStatusChanged();
            break;
        case pdc::ZoneSignal::ZoneC:
            emit pdcZoneCStatusChanged();
            break;
        case pdc::ZoneSignal::ZoneD:
            emit pdcZoneDStatusChanged();
            break;
        case pdc::ZoneSignal::Front:
            emit pdcZoneFrontStatusChanged();
            break;
        case pdc::ZoneSignal::Rear:
            emit pdcZoneRearStatusChanged();
            break;
        }
    }
}

// The side state that applySideFrame() maintains and sendPdcStateChanged() evaluates. Not to be
// confused with getPdcFrontSysStatus(), which returns the 0 or 1 flag sent with pdcchange().
int CACCtrl::getPDCFrontSystemStatus() {
    return m_frontSystemStatus;
}
int CACCtrl::getPDCRearSystemStatus() {
    return m_rearSystemStatus;
}
int CACCtrl::getPdcFrontSysStatus() {
    return m_pdcFrontSystemStatus;
}
int CACCtrl::getPdcRearSysStatus() {
    return m_pdcRearSystemStatus;
}
// Only passes the request to the bridge; the zone members are not touched here.
void CACCtrl::getPDCInfo() {
    m_acLib->getPDCInfo();
}

// --- BSW and PDC connection states -----------------------------------------------------

void CACCtrl::bswSysInfoChangedSlot(int bswSysInfo) {
    ziv_debug_log(2011, 8, "%s\n", "CACCtrl::bswSysInfoChangedSlot()");
    // takeValue() must run once per received signal and with the kind used by the sender, as it
    // consumes that delivery's queued state. The argument can be outdated: if the queue is full
    // and its newest entry 1 is replaced by 0, no further signal is sent, and the one that carried
    // 1 delivers 0.
    emit bswSysInfoChangeEvent(m_acLib->takeValue(CACLib::DeliverBswSys, bswSysInfo));
}

void CACCtrl::bsw1statusSlot(int bsw1sts) {
    ziv_debug_log(2011, 8, "%s\n", "CACCtrl::bsw1statusSlot()");
    emit bsw1statusChangedEvent(m_acLib->takeValue(CACLib::DeliverBsw1, bsw1sts));
}

void CACCtrl::pdcFrontConnSlot(int pdcFrontSts) {
    ziv_debug_log(2011, 8, "%s\n", "CACCtrl::pdcFrontConnSlot()");
    // The state is forwarded without being stored in the controller, which is why
    // getPdcFrontConnState() asks the bridge.
    emit pdcFrontConnEvent(m_acLib->takeValue(CACLib::DeliverPdcFrontConn, pdcFrontSts));
}

void CACCtrl::pdcRearConnSlot(int pdcRearSts) {
    ziv_debug_log(2011, 8, "%s\n", "CACCtrl::pdcRearConnSlot()");
    emit pdcRearConnEvent(m_acLib->takeValue(CACLib::DeliverPdcRearConn, pdcRearSts));
}

void CACCtrl::highPdcFrontConnSlot(int hpdcFrontSts) {
    ziv_debug_log(2011, 8, "%s\n", "CACCtrl::highPdcFrontConnSlot()");
    emit highPdcFrontConnEvent(m_acLib->takeValue(CACLib::DeliverHighPdcFrontConn, hpdcFrontSts));
}

void CACCtrl::highPdcRearConnSlot(int hpdcRearSts) {
    ziv_debug_log(2011, 8, "%s\n", "CACCtrl::highPdcRearConnSlot()");
    emit highPdcRearConnEvent(m_acLib->takeValue(CACLib::DeliverHighPdcRearConn, hpdcRearSts));
}

int CACCtrl::getBswConnState() {
    ziv_debug_log(2011, 8, "%s\n", " CACCtrl::getBswConnState()");
    return m_acLib->getBswConnState();
}

int CACCtrl::getPdcFrontConnState() {
    ziv_debug_log(2011, 8, "%s\n", " CACCtrl::getPdcFrontConnState()");
    return m_acLib->getPdcFrontConnState();
}

int CACCtrl::getPdcRearConnState() {
    ziv_debug_log(2011, 8, "%s\n", " CACCtrl::getPdcRearConnState()");
    return m_acLib->getPdcRearConnState();
}

int CACCtrl::getHighPdcFrontConnState() {
    ziv_debug_log(2011, 8, "%s\n", " CACCtrl::getHighPdcFrontConnState()");
    return m_acLib->getHighPdcFrontConnState();
}

int CACCtrl::getHighPdcRearConnState() {
    ziv_debug_log(2011, 8, "%s\n", " CACCtrl::getHighPdcRearConnState()");
    return m_acLib->getHighPdcRearConnState();
}

int CACCtrl::getBswSysInfo() {
    ziv_debug_log(2011, 8, "%s\n", "  CACCtrl::getBswSysInfo()");
    return m_acLib->getBswSysInfo();
}

// Hands the value on unchanged; the controller's own on/off flags stay as they are.
void CACCtrl::setPdcState(int iPdcState) {
    ziv_debug_log(2003, 8, "%s\n", "  CACCtrl::setPdcState()");
    m_acLib->setPdcStateToComm(iPdcState);
}

// --- Reverse camera and A-box -----------------------------------------------------------

// After a stall the delivery of an "on" may carry a newer "off", and the
// other way round.
void CACCtrl::cvbsStatusOnSlot(int signalState) {
    showReverse(m_acLib->takeValue(CACLib::DeliverReverse, signalState));
}

// The off signal has no argument, so 0 stands in as the value for an emission on the owning
// thread. On and off share DeliverReverse, which keeps them in one sequence.
void CACCtrl::cvbsStatusOffSlot() {
    showReverse(m_acLib->takeValue(CACLib::DeliverReverse, 0));
}

// Any non-zero state counts as on and is stored as it is, so 1 (with signal) and 2 (no signal)
// stay distinguishable although both emit cvbsStatusOn().
void CACCtrl::showReverse(int state) {
    if (state != 0) {
        m_CVBSStatus = state;
        emit cvbsStatusOn();
    } else {
        m_CVBSStatus = 0;
        emit cvbsStatusOff();
    }
    // Sent after the on or off signal, even when the state is the same as before.
    emit cvbsStatusChanged();
}

// Also the READ of iCVBSStatus: every read asks the video service anew.
int CACCtrl::getCVBSStatus() {
    // The answer also overwrites the state showReverse() stored, so a receiver that reads the
    // property during cvbsStatusChanged() may replace the delivered state with a newer one.
    m_CVBSStatus = m_acLib->getCVBSStatus();
    return m_CVBSStatus;
}

void CACCtrl::setHmiStatusCtrl() {
    m_acLib->setHmiStatusLib();
}

void CACCtrl::notifyAboxReverseStatues(int ReverseStatus) {
    ziv_debug_log(2000, 2, "[FUNC %s]---[LINE %d]---ReverseStatus = %d\n",
                  "notifyAboxReverseStatues", __LINE__, ReverseStatus);
    m_acLib->notifyAboxReverseStatues(ReverseStatus);
}
