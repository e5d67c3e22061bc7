import QtQuick 2.15
import "."

// The climate header: 400 x 350, its touch zones fan out from the centre. The
// controller says which zone a touch falls in; each zone opens its pop-up page.
Item {
    id: header
    width: 400; height: 350
    property var climate: ({})
    property int pressedZone: -2
    property int lastZone: -2
    signal zoneTapped(int zone)

    readonly property var zoneNames: ["adjustment", "driver temperature", "driver seat",
                                      "passenger temperature", "passenger seat"]
    readonly property var triangles: [
        [[0, 0], [400, 0], [200, 175]],
        [[0, 0], [0, 175], [200, 175]],
        [[0, 175], [200, 175], [0, 350]],
        [[400, 0], [400, 175], [200, 175]],
        [[200, 175], [400, 175], [400, 350]]
    ]
    onPressedZoneChanged: canvas.requestPaint()

    Rectangle { anchors.fill: parent; radius: 14; color: Theme.surface; border.color: Theme.line }
    Canvas {
        id: canvas
        anchors.fill: parent
        renderStrategy: Canvas.Immediate
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            if (header.pressedZone >= 0) {
                var t = header.triangles[header.pressedZone]
                ctx.beginPath()
                ctx.moveTo(t[0][0], t[0][1]); ctx.lineTo(t[1][0], t[1][1]); ctx.lineTo(t[2][0], t[2][1])
                ctx.closePath()
                ctx.fillStyle = "#20435a"
                ctx.fill()
            }
            ctx.strokeStyle = "#2c3a4a"
            ctx.lineWidth = 1
            ctx.beginPath()
            ctx.moveTo(0, 0); ctx.lineTo(200, 175); ctx.lineTo(400, 0)
            ctx.moveTo(0, 350); ctx.lineTo(200, 175); ctx.lineTo(400, 350)
            ctx.moveTo(0, 175); ctx.lineTo(400, 175)
            ctx.stroke()
        }
    }

    // Zone 0: the climate at a glance.
    Column {
        x: 200 - width / 2; y: 18; spacing: 6
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: header.climate.off ? "CLIMATE OFF" : "CLIMATE"
            color: header.climate.off ? Theme.warn : Theme.text
            font.family: Theme.font; font.pixelSize: 14; font.bold: true
        }
        Row {
            spacing: 8
            Repeater {
                model: [["A/C", header.climate.ac], ["AUTO", header.climate.auto],
                        ["SYNC", header.climate.sync], ["DUAL", header.climate.dual],
                        ["MAX", header.climate.max]]
                Text {
                    text: modelData[0]
                    // With the climate off nothing runs, whatever the items say.
                    color: modelData[1] === 1 && !header.climate.off ? Theme.accent : Theme.faint
                    font.family: Theme.font; font.pixelSize: 12; font.bold: true
                }
            }
        }
    }
    Repeater {
        model: [[67, 112, Theme.tempText(header.climate.driverTemp)],
                [333, 112, Theme.tempText(header.climate.passengerTemp)],
                [67, 226, "H" + header.climate.driverHeat + " V" + header.climate.driverVent],
                [333, 226, "H" + header.climate.passengerHeat + " V" + header.climate.passengerVent]]
        Text {
            x: modelData[0] - width / 2; y: modelData[1] - height / 2
            text: modelData[2]
            color: Theme.text; font.family: Theme.font; font.pixelSize: index < 2 ? 24 : 16
        }
    }
    Repeater {
        model: [[67, 140, "temperature"], [333, 140, "temperature"], [67, 248, "seat"], [333, 248, "seat"]]
        Text {
            x: modelData[0] - width / 2; y: modelData[1] - height / 2
            text: modelData[2]; color: Theme.dim; font.family: Theme.font; font.pixelSize: 11
        }
    }
    // The bottom triangle has no zone: it shows the air flow.
    Column {
        x: 200 - width / 2; y: 250; spacing: 4
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: header.climate.off ? "fan off" : "fan " + header.climate.blower + " | " + header.climate.blowerPassenger
            color: Theme.text; font.family: Theme.font; font.pixelSize: 14
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            Repeater {
                model: [["RECIRC", header.climate.recirc], ["FRONT", header.climate.frontDefrost],
                        ["REAR", header.climate.rearDefrost], ["ION", header.climate.ionizer]]
                Text {
                    text: modelData[0]
                    color: modelData[1] === 1 && !header.climate.off ? Theme.accent : Theme.faint
                    font.family: Theme.font; font.pixelSize: 10; font.bold: true
                }
            }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: header.lastZone === -2 ? "tap a zone" : header.lastZone === -1
                  ? "no zone" : "zone " + header.lastZone + ": " + header.zoneNames[header.lastZone]
            color: Theme.dim; font.family: Theme.font; font.pixelSize: 10
        }
    }

    MouseArea {
        anchors.fill: parent
        onPressed: header.pressedZone = acCtrl.headerTouchCheck(mouse.x, mouse.y)
        onReleased: header.pressedZone = -2
        onCanceled: header.pressedZone = -2
        onClicked: {
            var zone = acCtrl.headerTouchCheck(mouse.x, mouse.y)
            header.lastZone = zone
            header.zoneTapped(zone)
        }
    }
}
