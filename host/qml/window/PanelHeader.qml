import QtQuick 2.15
import QtQuick.Layouts 1.15
import ".."

// A section title of the vehicle panel.
Item {
    property alias text: t.text
    Layout.fillWidth: true
    implicitHeight: 20
    Text {
        id: t
        anchors.bottom: parent.bottom
        color: Theme.panelAccent; font.family: Theme.font; font.pixelSize: 11; font.bold: true
        font.capitalization: Font.AllUppercase
    }
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: "#333" }
}
