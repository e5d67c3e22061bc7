import QtQuick 2.15
import "."

// A row of choices on the vehicle panel. Each choice is an item named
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
        Rectangle {
            objectName: seg.objectName + "." + modelData
            width: seg.cellWidth; height: 24; radius: 4
            color: index === seg.current ? Theme.panelAccent : (cell.pressed ? "#444" : Theme.panelCard)
            border.color: "#3a3a3a"
            Text {
                anchors.centerIn: parent
                text: seg.labels[index]
                color: index === seg.current ? "#161616" : "#dddddd"
                font.family: Theme.font; font.pixelSize: 11; font.bold: index === seg.current
            }
            MouseArea { id: cell; anchors.fill: parent; onClicked: seg.picked(index, modelData) }
        }
    }
}
