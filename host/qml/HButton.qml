import QtQuick 2.15
import "."

// A touch button of the HMI; `checked` lights it.
Rectangle {
    id: b
    property alias text: label.text
    property bool checked: false
    property bool pending: false
    property color tint: Theme.accent
    property int fontSize: 15
    signal clicked()
    width: 120; height: 44
    radius: 8
    color: area.pressed ? Theme.cardHi : checked ? Qt.darker(tint, 2.6) : Theme.card
    border.color: checked ? tint : pending ? Theme.warn : Theme.line
    border.width: checked || pending ? 2 : 1
    opacity: enabled ? 1 : 0.4
    Text {
        id: label
        anchors.centerIn: parent
        width: parent.width - 8
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        color: b.checked ? b.tint : Theme.text
        font.family: Theme.font
        font.pixelSize: b.fontSize
        font.bold: b.checked
    }
    MouseArea { id: area; anchors.fill: parent; onClicked: b.clicked() }
}
