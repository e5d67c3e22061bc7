import QtQuick 2.15
import QtQuick.Controls 2.15
import ".."

// A row of choices on the vehicle panel. Each choice is a button named
// <objectName>.<choice> so that scenarios can tap it.
Row {
    id: seg
    property var options: []
    property var labels: options
    property int current: -1
    property int cellWidth: 52
    signal picked(int index, string option)
    spacing: 2
    Repeater {
        model: seg.options
        Button {
            id: cell
            objectName: seg.objectName + "." + modelData
            width: seg.cellWidth; height: 24
            padding: 0
            focusPolicy: Qt.StrongFocus
            text: seg.labels[index]
            font.family: Theme.font; font.pixelSize: 11; font.bold: index === seg.current
            contentItem: Text {
                text: cell.text; font: cell.font
                horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                color: index === seg.current ? Theme.panelBg : "#dddddd"
            }
            background: Rectangle {
                radius: 4
                color: index === seg.current ? Theme.panelAccent : (cell.down ? "#444" : Theme.panelCard)
                border.color: cell.visualFocus ? "white" : "#3a3a3a"
            }
            onClicked: seg.picked(index, modelData)
        }
    }
}
