import QtQuick 2.15
import QtQuick.Templates 2.15 as T
import "."

// The head unit's display: status bar, the five screens and the navigation.
Rectangle {
    id: display
    width: 800; height: 480
    color: Theme.bg
    property string screen: "climate"
    property string beforeCamera: "climate"
    property bool pdcWasOn: false
    // A still frame for a screenshot: countdowns stand still.
    property bool still: false
    readonly property var screens: [["climate", "CLIMATE"], ["parking", "PARKING"], ["camera", "CAMERA"],
                                    ["surround", "SURROUND"], ["system", "SYSTEM"]]
    readonly property var titles: ({ climate: "Climate", parking: "Park distance control",
                                     camera: "Reverse camera", surround: "Surround view", system: "System" })

    Component.onCompleted: acCtrl.setHmiStatusCtrl() // the HMI is up

    Connections {
        target: acCtrl
        // Reverse brings up the camera and mutes the start chime on the A-box.
        function onCvbsStatusOn() {
            if (display.screen !== "camera") {
                display.beforeCamera = display.screen
                display.screen = "camera"
            }
            acCtrl.notifyAboxReverseStatues(1)
        }
        function onCvbsStatusOff() {
            acCtrl.notifyAboxReverseStatues(0)
            if (display.screen === "camera")
                display.screen = display.beforeCamera
        }
        // A side of the parking aid switching on brings up its screen.
        function onPdcchange(m_pdcRearSystemStatus, m_pdcFrontSystemStatus) {
            var on = m_pdcRearSystemStatus === 1 || m_pdcFrontSystemStatus === 1
            if (on && !display.pdcWasOn && display.screen !== "camera")
                display.screen = "parking"
            display.pdcWasOn = on
        }
    }

    // Status bar.
    Rectangle {
        width: parent.width; height: 40; color: Theme.surface
        Text { x: 14; anchors.verticalCenter: parent.verticalCenter; text: display.titles[display.screen]
               color: Theme.text; font.family: Theme.font; font.pixelSize: 16; font.bold: true }
        Row {
            anchors.right: parent.right; anchors.rightMargin: 14; anchors.verticalCenter: parent.verticalCenter
            spacing: 14
            Text { text: acCtrl.iCcuOffStatus === 1 ? "CLIMATE OFF"
                         : Theme.tempText(climate.driverTemp) + "  " + (acCtrl.iACStatus === 1 ? "A/C" : "")
                   color: Theme.dim; font.family: Theme.font; font.pixelSize: 13 }
            Text { text: "PDC"; visible: parking.frontOn === 1 || parking.rearOn === 1
                   color: parking.frontState >= 2 || parking.rearState >= 2 ? Theme.bad : Theme.good
                   font.family: Theme.font; font.pixelSize: 13; font.bold: true }
            Text { text: "R"; visible: camera.cvbs !== 0; color: Theme.warn
                   font.family: Theme.font; font.pixelSize: 13; font.bold: true }
            Text { text: "IGN " + system.clampText(system.ignition); color: Theme.dim
                   font.family: Theme.font; font.pixelSize: 13 }
        }
    }

    Item {
        y: 40; width: 800; height: 380
        ClimateScreen { id: climate; objectName: "climateScreen"; visible: display.screen === "climate"
                        still: display.still }
        ParkingScreen { id: parking; objectName: "parkingScreen"; visible: display.screen === "parking" }
        CameraScreen {
            id: camera; objectName: "cameraScreen"; visible: display.screen === "camera"
            pdc: parking.store
        }
        SurroundScreen { id: surround; objectName: "surroundScreen"; visible: display.screen === "surround" }
        SystemScreen { id: system; objectName: "systemScreen"; visible: display.screen === "system" }
    }

    // Navigation: one tab per screen (keys 1 to 5 pick them too). Templates
    // with the sizes, paddings and list the base style gave them: they draw
    // themselves, so no style of the controls is loaded for them.
    Rectangle {
        y: 420; width: parent.width; height: 60; color: Theme.surface
        T.TabBar {
            id: tabs
            anchors.centerIn: parent
            implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                                    contentWidth + leftPadding + rightPadding)
            implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                                     contentHeight + topPadding + bottomPadding)
            spacing: 8
            background: null
            contentItem: ListView {
                model: tabs.contentModel
                currentIndex: tabs.currentIndex
                spacing: tabs.spacing
                orientation: ListView.Horizontal
                boundsBehavior: Flickable.StopAtBounds
                flickableDirection: Flickable.AutoFlickIfNeeded
                snapMode: ListView.SnapToItem
                highlightMoveDuration: 0
                highlightRangeMode: ListView.ApplyRange
                preferredHighlightBegin: 40
                preferredHighlightEnd: width - 40
            }
            currentIndex: display.screens.map(function (s) { return s[0] }).indexOf(display.screen)
            // Inside a TabButton `display` names the button's own property.
            readonly property string screen: display.screen
            function pick(name) { display.screen = name }
            Repeater {
                model: display.screens
                T.TabButton {
                    id: tab
                    objectName: "nav." + modelData[0]
                    readonly property bool current: tabs.screen === modelData[0]
                    width: 148; height: 44
                    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                                            implicitContentWidth + leftPadding + rightPadding)
                    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                                             implicitContentHeight + topPadding + bottomPadding)
                    padding: 6
                    focusPolicy: Qt.StrongFocus
                    text: modelData[1]
                    font.family: Theme.font; font.pixelSize: 13; font.bold: current
                    contentItem: Text { text: tab.text; font: tab.font; color: tab.current ? Theme.accent : Theme.text
                                        horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter }
                    background: Rectangle {
                        radius: 8
                        color: tab.down ? Theme.cardHi : tab.current ? Qt.darker(Theme.accent, 2.6) : Theme.card
                        border.color: tab.visualFocus ? Theme.text : tab.current ? Theme.accent : Theme.line
                        border.width: tab.current || tab.visualFocus ? 2 : 1
                    }
                    onClicked: tabs.pick(modelData[0])
                }
            }
        }
    }

    // Esc: the pop-up page on top closes.
    function closePage() {
        if (display.screen === "climate")
            climate.closeTopPage()
    }

    // Makes the items of the screens not shown yet, for a command that names
    // one of them; whether there were any.
    function makeScreens() {
        var made = false
        for (var s of [parking, camera, surround, system])
            made = s.make() || made
        return made
    }

    function hmiState() {
        return { screen: display.screen, pages: climate.pages(), parking: parking.summary(),
                 cvbs: camera.cvbs, avmView: surround.view, ignition: system.ignition,
                 lineToolKind: system.lastKind, lineToolAnswer: system.lastAnswer }
    }
}
