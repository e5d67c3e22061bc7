import QtQuick 2.15
import "."

// Reverse camera: the picture with guide lines while the camera sends a signal,
// an overlay when reverse is engaged without one. Follows iCVBSStatus.
Item {
    id: screen
    width: 800; height: 380
    // Each read asks the video service for the reverse state.
    readonly property int cvbs: acCtrl.iCVBSStatus

    // The items, made when the screen first shows (ScreenContent.qml).
    function make() { return content.make() }
    ScreenContent {
        id: content
        sourceComponent: Item {
            Rectangle { anchors.fill: parent; color: "#050708" }

            // The camera picture (simulated).
            Canvas {
                id: picture
                objectName: "camera.picture"
                anchors.fill: parent
                visible: screen.cvbs === 1
                renderStrategy: Canvas.Immediate
                onPaint: {
                    var ctx = getContext("2d")
                    var w = width, h = height
                    var sky = ctx.createLinearGradient(0, 0, 0, h * 0.42)
                    sky.addColorStop(0, "#2b3440"); sky.addColorStop(1, "#59636e")
                    ctx.fillStyle = sky; ctx.fillRect(0, 0, w, h * 0.42)
                    // a wall behind the bay
                    ctx.fillStyle = "#6d6358"; ctx.fillRect(0, h * 0.22, w, h * 0.20)
                    ctx.fillStyle = "#5c5349"
                    for (var i = 0; i < 12; ++i) ctx.fillRect(i * w / 12, h * 0.22, 2, h * 0.20)
                    var ground = ctx.createLinearGradient(0, h * 0.42, 0, h)
                    ground.addColorStop(0, "#3c3f42"); ground.addColorStop(1, "#1d1f21")
                    ctx.fillStyle = ground; ctx.fillRect(0, h * 0.42, w, h * 0.58)
                    // bay markings
                    ctx.strokeStyle = "#d8d8d0"; ctx.lineWidth = 4
                    ctx.beginPath()
                    ctx.moveTo(w * 0.16, h); ctx.lineTo(w * 0.33, h * 0.44)
                    ctx.moveTo(w * 0.84, h); ctx.lineTo(w * 0.67, h * 0.44)
                    ctx.stroke()
                    // guide lines: red near, yellow, green far
                    var bands = [[0.98, 0.80, "#ff4d4d"], [0.80, 0.64, "#ffcc33"], [0.64, 0.50, "#46d17a"]]
                    ctx.lineWidth = 5
                    for (var b = 0; b < bands.length; ++b) {
                        var y0 = h * bands[b][0], y1 = h * bands[b][1]
                        var x0l = w * (0.30 + (1 - bands[b][0]) * 0.30), x1l = w * (0.30 + (1 - bands[b][1]) * 0.30)
                        var x0r = w - x0l, x1r = w - x1l
                        ctx.strokeStyle = bands[b][2]
                        ctx.beginPath()
                        ctx.moveTo(x0l, y0); ctx.lineTo(x1l, y1)
                        ctx.moveTo(x0r, y0); ctx.lineTo(x1r, y1)
                        ctx.moveTo(x1l, y1); ctx.lineTo(x1l + 30, y1)
                        ctx.moveTo(x1r, y1); ctx.lineTo(x1r - 30, y1)
                        ctx.stroke()
                    }
                    // the bumper at the bottom edge
                    ctx.fillStyle = "#111417"
                    ctx.beginPath()
                    ctx.moveTo(0, h); ctx.quadraticCurveTo(w / 2, h * 0.90, w, h); ctx.closePath(); ctx.fill()
                }
            }
            Text {
                visible: screen.cvbs === 1
                x: 16; y: 12; text: "REAR CAMERA"
                color: "white"; style: Text.Outline; styleColor: "black"
                font.family: Theme.font; font.pixelSize: 14; font.bold: true
            }
            Text {
                visible: screen.cvbs === 1
                anchors.horizontalCenter: parent.horizontalCenter; y: 12
                text: "Check surroundings for safety"
                color: "white"; style: Text.Outline; styleColor: "black"
                font.family: Theme.font; font.pixelSize: 12
            }

            // Reverse without a camera signal.
            Rectangle {
                objectName: "camera.noSignal"
                anchors.fill: parent
                visible: screen.cvbs === 2
                color: "#101316"
                Column {
                    anchors.centerIn: parent; spacing: 10
                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 72; height: 72; radius: 36; color: "transparent"; border.color: Theme.warn; border.width: 4
                        Text { anchors.centerIn: parent; text: "!"; color: Theme.warn
                               font.family: Theme.font; font.pixelSize: 44; font.bold: true }
                    }
                    Text { anchors.horizontalCenter: parent.horizontalCenter; text: "NO CAMERA SIGNAL"
                           color: Theme.warn; font.family: Theme.font; font.pixelSize: 24; font.bold: true }
                    Text { anchors.horizontalCenter: parent.horizontalCenter
                           text: "Reverse is engaged. Look around the car and use the parking aid."
                           color: Theme.text; font.family: Theme.font; font.pixelSize: 14 }
                }
            }

            // Not in reverse.
            Column {
                visible: screen.cvbs === 0
                anchors.centerIn: parent; spacing: 8
                Text { anchors.horizontalCenter: parent.horizontalCenter; text: "REVERSE CAMERA"
                       color: Theme.dim; font.family: Theme.font; font.pixelSize: 22; font.bold: true }
                Text { anchors.horizontalCenter: parent.horizontalCenter
                       text: "The picture appears when reverse gear is engaged."
                       color: Theme.dim; font.family: Theme.font; font.pixelSize: 14 }
            }

            // The parking aid beside the picture.
            Rectangle {
                visible: screen.cvbs !== 0
                x: parent.width - 176; y: 16; width: 160; height: 200; radius: 10
                color: "#cc0b1016"; border.color: Theme.line
                PdcView {
                    anchors.fill: parent; anchors.margins: 4; compact: true
                    zoneA: screen.pdc.zoneA; zoneB: screen.pdc.zoneB
                    zoneC: screen.pdc.zoneC; zoneD: screen.pdc.zoneD
                    frontState: screen.pdc.frontState; rearState: screen.pdc.rearState
                }
            }
            Rectangle {
                x: 16; y: parent.height - 44; width: 44; height: 30; radius: 6
                color: screen.cvbs !== 0 ? Theme.warn : Theme.card
                Text { anchors.centerIn: parent; text: "R"; color: screen.cvbs !== 0 ? "#161616" : Theme.dim
                       font.family: Theme.font; font.pixelSize: 18; font.bold: true }
            }
        }
    }

    // The parking store (ParkingStore.qml), whose once-per-frame copy of the PDC
    // state this shows.
    property var pdc: ({ zoneA: 0, zoneB: 0, zoneC: 0, zoneD: 0, frontState: 0, rearState: 0 })
}
