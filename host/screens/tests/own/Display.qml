import QtQuick 2.15

// A team's own display: the built-in climate screen's name and a screen of
// its own, "drive", with a page that closes itself after 63 s.
Rectangle {
    id: display
    width: 800; height: 480
    color: "#101418"
    property string screen: "climate"
    property bool still: false
    readonly property var screens: [["climate", "CLIMATE"], ["drive", "DRIVE"]]

    Component.onCompleted: acCtrl.setHmiStatusCtrl() // the HMI is up

    Rectangle {
        objectName: "climate"; anchors.fill: parent; color: "#203040"
        visible: display.screen === "climate"
    }
    Rectangle {
        id: drive
        objectName: "drive"; anchors.fill: parent; color: "#304020"
        visible: display.screen === "drive"
        property int seconds: 0
        Text {
            objectName: "drive.blower"; x: 40; y: 40
            text: "FAN " + acCtrl.iBlowerStatus
            color: "white"; font.pixelSize: 48
        }
        Rectangle {
            id: page
            objectName: "drive.page"; x: 40; y: 200; width: 300; height: 120
            color: "#c08020"
            Timer { interval: 63000; running: drive.visible; onTriggered: page.visible = false }
        }
        MouseArea {
            objectName: "drive.faster"; x: 500; y: 200; width: 200; height: 120
            onClicked: acCtrl.iBlowerStatus = Math.min(7, acCtrl.iBlowerStatus + 1)
        }
    }
}
