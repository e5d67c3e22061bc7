import QtQuick 2.15
import "."

// Park distance control: the zones around the car, the eight sensor values, the
// state of each side and the connection states of the PDC and BSW units.
// PDC frames can come by the thousand: a signal only marks the screen stale,
// and the screen reads the controller at most once per frame (`tick`), into
// plain properties that the items bind to.
Item {
    id: screen
    width: 800; height: 380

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

    function stateText(s) { return ["off", "active", "fault", "fault"][s] || ("state " + s) }
    function stateColor(s) { return s === 1 ? Theme.good : s >= 2 ? Theme.bad : Theme.dim }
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
    function sensorText(v) { return v === -1 ? "fault" : v === 0 ? "–" : "level " + v }

    // About one frame at 60 Hz: however many signals came, one read.
    Timer { id: tick; interval: 16; onTriggered: screen.refresh() }

    Component.onCompleted: { refresh(); pollConnections() }
    onVisibleChanged: if (visible) { refresh(); pollConnections() }

    Connections {
        target: acCtrl
        function onPdcError() { screen.mark() }
        function onPdcDisable() { screen.mark() }
        function onPdcZoneAStatusChanged() { screen.mark() }
        function onPdcZoneBStatusChanged() { screen.mark() }
        function onPdcZoneCStatusChanged() { screen.mark() }
        function onPdcZoneDStatusChanged() { screen.mark() }
        function onPdcZoneFrontStatusChanged() { screen.mark() }
        function onPdcZoneRearStatusChanged() { screen.mark() }
        function onPdcOn() { screen.mark() }
        function onPdcOff() { screen.mark() }
        function onPdcchange(m_pdcRearSystemStatus, m_pdcFrontSystemStatus) { screen.mark() }
        function onPdcFrontConnEvent(pdcFrontCon) { screen.connEventSeen("front", pdcFrontCon) }
        function onPdcRearConnEvent(pdcRearCon) { screen.connEventSeen("rear", pdcRearCon) }
        function onHighPdcFrontConnEvent(hpdcFrontCon) { screen.connEventSeen("hfront", hpdcFrontCon) }
        function onHighPdcRearConnEvent(hpdcRearCon) { screen.connEventSeen("hrear", hpdcRearCon) }
        function onBsw1statusChangedEvent(bsw1) { screen.connEventSeen("bsw", bsw1) }
        function onBswSysInfoChangeEvent(bswInfo) { screen.connEventSeen("sys", bswInfo) }
    }

    // Left: state of both sides and the PDC switch.
    Rectangle {
        x: 10; y: 10; width: 220; height: 360; radius: 12
        color: Theme.surface; border.color: Theme.line
        Column {
            x: 14; y: 14; spacing: 10
            Text { text: "PARK DISTANCE"; color: Theme.text; font.family: Theme.font; font.pixelSize: 14; font.bold: true }
            Repeater {
                model: ["FRONT", "REAR"]
                Row {
                    readonly property int state: index === 0 ? screen.frontState : screen.rearState
                    readonly property int on: index === 0 ? screen.frontOn : screen.rearOn
                    spacing: 8
                    Text { width: 56; text: modelData; color: Theme.dim; font.family: Theme.font; font.pixelSize: 12; font.bold: true }
                    Text { width: 70; text: screen.stateText(parent.state); color: screen.stateColor(parent.state)
                           font.family: Theme.font; font.pixelSize: 14; font.bold: true }
                    Rectangle {
                        width: 44; height: 20; radius: 10
                        color: parent.on === 1 ? Qt.darker(Theme.good, 2.5) : Theme.card
                        border.color: parent.on === 1 ? Theme.good : Theme.line
                        Text { anchors.centerIn: parent; text: parent.parent.on === 1 ? "ON" : "OFF"
                               color: parent.parent.on === 1 ? Theme.good : Theme.dim
                               font.family: Theme.font; font.pixelSize: 10; font.bold: true }
                    }
                }
            }
            Text { text: "last: " + screen.lastEvent; color: Theme.dim; font.family: Theme.font; font.pixelSize: 11 }
            Item { width: 1; height: 40 }
            HButton {
                objectName: "parking.toggle"
                width: 192; height: 48
                text: screen.frontOn === 1 || screen.rearOn === 1 ? "PDC OFF" : "PDC ON"
                onClicked: acCtrl.setPdcState(screen.frontOn === 1 || screen.rearOn === 1 ? 0 : 1)
            }
            HButton {
                objectName: "parking.refresh"
                width: 192; height: 40; text: "READ PDC STATUS"; fontSize: 12
                onClicked: { acCtrl.getPDCInfo(); screen.pollConnections() }
            }
        }
        Rectangle {
            visible: screen.frontState >= 2 || screen.rearState >= 2
            x: 10; y: 296; width: 200; height: 52; radius: 8
            color: "#3a1616"; border.color: Theme.bad
            Text {
                anchors.centerIn: parent; width: parent.width - 16; wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                text: "PDC fault – " + (screen.frontState >= 2 && screen.rearState >= 2 ? "front and rear"
                       : screen.frontState >= 2 ? "front" : "rear") + " unavailable"
                color: Theme.bad; font.family: Theme.font; font.pixelSize: 12; font.bold: true
            }
        }
    }

    PdcView {
        objectName: "parking.view"
        x: 240; y: 10; width: 320; height: 360
        zoneA: screen.zoneA; zoneB: screen.zoneB
        zoneC: screen.zoneC; zoneD: screen.zoneD
        frontState: screen.frontState; rearState: screen.rearState
    }

    // Right: what the sensors report and which units are connected.
    Rectangle {
        x: 570; y: 10; width: 220; height: 360; radius: 12
        color: Theme.surface; border.color: Theme.line
        Column {
            x: 14; y: 12; spacing: 3
            Text { text: "SENSORS"; color: Theme.dim; font.family: Theme.font; font.pixelSize: 11; font.bold: true }
            Text { text: "zones A " + screen.zoneA + "  B " + screen.zoneB +
                         "  C " + screen.zoneC + "  D " + screen.zoneD
                   color: Theme.text; font.family: Theme.font; font.pixelSize: 12 }
            Repeater {
                model: ["FL", "FLM", "FRM", "FR", "RL", "RLM", "RRM", "RR"]
                Row {
                    readonly property int value: [screen.fl, screen.flm, screen.frm, screen.fr,
                                                  screen.rl, screen.rlm, screen.rrm, screen.rr][index]
                    spacing: 6
                    Text { width: 40; text: modelData; color: Theme.dim; font.family: Theme.font; font.pixelSize: 12 }
                    Text { text: screen.sensorText(parent.value)
                           color: parent.value === -1 ? Theme.bad : parent.value > 0 ? Theme.text : Theme.faint
                           font.family: Theme.font; font.pixelSize: 12 }
                }
            }
            Item { width: 1; height: 8 }
            Text { text: "CONNECTIONS"; color: Theme.dim; font.family: Theme.font; font.pixelSize: 11; font.bold: true }
            Repeater {
                model: [["PDC front", "front"], ["PDC rear", "rear"], ["High PDC front", "hfront"],
                        ["High PDC rear", "hrear"], ["BSW", "bsw"], ["BSW system", "sys"]]
                Row {
                    spacing: 6
                    Text { width: 100; text: modelData[0]; color: Theme.dim; font.family: Theme.font; font.pixelSize: 11 }
                    Text {
                        property var v: screen.conn[modelData[1]]
                        property var ev: screen.connEvent[modelData[1]]
                        text: (modelData[1] === "sys" ? String(v) : (Theme.connNames[v] || String(v)))
                              + (ev === undefined ? "" : "  (event " + ev + ")")
                        color: v === 1 ? Theme.good : v === 2 ? Theme.bad : Theme.text
                        font.family: Theme.font; font.pixelSize: 11
                    }
                }
            }
        }
    }

    function summary() {
        if (tick.running)
            refresh()
        return { frontState: frontState, rearState: rearState, frontOn: frontOn, rearOn: rearOn,
                 fault: frontState >= 2 || rearState >= 2, lastEvent: lastEvent }
    }
}
