import QtQuick 2.15
import "."

Item {
    property alias text: t.text
    width: parent ? parent.width : 200
    height: 20
    Text {
        id: t
        anchors.bottom: parent.bottom
        color: Theme.panelAccent; font.family: Theme.font; font.pixelSize: 11; font.bold: true
        font.capitalization: Font.AllUppercase
    }
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: "#333" }
}
