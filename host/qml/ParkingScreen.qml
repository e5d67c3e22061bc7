import QtQuick 2.15
import "."

// Park distance control: the zones around the car, the eight sensor values, the
// state of each side and the connection states of the PDC and BSW units.
Item {
    id: screen
    width: 800; height: 380

    property int frontState: 0
    property int rearState: 0
    property int frontOn: 0
    property int rearOn: 0
    property string lastEvent: "–"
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

    Component.onCompleted: { readStates(); pollConnections() }
    onVisibleChanged: if (visible) { readStates(); pollConnections() }

    Connections {
        target: acCtrl
        function onPdcError() { screen.lastEvent = "error"; screen.readStates() }
        function onPdcDisable() { screen.lastEvent = "a side is off"; screen.readStates() }
        function onPdcZoneFrontStatusChanged() { screen.readStates() }
        function onPdcZoneRearStatusChanged() { screen.readStates() }
        function onPdcOn() { screen.readStates() }
        function onPdcOff() { screen.readStates() }
        function onPdcchange(m_pdcRearSystemStatus, m_pdcFrontSystemStatus) {
            screen.rearOn = m_pdcRearSystemStatus
            screen.frontOn = m_pdcFrontSystemStatus
        }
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
                model: [["FRONT", screen.frontState, screen.frontOn], ["REAR", screen.rearState, screen.rearOn]]
                Row {
                    spacing: 8
                    Text { width: 56; text: modelData[0]; color: Theme.dim; font.family: Theme.font; font.pixelSize: 12; font.bold: true }
                    Text { width: 70; text: screen.stateText(modelData[1]); color: screen.stateColor(modelData[1])
                           font.family: Theme.font; font.pixelSize: 14; font.bold: true }
                    Rectangle {
                        width: 44; height: 20; radius: 10
                        color: modelData[2] === 1 ? Qt.darker(Theme.good, 2.5) : Theme.card
                        border.color: modelData[2] === 1 ? Theme.good : Theme.line
                        Text { anchors.centerIn: parent; text: modelData[2] === 1 ? "ON" : "OFF"
                               color: modelData[2] === 1 ? Theme.good : Theme.dim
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
        zoneA: acCtrl.iPDCZoneAStatus; zoneB: acCtrl.iPDCZoneBStatus
        zoneC: acCtrl.iPDCZoneCStatus; zoneD: acCtrl.iPDCZoneDStatus
        frontState: screen.frontState; rearState: screen.rearState
    }

    // Right: what the sensors report and which units are connected.
    Rectangle {
        x: 570; y: 10; width: 220; height: 360; radius: 12
        color: Theme.surface; border.color: Theme.line
        Column {
            x: 14; y: 12; spacing: 3
            Text { text: "SENSORS"; color: Theme.dim; font.family: Theme.font; font.pixelSize: 11; font.bold: true }
            Text { text: "zones A " + acCtrl.iPDCZoneAStatus + "  B " + acCtrl.iPDCZoneBStatus +
                         "  C " + acCtrl.iPDCZoneCStatus + "  D " + acCtrl.iPDCZoneDStatus
                   color: Theme.text; font.family: Theme.font; font.pixelSize: 12 }
            Repeater {
                model: [["FL", acCtrl.iPDCZoneFLStatus], ["FLM", acCtrl.iPDCZoneFLMStatus],
                        ["FRM", acCtrl.iPDCZoneFRMStatus], ["FR", acCtrl.iPDCZoneFRStatus],
                        ["RL", acCtrl.iPDCZoneRLStatus], ["RLM", acCtrl.iPDCZoneRLMStatus],
                        ["RRM", acCtrl.iPDCZoneRRMStatus], ["RR", acCtrl.iPDCZoneRRStatus]]
                Row {
                    spacing: 6
                    Text { width: 40; text: modelData[0]; color: Theme.dim; font.family: Theme.font; font.pixelSize: 12 }
                    Text { text: screen.sensorText(modelData[1])
                           color: modelData[1] === -1 ? Theme.bad : modelData[1] > 0 ? Theme.text : Theme.faint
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
        return { frontState: frontState, rearState: rearState, frontOn: frontOn, rearOn: rearOn,
                 fault: frontState >= 2 || rearState >= 2 }
    }
}
