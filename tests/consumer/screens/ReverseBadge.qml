import QtQuick 2.15

// A screen of the integrator's own: a badge that shows R while reverse is
// engaged and D otherwise, from the controller's camera state.
Rectangle {
    objectName: "badge"
    width: 200; height: 80
    readonly property bool reverse: acCtrl.iCVBSStatus !== 0
    color: reverse ? "#c03030" : "#203040"

    Text {
        objectName: "badge.text"
        anchors.centerIn: parent
        text: parent.reverse ? "R" : "D"
        color: "white"
        font.pixelSize: 40
    }
}
