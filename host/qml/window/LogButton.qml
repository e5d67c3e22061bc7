import QtQuick 2.15
import QtQuick.Controls 2.15
import ".."

// A small button of the signal log's bar.
Button {
    id: b
    implicitWidth: 62; implicitHeight: 24
    padding: 2
    focusPolicy: Qt.StrongFocus
    font.family: Theme.font; font.pixelSize: 11
    contentItem: Text { text: b.text; font: b.font; color: b.highlighted ? Theme.bg : Theme.text
                        horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter }
    background: Rectangle { radius: 4
                            color: b.highlighted ? Theme.warn : b.down ? Theme.cardHi : Theme.card
                            border.color: b.visualFocus ? Theme.text : Theme.line }
}
