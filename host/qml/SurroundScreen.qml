import QtQuick 2.15
import "."

// Surround view: the AVM unit's picture. Every press, move and release on it goes
// to the unit as a touch; the unit answers with the view it shows.
Item {
    id: screen
    width: 800; height: 380
    readonly property var layout: vehicle.avmLayout
    property int view: 0
    property int failure: 0
    property int switchValue: 0
    property point lastTouch: Qt.point(-100, -100)

    function viewName(v) { return Theme.viewNames[v] || ("view " + v) }
    function readUnit() {
        failure = acCtrl.getAvmfailureData()
        switchValue = acCtrl.getAvmswitchData()
    }

    Component.onCompleted: view = acCtrl.getAvmViewData()
    onVisibleChanged: if (visible) { view = acCtrl.getAvmViewData(); readUnit() }

    Connections {
        target: acCtrl
        function onAvmViewsChanged(viewData) { screen.view = viewData; screen.readUnit() }
    }

    // The items, made when the screen first shows (ScreenContent.qml).
    function make() { return content.make() }
    ScreenContent {
        id: content
        sourceComponent: Item {
            // Left pane: the car from above; tap around it to pick a camera.
            Rectangle {
                width: screen.layout.split; height: parent.height
                color: "#0e141a"
                Repeater {
                    // front, rear, left, right regions of the unit's touch layout
                    model: [[1, 0, 0, screen.layout.split, screen.layout.carTop],
                            [2, 0, screen.layout.carBottom, screen.layout.split, screen.height - screen.layout.carBottom],
                            [3, 0, screen.layout.carTop, screen.layout.carLeft, screen.layout.carBottom - screen.layout.carTop],
                            [4, screen.layout.carRight, screen.layout.carTop, screen.layout.split - screen.layout.carRight,
                             screen.layout.carBottom - screen.layout.carTop]]
                    Rectangle {
                        x: modelData[1]; y: modelData[2]; width: modelData[3]; height: modelData[4]
                        color: screen.view === modelData[0] ? "#1d4a63" : "transparent"
                        border.color: "#1f2a35"
                        Text { anchors.centerIn: parent; text: screen.viewName(modelData[0]).toUpperCase()
                               color: screen.view === modelData[0] ? Theme.accent : Theme.faint
                               font.family: Theme.font; font.pixelSize: 12; font.bold: true }
                    }
                }
                Rectangle {
                    x: screen.layout.carLeft; y: screen.layout.carTop
                    width: screen.layout.carRight - screen.layout.carLeft
                    height: screen.layout.carBottom - screen.layout.carTop
                    radius: 22; color: screen.view === 0 ? "#3b6a86" : "#2f4053"; border.color: "#5b718a"; border.width: 2
                    Rectangle { x: 12; y: 34; width: parent.width - 24; height: 26; radius: 4; color: "#16202b" }
                    Rectangle { x: 14; y: parent.height - 44; width: parent.width - 28; height: 18; radius: 4; color: "#16202b" }
                    Text { anchors.centerIn: parent; text: "TOP"; color: screen.view === 0 ? Theme.accent : Theme.dim
                           font.family: Theme.font; font.pixelSize: 11; font.bold: true }
                }
            }

            // Right pane: the picture of the chosen view (simulated).
            Rectangle {
                x: screen.layout.split; width: parent.width - x; height: parent.height
                gradient: Gradient {
                    GradientStop { position: 0.0; color: ["#24303a", "#2b3a48", "#3a3430", "#263a2e", "#2e2a3c", "#1f2f44"][screen.view % 6] }
                    GradientStop { position: 1.0; color: "#0b0f12" }
                }
                Canvas {
                    anchors.fill: parent
                    renderStrategy: Canvas.Immediate
                    property int v: screen.view
                    onVChanged: requestPaint()
                    onPaint: {
                        var ctx = getContext("2d")
                        ctx.reset()
                        var w = width, h = height
                        ctx.strokeStyle = "#3c4a58"; ctx.lineWidth = 2
                        for (var i = -4; i <= 4; ++i) {
                            ctx.beginPath()
                            ctx.moveTo(w / 2 + i * 30, h * 0.45)
                            ctx.lineTo(w / 2 + i * 160, h)
                            ctx.stroke()
                        }
                        ctx.beginPath(); ctx.moveTo(0, h * 0.45); ctx.lineTo(w, h * 0.45); ctx.stroke()
                    }
                }
                Text {
                    x: 16; y: 12; text: screen.viewName(screen.view).toUpperCase() + " VIEW"
                    color: "white"; style: Text.Outline; styleColor: "black"
                    font.family: Theme.font; font.pixelSize: 18; font.bold: true
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter; y: parent.height - 30
                    text: "◀  swipe for the next view  ▶"
                    color: Theme.dim; font.family: Theme.font; font.pixelSize: 12
                }
                // The unit answers the failure and the switch read with the same byte
                // as its view, so these are raw read-backs, not fault codes.
                Column {
                    x: parent.width - width - 12; y: 12
                    Text {
                        anchors.right: parent.right
                        text: "unit info reads: failure value " + screen.failure + ", switch value " + screen.switchValue
                        color: Theme.dim; font.family: Theme.font; font.pixelSize: 11
                    }
                    Text {
                        anchors.right: parent.right
                        text: "(raw read-back of the unit's view byte; no fault is reported)"
                        color: Theme.dim; font.family: Theme.font; font.pixelSize: 10
                    }
                }
            }

            Rectangle {
                x: screen.lastTouch.x - 14; y: screen.lastTouch.y - 14; width: 28; height: 28; radius: 14
                color: "transparent"; border.color: Theme.accent; border.width: 2
                visible: touch.pressed
            }

            MouseArea {
                id: touch
                objectName: "surround.touch"
                anchors.fill: parent
                function send(mouse, kind) {
                    screen.lastTouch = Qt.point(mouse.x, mouse.y)
                    acCtrl.setAVMPositionData(Math.round(mouse.x), Math.round(mouse.y), kind)
                }
                onPressed: send(mouse, screen.layout.press)
                onPositionChanged: send(mouse, screen.layout.move)
                onReleased: send(mouse, screen.layout.release)
            }
        }
    }
}
