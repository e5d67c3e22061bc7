import QtQuick 2.15
import QtQuick.Layouts 1.15
import ".."

// A labelled row of the vehicle panel.
Item {
    property alias label: caption.text
    property int labelWidth: 78
    default property alias content: holder.data
    Layout.fillWidth: true
    implicitWidth: 200
    implicitHeight: 26
    Text {
        id: caption
        width: parent.labelWidth
        anchors.verticalCenter: parent.verticalCenter
        color: "#aaaaaa"; font.family: Theme.font; font.pixelSize: 11
        elide: Text.ElideRight
    }
    Item { id: holder; x: parent.labelWidth; width: parent.width - x; height: parent.height }
}
