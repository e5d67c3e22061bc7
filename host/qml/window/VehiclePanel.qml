import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import ".."

// The simulated vehicle's side: everything here changes the vehicle, and the
// plug-in learns of it the way it would in a car. Each control sends one line of
// the scenario language, so a recorded session replays it.
Rectangle {
    id: panel
    color: Theme.panelBg
    readonly property var st: vehicle.state
    function cmd(line) { vehicle.command(line) }

    // Scrolls when the window is too low for every row.
    Flickable {
        id: flick
        anchors.fill: parent
        anchors.leftMargin: 1
        contentWidth: width
        contentHeight: rows.implicitHeight + 16
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: flick.contentHeight > flick.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }

    ColumnLayout {
        id: rows
        x: 14; y: 8; width: flick.width - 28; spacing: 3

        Text { Layout.preferredHeight: 20; text: "SIMULATED VEHICLE"; color: "white"; font.family: Theme.font; font.pixelSize: 15; font.bold: true }

        PanelHeader { text: "Gear, ignition, climate unit" }
        PanelRow {
            label: "Reverse"
            Segmented { objectName: "panel.reverse"; options: ["off", "on"]; current: panel.st.reverse ? 1 : 0
                        onPicked: panel.cmd("reverse " + option) }
            Text { x: 116; anchors.verticalCenter: parent.verticalCenter; text: "Camera"
                   color: "#aaaaaa"; font.family: Theme.font; font.pixelSize: 11 }
            Segmented { x: 166; objectName: "panel.camera"; options: ["ok", "lost"]; labels: ["signal", "lost"]
                        current: panel.st.cameraSignal ? 0 : 1; onPicked: panel.cmd("camera " + option) }
        }
        PanelRow {
            label: "Clamp power"
            Segmented { objectName: "panel.clamp"; options: ["off", "acc", "on", "crank"]
                        current: panel.st.clampPower; onPicked: panel.cmd("clamp " + option) }
        }
        PanelRow {
            label: "Climate unit"
            Segmented { objectName: "panel.climateUnit"; options: ["off", "on"]
                        current: panel.st.climateUnitOn ? 1 : 0; onPicked: panel.cmd("climate-unit " + option) }
            Text {
                x: 116; anchors.verticalCenter: parent.verticalCenter
                property var c: panel.st.climate
                text: "AC " + c[0] + "  fan " + c[2] + "|" + c[15] + "  " + (c[9] / 2).toFixed(1) + "°|"
                      + (c[10] / 2).toFixed(1) + "°  off " + c[12]
                color: "#dddddd"; font.family: "DejaVu Sans Mono"; font.pixelSize: 10
            }
        }
        PanelRow {
            label: "Seats"
            Text {
                anchors.verticalCenter: parent.verticalCenter
                property var s: panel.st.seat
                text: "driver heat " + s[0] + " vent " + s[2] + "   passenger heat " + s[1] + " vent " + s[3]
                color: "#dddddd"; font.family: "DejaVu Sans Mono"; font.pixelSize: 10
            }
        }

        PanelHeader { text: "Park distance control" }
        PanelRow {
            label: "Front system"
            Segmented { objectName: "panel.pdcFront"; options: ["off", "on", "fault"]; cellWidth: 46
                        current: Math.min(panel.st.pdcFront, 2); onPicked: panel.cmd("pdc front " + option) }
            Text { x: 150; anchors.verticalCenter: parent.verticalCenter; text: "Rear"
                   color: "#aaaaaa"; font.family: Theme.font; font.pixelSize: 11 }
            Segmented { x: 184; objectName: "panel.pdcRear"; options: ["off", "on", "fault"]; cellWidth: 46
                        current: Math.min(panel.st.pdcRear, 2); onPicked: panel.cmd("pdc rear " + option) }
        }
        PanelRow {
            label: "Coding"
            Segmented { objectName: "panel.coding"; options: ["0", "1", "2", "3", "4", "5", "6", "7"]; cellWidth: 24
                        current: panel.st.pdcCoding; onPicked: panel.cmd("coding " + option) }
            Text { x: 210; width: parent.width - x; elide: Text.ElideRight; anchors.verticalCenter: parent.verticalCenter
                   text: panel.st.pdcCoding === 1 ? "front without LIN; read at attach" : "front with LIN; read at attach"
                   color: "#888"; font.family: Theme.font; font.pixelSize: 10 }
        }
        GridLayout {
            Layout.fillWidth: true
            columns: 2; columnSpacing: 10; rowSpacing: 2
            SensorSlider { sensor: "fl"; index: 0; st: panel.st; Layout.fillWidth: true }
            SensorSlider { sensor: "rl"; index: 4; st: panel.st; Layout.fillWidth: true }
            SensorSlider { sensor: "flm"; index: 1; st: panel.st; Layout.fillWidth: true }
            SensorSlider { sensor: "rlm"; index: 5; st: panel.st; Layout.fillWidth: true }
            SensorSlider { sensor: "frm"; index: 2; st: panel.st; Layout.fillWidth: true }
            SensorSlider { sensor: "rrm"; index: 6; st: panel.st; Layout.fillWidth: true }
            SensorSlider { sensor: "fr"; index: 3; st: panel.st; Layout.fillWidth: true }
            SensorSlider { sensor: "rr"; index: 7; st: panel.st; Layout.fillWidth: true }
        }
        PanelRow {
            label: "Levels sent"
            Text { anchors.verticalCenter: parent.verticalCenter; text: panel.st.sensorLevel.join(" ")
                   color: "#dddddd"; font.family: "DejaVu Sans Mono"; font.pixelSize: 11 }
        }

        PanelHeader { text: "Unit connections" }
        GridLayout {
            Layout.fillWidth: true
            columns: 2; columnSpacing: 8; rowSpacing: 2
            Repeater {
                model: [["PDC front", "front", 1], ["PDC rear", "rear", 2], ["High front", "hfront", 3],
                        ["High rear", "hrear", 4], ["BSW", "bsw", 0]]
                PanelRow {
                    Layout.preferredWidth: 212; labelWidth: 62; label: modelData[0]
                    Segmented { objectName: "panel.conn." + modelData[1]
                                options: ["disconnected", "connected", "fault"]; labels: ["off", "conn", "fault"]
                                cellWidth: 48; current: panel.st.connection[modelData[2]]
                                onPicked: panel.cmd("conn " + modelData[1] + " " + option) }
                }
            }
            PanelRow {
                Layout.preferredWidth: 212; labelWidth: 62; label: "BSW info"
                Segmented { objectName: "panel.bswSys"; options: ["0", "1"]; cellWidth: 48
                            current: panel.st.bswSysInfo; onPicked: panel.cmd("bsw-sys " + option) }
            }
        }

        PanelHeader { text: "Surround view unit and line tool" }
        PanelRow {
            label: "AVM view"
            Segmented { objectName: "panel.avmView"; options: ["0", "1", "2", "3", "4", "5"]
                        labels: Theme.viewNames; cellWidth: 54
                        current: panel.st.avmView; onPicked: panel.cmd("avm-view " + option) }
        }
        PanelRow {
            label: "Ask version"
            Segmented { objectName: "panel.linetool"; options: ["5", "6", "9"]; labels: ["kind 5", "kind 6", "kind 9"]
                        current: [5, 6, 9].indexOf(panel.st.lineToolKind); onPicked: panel.cmd("linetool " + option) }
        }

        PanelHeader { text: "What the vehicle received from the head unit" }
        Repeater {
            model: [
                ["Version report", panel.st.versionReport.length ? panel.st.versionReport.substring(0, 47) : "–"],
                ["A-box mute", panel.st.aboxStartMute < 0 ? "–" : panel.st.aboxStartMute === 1 ? "start mute on" : "start mute off"],
                ["HMI status", panel.st.hmiStatus < 0 ? "–" : String(panel.st.hmiStatus)],
                ["PDC request", panel.st.pdcStateRequest < 0 ? "–" : String(panel.st.pdcStateRequest)],
                ["Commands", panel.st.climateCommands + " climate, " + panel.st.seatCommands + " seat, "
                             + panel.st.touches + " touches"]
            ]
            PanelRow {
                implicitHeight: 18; labelWidth: 96; label: modelData[0]
                Text { anchors.verticalCenter: parent.verticalCenter; text: modelData[1]
                       color: "#dddddd"; font.family: "DejaVu Sans Mono"; font.pixelSize: 10 }
            }
        }
    }
    }
    // The line between the display's side and the panel.
    Rectangle { width: 1; height: parent.height; color: "#333" }
}
