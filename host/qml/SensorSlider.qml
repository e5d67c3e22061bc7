import QtQuick 2.15
import "."

// Obstacle distance of one PDC sensor: drag to move the obstacle, the far end
// clears it. FAULT makes the sensor report a fault.
Item {
    id: s
    property string sensor: "fl"
    property int index: 0
    readonly property int maxCm: 160
    readonly property var st: vehicle.state
    readonly property int distance: st.sensorDistance[index]
    readonly property bool faulty: st.sensorFault[index]
    property int sent: -2
    width: 226; height: 26

    function send(cm) {
        if (cm === s.sent) return
        s.sent = cm
        vehicle.command("sensor " + s.sensor + " " + (cm >= s.maxCm ? "clear" : cm))
    }
    function fromX(x) { return Math.round(Math.max(0, Math.min(1, x / track.width)) * s.maxCm / 5) * 5 }

    Text { width: 30; anchors.verticalCenter: parent.verticalCenter; text: s.sensor.toUpperCase()
           color: "#aaaaaa"; font.family: Theme.font; font.pixelSize: 11 }
    Rectangle {
        id: track
        objectName: "panel.sensor." + s.sensor
        x: 32; anchors.verticalCenter: parent.verticalCenter; width: 104; height: 6; radius: 3
        color: "#333"
        Rectangle {
            width: 12; height: 16; radius: 3; y: -5
            x: (s.distance < 0 ? 1 : Math.min(1, s.distance / s.maxCm)) * (track.width - width)
            color: s.distance < 0 ? "#666" : Theme.panelAccent
        }
        MouseArea {
            anchors.fill: parent; anchors.margins: -8
            onPressed: s.send(s.fromX(mouse.x - 8))
            onPositionChanged: s.send(s.fromX(mouse.x - 8))
        }
    }
    Text { x: 142; width: 40; anchors.verticalCenter: parent.verticalCenter
           text: s.distance < 0 ? "clear" : s.distance + " cm"
           color: "#dddddd"; font.family: Theme.font; font.pixelSize: 11 }
    Rectangle {
        objectName: "panel.sensor." + s.sensor + ".fault"
        x: 184; width: 40; height: 22; radius: 4; anchors.verticalCenter: parent.verticalCenter
        color: s.faulty ? Theme.bad : Theme.panelCard; border.color: "#3a3a3a"
        Text { anchors.centerIn: parent; text: "fault"; color: s.faulty ? "white" : "#999"
               font.family: Theme.font; font.pixelSize: 10 }
        MouseArea { anchors.fill: parent
                    onClicked: vehicle.command("sensor " + s.sensor + (s.faulty ? " ok" : " fault")) }
    }
}
