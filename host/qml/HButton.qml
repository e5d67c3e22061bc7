import QtQuick 2.15
import QtQuick.Templates 2.15 as T
import "."

// A touch button of the HMI; `highlighted` lights it (the state the vehicle
// reports: not `checked`, which a click would toggle on its own), `pending`
// marks a request the vehicle has not answered yet. Tab reaches it, Space
// presses it. A template with the sizes and paddings the base style gave it:
// it draws itself, so no style of the controls is loaded for it.
T.Button {
    id: b
    property bool pending: false
    property color tint: Theme.accent
    property int fontSize: 15
    width: 120; height: 44
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: 4
    horizontalPadding: padding + 2
    focusPolicy: Qt.StrongFocus
    font.family: Theme.font
    font.pixelSize: fontSize
    font.bold: highlighted
    opacity: enabled ? 1 : 0.35
    contentItem: Text {
        text: b.text
        font: b.font
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.WordWrap
        color: b.highlighted ? b.tint : Theme.text
    }
    background: Rectangle {
        radius: 8
        color: b.down ? Theme.cardHi : b.highlighted ? Qt.darker(b.tint, 2.6) : Theme.card
        border.color: b.visualFocus ? Theme.text : b.highlighted ? b.tint : b.pending ? Theme.warn : Theme.line
        border.width: b.highlighted || b.pending || b.visualFocus ? 2 : 1
    }
}
