import QtQuick 2.15
import QtQuick.Templates 2.15 as T
import "."

// One side of the climate screen: temperature, AUTO, blower, air mode and seat.
Item {
    id: col
    property bool driver: true
    property string prefix: driver ? "climate.driver" : "climate.passenger"
    property int temp: 0
    property int autoStatus: 0
    property int blower: 0
    property int airMode: 0
    property int pendingAirMode: -1
    property var airModes: Theme.airModes
    property int heat: 0
    property int vent: 0
    property bool climateOff: false
    signal tempTapped()
    signal seatTapped()
    signal autoTapped()
    signal blowerStep(int step)
    signal airModeTapped()
    width: 200; height: 380

    Text {
        x: 10; y: 8
        text: col.driver ? "DRIVER" : "PASSENGER"
        color: Theme.dim; font.family: Theme.font; font.pixelSize: 12; font.bold: true
    }
    // The tiles open their pop-up pages; buttons, so that Tab and Space reach them.
    T.Button {
        id: tempTile
        objectName: col.prefix + "Temp"
        x: 10; y: 30; width: 180; height: 90
        implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                                implicitContentWidth + leftPadding + rightPadding)
        implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                                 implicitContentHeight + topPadding + bottomPadding)
        padding: 0; horizontalPadding: 0; verticalPadding: 0 // the tile lays its text out itself
        focusPolicy: Qt.StrongFocus
        background: Rectangle {
            radius: 10
            color: tempTile.down ? Theme.cardHi : Theme.card
            border.color: tempTile.visualFocus ? Theme.text : Theme.line
            border.width: tempTile.visualFocus ? 2 : 1
        }
        contentItem: Text {
            horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter
            text: Theme.tempText(col.temp)
            color: col.climateOff ? Theme.dim : (col.temp > 44 ? Theme.warm : Theme.cool)
            font.family: Theme.font; font.pixelSize: 40; font.bold: true
        }
        onClicked: col.tempTapped()
    }
    HButton {
        objectName: col.prefix + "Auto"
        enabled: !col.climateOff // the unit does not run: nothing to set
        x: 10; y: 130; width: 180; height: 42
        text: "AUTO"; highlighted: col.autoStatus === 1 && !col.climateOff
        onClicked: col.autoTapped()
    }
    HButton {
        objectName: col.prefix + "BlowerDown"
        enabled: !col.climateOff // the unit does not run: nothing to set
        x: 10; y: 182; width: 44; height: 44; text: "−"; fontSize: 22
        onClicked: col.blowerStep(-1)
    }
    Row {
        x: 62; y: 184; spacing: 3
        Repeater {
            model: 7
            Rectangle {
                width: 8; height: 6 + index * 3; y: 24 - height
                radius: 2
                color: index < col.blower && !col.climateOff ? Theme.accent : Theme.faint
            }
        }
    }
    Text {
        x: 60; y: 211; width: 80; horizontalAlignment: Text.AlignHCenter
        text: col.climateOff ? "fan off" : "fan " + col.blower
        color: Theme.dim; font.family: Theme.font; font.pixelSize: 11
    }
    HButton {
        objectName: col.prefix + "BlowerUp"
        enabled: !col.climateOff // the unit does not run: nothing to set
        x: 146; y: 182; width: 44; height: 44; text: "+"; fontSize: 22
        onClicked: col.blowerStep(1)
    }
    HButton {
        objectName: col.prefix + "AirMode"
        enabled: !col.climateOff // the unit does not run: nothing to set
        x: 10; y: 236; width: 180; height: 44
        fontSize: 13
        pending: col.pendingAirMode >= 0
        text: Theme.airModeText(col.pendingAirMode >= 0 ? col.pendingAirMode : col.airMode, col.airModes)
              + (col.pendingAirMode >= 0 ? " …" : "")
        onClicked: col.airModeTapped()
    }
    T.Button {
        id: seatTile
        objectName: col.prefix + "Seat"
        x: 10; y: 292; width: 180; height: 76
        implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                                implicitContentWidth + leftPadding + rightPadding)
        implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                                 implicitContentHeight + topPadding + bottomPadding)
        padding: 0; horizontalPadding: 0; verticalPadding: 0 // the tile lays its text out itself
        focusPolicy: Qt.StrongFocus
        background: Rectangle {
            radius: 10
            color: seatTile.down ? Theme.cardHi : Theme.card
            border.color: seatTile.visualFocus ? Theme.text : Theme.line
            border.width: seatTile.visualFocus ? 2 : 1
        }
        contentItem: Item {
            Text {
                x: 12; y: 10; text: "SEAT"
                color: Theme.dim; font.family: Theme.font; font.pixelSize: 11; font.bold: true
            }
            Row {
                x: 12; y: 32; spacing: 18
                Text { text: "Heat " + col.heat; color: col.heat > 0 ? Theme.warm : Theme.text
                       font.family: Theme.font; font.pixelSize: 17 }
                Text { text: "Vent " + col.vent; color: col.vent > 0 ? Theme.cool : Theme.text
                       font.family: Theme.font; font.pixelSize: 17 }
            }
        }
        onClicked: col.seatTapped()
    }
}
