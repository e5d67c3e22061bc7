import QtQuick 2.15

// The parking screen's store: the PDC sides' states, the zones and sensor
// levels, and the connection states of the PDC and BSW units, as the
// controller reports them. PDC frames can come by the thousand: a signal only
// marks the store stale, and it reads the controller at most once per frame
// (`tick`), into plain properties that the view binds to.
QtObject {
    id: store

    property int frontState: 0
    property int rearState: 0
    property int frontOn: 0
    property int rearOn: 0
    property int zoneA: 0
    property int zoneB: 0
    property int zoneC: 0
    property int zoneD: 0
    property int fl: 0
    property int flm: 0
    property int frm: 0
    property int fr: 0
    property int rl: 0
    property int rlm: 0
    property int rrm: 0
    property int rr: 0
    property bool seen: false // a PDC signal has come
    property bool stale: false
    // What the last pass of the controller's signal plan said: a fault, a side
    // off, or both sides active. It follows the sides' states, so it never
    // outlives the state it names.
    readonly property string lastEvent: !seen ? "–"
        : frontState >= 2 || rearState >= 2 ? "error"
        : frontState === 0 || rearState === 0 ? "a side is off" : "both sides active"
    property var conn: ({})
    property var connEvent: ({})

    function readStates() {
        frontState = acCtrl.getPDCFrontSystemStatus()
        rearState = acCtrl.getPDCRearSystemStatus()
        frontOn = acCtrl.getPdcFrontSysStatus()
        rearOn = acCtrl.getPdcRearSysStatus()
    }
    function readZones() {
        zoneA = acCtrl.iPDCZoneAStatus; zoneB = acCtrl.iPDCZoneBStatus
        zoneC = acCtrl.iPDCZoneCStatus; zoneD = acCtrl.iPDCZoneDStatus
        fl = acCtrl.iPDCZoneFLStatus; flm = acCtrl.iPDCZoneFLMStatus
        frm = acCtrl.iPDCZoneFRMStatus; fr = acCtrl.iPDCZoneFRStatus
        rl = acCtrl.iPDCZoneRLStatus; rlm = acCtrl.iPDCZoneRLMStatus
        rrm = acCtrl.iPDCZoneRRMStatus; rr = acCtrl.iPDCZoneRRStatus
    }
    function refresh() {
        tick.stop()
        stale = false
        readStates()
        readZones()
    }
    // A read still due is made now, so that what is returned is current.
    function current() {
        if (tick.running)
            refresh()
    }
    function mark() {
        seen = true
        if (!tick.running)
            tick.start()
    }
    function pollConnections() {
        conn = { bsw: acCtrl.getBswConnState(), front: acCtrl.getPdcFrontConnState(),
                 rear: acCtrl.getPdcRearConnState(), hfront: acCtrl.getHighPdcFrontConnState(),
                 hrear: acCtrl.getHighPdcRearConnState(), sys: acCtrl.getBswSysInfo() }
    }
    function connEventSeen(key, value) {
        var e = connEvent
        e[key] = value
        connEvent = e
        pollConnections()
    }
    // Switches PDC off when a side is on, else on.
    function togglePdc() { acCtrl.setPdcState(frontOn === 1 || rearOn === 1 ? 0 : 1) }
    function readUnits() { acCtrl.getPDCInfo(); pollConnections() }

    // About one frame at 60 Hz: however many signals came, one read.
    property Timer tick: Timer { interval: 16; onTriggered: store.refresh() }

    property Connections reports: Connections {
        target: acCtrl
        function onPdcError() { store.mark() }
        function onPdcDisable() { store.mark() }
        function onPdcZoneAStatusChanged() { store.mark() }
        function onPdcZoneBStatusChanged() { store.mark() }
        function onPdcZoneCStatusChanged() { store.mark() }
        function onPdcZoneDStatusChanged() { store.mark() }
        function onPdcZoneFrontStatusChanged() { store.mark() }
        function onPdcZoneRearStatusChanged() { store.mark() }
        function onPdcOn() { store.mark() }
        function onPdcOff() { store.mark() }
        function onPdcchange(m_pdcRearSystemStatus, m_pdcFrontSystemStatus) { store.mark() }
        function onPdcFrontConnEvent(pdcFrontCon) { store.connEventSeen("front", pdcFrontCon) }
        function onPdcRearConnEvent(pdcRearCon) { store.connEventSeen("rear", pdcRearCon) }
        function onHighPdcFrontConnEvent(hpdcFrontCon) { store.connEventSeen("hfront", hpdcFrontCon) }
        function onHighPdcRearConnEvent(hpdcRearCon) { store.connEventSeen("hrear", hpdcRearCon) }
        function onBsw1statusChangedEvent(bsw1) { store.connEventSeen("bsw", bsw1) }
        function onBswSysInfoChangeEvent(bswInfo) { store.connEventSeen("sys", bswInfo) }
    }
}
