import QtQuick 2.15
import "."

// Park distance control: the zones around the car, the eight sensor values, the
// state of each side and the connection states of the PDC and BSW units. The
// values are its store's (ParkingStore.qml), read at most once per frame.
Item {
    id: screen
    width: 800; height: 380

    // The PDC values as the controller reports them; the view only shows them.
    property ParkingStore store: ParkingStore {}
    readonly property int frontState: store.frontState
    readonly property int rearState: store.rearState
    readonly property int frontOn: store.frontOn
    readonly property int rearOn: store.rearOn

    function stateText(s) { return ["off", "active", "fault", "fault"][s] || ("state " + s) }
    function stateColor(s) { return s === 1 ? Theme.good : s >= 2 ? Theme.bad : Theme.dim }
    function sensorText(v) { return v === -1 ? "fault" : v === 0 ? "–" : "level " + v }

    Component.onCompleted: { store.refresh(); store.pollConnections() }
    onVisibleChanged: if (visible) { store.refresh(); store.pollConnections() }

    // The items, made when the screen first shows (ScreenContent.qml).
    function make() { return content.make() }
    ScreenContent {
        id: content
        sourceComponent: Item {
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
                    Text { text: "last: " + screen.store.lastEvent; color: Theme.dim; font.family: Theme.font; font.pixelSize: 11 }
                    Item { width: 1; height: 40 }
                    HButton {
                        objectName: "parking.toggle"
                        width: 192; height: 48
                        text: screen.frontOn === 1 || screen.rearOn === 1 ? "PDC OFF" : "PDC ON"
                        onClicked: screen.store.togglePdc()
                    }
                    HButton {
                        objectName: "parking.refresh"
                        width: 192; height: 40; text: "READ PDC STATUS"; fontSize: 12
                        onClicked: screen.store.readUnits()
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
                zoneA: screen.store.zoneA; zoneB: screen.store.zoneB
                zoneC: screen.store.zoneC; zoneD: screen.store.zoneD
                frontState: screen.frontState; rearState: screen.rearState
            }

            // Right: what the sensors report and which units are connected.
            Rectangle {
                x: 570; y: 10; width: 220; height: 360; radius: 12
                color: Theme.surface; border.color: Theme.line
                Column {
                    x: 14; y: 12; spacing: 3
                    Text { text: "SENSORS"; color: Theme.dim; font.family: Theme.font; font.pixelSize: 11; font.bold: true }
                    Text { text: "zones A " + screen.store.zoneA + "  B " + screen.store.zoneB +
                                 "  C " + screen.store.zoneC + "  D " + screen.store.zoneD
                           color: Theme.text; font.family: Theme.font; font.pixelSize: 12 }
                    Repeater {
                        model: ["FL", "FLM", "FRM", "FR", "RL", "RLM", "RRM", "RR"]
                        Row {
                            readonly property int value: [screen.store.fl, screen.store.flm, screen.store.frm, screen.store.fr,
                                                          screen.store.rl, screen.store.rlm, screen.store.rrm, screen.store.rr][index]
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
                                property var v: screen.store.conn[modelData[1]]
                                property var ev: screen.store.connEvent[modelData[1]]
                                text: (modelData[1] === "sys" ? String(v) : (Theme.connNames[v] || String(v)))
                                      + (ev === undefined ? "" : "  (event " + ev + ")")
                                color: v === 1 ? Theme.good : v === 2 ? Theme.bad : Theme.text
                                font.family: Theme.font; font.pixelSize: 11
                            }
                        }
                    }
                }
            }
        }
    }

    function summary() {
        store.current()
        return { frontState: store.frontState, rearState: store.rearState, frontOn: store.frontOn,
                 rearOn: store.rearOn, fault: store.frontState >= 2 || store.rearState >= 2,
                 lastEvent: store.lastEvent }
    }
}
