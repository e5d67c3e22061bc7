import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import ".."

// Obstacle distance of one PDC sensor, to the centimetre: drag, the arrow keys
// or the wheel move the obstacle; the far end (160) clears it. FAULT makes the
// sensor report a fault.
RowLayout {
    id: s
    property string sensor: "fl"
    property int index: 0
    readonly property int maxCm: 160
    property var st: vehicle.state // the panel hands its own copy to all eight
    readonly property int distance: st.sensorDistance[index]
    readonly property bool faulty: st.sensorFault[index]
    property int sent: -2
    spacing: 4
    height: 26

    function send(cm) {
        if (cm === s.sent) return
        s.sent = cm
        vehicle.command("sensor " + s.sensor + " " + (cm >= s.maxCm ? "clear" : cm))
    }

    Text { Layout.preferredWidth: 28; text: s.sensor.toUpperCase()
           color: "#aaaaaa"; font.family: Theme.font; font.pixelSize: 11 }
    Slider {
        id: slider
        objectName: "panel.sensor." + s.sensor
        Layout.fillWidth: true
        Layout.preferredHeight: 24
        from: 0; to: s.maxCm; stepSize: 1
        snapMode: Slider.SnapAlways
        wheelEnabled: true
        focusPolicy: Qt.StrongFocus
        padding: 6
        value: s.distance < 0 ? s.maxCm : s.distance
        onMoved: s.send(Math.round(value))
        // Up and Down step as Right and Left do; Page Up and Down by 10 cm.
        // The value follows the vehicle, so a step only asks the vehicle.
        function stepBy(cm) { s.send(Math.max(from, Math.min(to, Math.round(value) + cm))) }
        Keys.onUpPressed: stepBy(1)
        Keys.onDownPressed: stepBy(-1)
        Keys.onPressed: {
            if (event.key === Qt.Key_PageUp) { stepBy(10); event.accepted = true }
            else if (event.key === Qt.Key_PageDown) { stepBy(-10); event.accepted = true }
        }
        background: Rectangle {
            x: slider.leftPadding; y: slider.topPadding + slider.availableHeight / 2 - height / 2
            width: slider.availableWidth; height: 6; radius: 3
            color: "#333"
            border.color: slider.visualFocus ? "white" : "transparent"
        }
        handle: Rectangle {
            x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            width: 10; height: 16; radius: 3
            color: s.distance < 0 ? "#666" : slider.pressed ? "white" : Theme.panelAccent
        }
    }
    Text { Layout.preferredWidth: 40
           text: s.distance < 0 ? "clear" : s.distance + " cm"
           color: "#dddddd"; font.family: Theme.font; font.pixelSize: 11 }
    Button {
        id: fault
        objectName: "panel.sensor." + s.sensor + ".fault"
        Layout.preferredWidth: 38; Layout.preferredHeight: 22
        padding: 0
        focusPolicy: Qt.StrongFocus
        text: "fault"
        font.family: Theme.font; font.pixelSize: 10
        contentItem: Text { text: fault.text; font: fault.font; color: s.faulty ? "white" : "#999"
                            horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter }
        background: Rectangle { radius: 4; color: s.faulty ? Theme.bad : fault.down ? "#444" : Theme.panelCard
                                border.color: fault.visualFocus ? "white" : "#3a3a3a" }
        onClicked: vehicle.command("sensor " + s.sensor + (s.faulty ? " ok" : " fault"))
    }
}
