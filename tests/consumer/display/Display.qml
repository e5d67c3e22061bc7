import QtQuick 2.15

// The integrator's own display: a screen "drive" of its own beside a plain
// "home" one. The drive screen shows the gear from the controller's camera
// state, a lamp that lights in reverse, and a hint that closes after 63 s.
Rectangle {
    id: display
    width: 800; height: 480
    color: "#101418"
    property string screen: "home"
    property bool still: false
    readonly property var screens: [["home", "HOME"], ["drive", "DRIVE"]]

    Rectangle {
        objectName: "home"; anchors.fill: parent; color: "#203040"
        visible: display.screen === "home"
    }
    Rectangle {
        id: drive
        objectName: "drive"; anchors.fill: parent; color: "#182018"
        visible: display.screen === "drive"
        readonly property bool reverse: acCtrl.iCVBSStatus !== 0
        Text {
            objectName: "drive.gear"; x: 40; y: 40
            text: drive.reverse ? "R" : "D"
            color: "white"; font.pixelSize: 64
        }
        Rectangle {
            objectName: "drive.lamp"; x: 40; y: 160; width: 120; height: 60
            color: drive.reverse ? "#c03030" : "#303030"
        }
        Rectangle {
            id: hint
            objectName: "drive.hint"; x: 200; y: 160; width: 300; height: 60
            color: "#806020"
            Timer { interval: 63000; running: drive.visible; onTriggered: hint.visible = false }
        }
    }
}
