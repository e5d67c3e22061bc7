import QtQuick 2.15
import "."

// Ignition, the versions the line tool may ask for, and the plug-in's services.
Item {
    id: screen
    width: 800; height: 380

    property int ignition: acCtrl.getIgnitionDate()
    property string ignitionSource: "first poll"
    property string aboxNote: ""
    property int lastKind: -1
    property string lastAnswer: ""
    // The version strings this head unit reports, by kind.
    readonly property var versions: ({ 5: "SW-240615-3", 6: "HMI-SW 01.02.03.04", 9: "1.052.240615" })

    function clampText(s) { return s === -1 ? "unknown" : (Theme.clampNames[s] || ("state " + s)) }

    Connections {
        target: acCtrl
        function onIgnitionStateChange(canState) {
            screen.ignition = acCtrl.getIgnitionDate()
            screen.ignitionSource = canState ? "clamp power notification" : "poll"
        }
        function onNotifyIgnStateForAbox() {
            acCtrl.notifyAboxReverseStatues(0) // no start mute once the ignition is off
            screen.aboxNote = "ignition off: A-box start mute switched off"
        }
        function onLineToolVer(kind) {
            var answer = screen.versions[kind] !== undefined ? screen.versions[kind] : "-"
            acCtrl.setCoreRpcState(answer, kind)
            screen.lastKind = kind
            screen.lastAnswer = answer
        }
    }

    // The items, made when the screen first shows (ScreenContent.qml).
    function make() { return content.make() }
    ScreenContent {
        id: content
        sourceComponent: Item {
            Rectangle {
                x: 10; y: 10; width: 250; height: 360; radius: 12
                color: Theme.surface; border.color: Theme.line
                Column {
                    x: 16; y: 16; spacing: 8
                    Text { text: "IGNITION"; color: Theme.dim; font.family: Theme.font; font.pixelSize: 12; font.bold: true }
                    Text {
                        objectName: "system.ignition"
                        text: screen.clampText(screen.ignition)
                        color: screen.ignition === 2 ? Theme.good : screen.ignition === 0 ? Theme.warn : Theme.text
                        font.family: Theme.font; font.pixelSize: 40; font.bold: true
                    }
                    Text { text: "clamp power " + screen.ignition; color: Theme.text; font.family: Theme.font; font.pixelSize: 13 }
                    Text { text: "from the " + screen.ignitionSource; color: Theme.dim; font.family: Theme.font; font.pixelSize: 12 }
                    Text { width: 220; wrapMode: Text.WordWrap; text: screen.aboxNote
                           color: Theme.warn; font.family: Theme.font; font.pixelSize: 12 }
                }
            }
            Rectangle {
                x: 270; y: 10; width: 270; height: 360; radius: 12
                color: Theme.surface; border.color: Theme.line
                Column {
                    x: 16; y: 16; spacing: 8
                    Text { text: "VERSIONS"; color: Theme.dim; font.family: Theme.font; font.pixelSize: 12; font.bold: true }
                    Repeater {
                        model: [5, 6, 9]
                        Column {
                            spacing: 2
                            Text { text: "kind " + modelData; color: Theme.dim; font.family: Theme.font; font.pixelSize: 11 }
                            Text { text: screen.versions[modelData]; color: screen.lastKind === modelData ? Theme.accent : Theme.text
                                   font.family: "DejaVu Sans Mono"; font.pixelSize: 16 }
                        }
                    }
                    Item { width: 1; height: 10 }
                    Text { text: "LINE TOOL"; color: Theme.dim; font.family: Theme.font; font.pixelSize: 12; font.bold: true }
                    Text {
                        width: 240; wrapMode: Text.WordWrap
                        text: screen.lastKind < 0 ? "no query yet"
                              : "asked for kind " + screen.lastKind + ", answered " + screen.lastAnswer
                        color: Theme.text; font.family: Theme.font; font.pixelSize: 13
                    }
                }
            }
            Rectangle {
                x: 550; y: 10; width: 240; height: 360; radius: 12
                color: Theme.surface; border.color: Theme.line
                Column {
                    x: 16; y: 16; spacing: 10
                    Text { text: "SERVICES"; color: Theme.dim; font.family: Theme.font; font.pixelSize: 12; font.bold: true }
                    HButton { objectName: "system.reconnect"; width: 208; text: "RECONNECT SERVICES"; fontSize: 12
                              onClicked: acCtrl.registerCallBack() }
                    HButton { objectName: "system.hmiReady"; width: 208; text: "REPORT HMI READY"; fontSize: 12
                              onClicked: acCtrl.setHmiStatusCtrl() }
                    HButton { objectName: "system.readUnit"; width: 208; text: "READ CLIMATE UNIT"; fontSize: 12
                              onClicked: acCtrl.getCCUState() }
                    Text { text: "bHMIStatus " + acCtrl.bHMIStatus; color: Theme.dim; font.family: Theme.font; font.pixelSize: 12 }
                    Text { width: 208; wrapMode: Text.WordWrap
                           text: "Reconnecting attaches the services again and reads the coding, the reverse state and the PDC status anew."
                           color: Theme.dim; font.family: Theme.font; font.pixelSize: 10 }
                }
            }
        }
    }
}
