import QtQuick 2.15
import "."

// The climate adjustment pop-up. It stays open while it is touched; the
// controller closes it 60 s after the last touch.
Rectangle {
    id: page
    property var climate: ({})
    signal touched()
    signal close()
    width: 400; height: 380
    radius: 12
    color: "#142230"
    border.color: Theme.accent; border.width: 2
    visible: false
    property date lastTouch: new Date()
    property int secondsLeft: 60
    property bool still: false // a still frame: no running countdown

    function restartCountdown() { lastTouch = new Date(); secondsLeft = 60 }
    function flip(v) { return v === 1 ? 0 : 2 } // the unit takes 0 for off and 2 for on
    function act(f) { page.touched(); f() }

    Timer {
        interval: 1000; repeat: true; running: page.visible
        onTriggered: page.secondsLeft = Math.max(0, 60 - Math.round((new Date() - page.lastTouch) / 1000))
    }
    MouseArea { anchors.fill: parent; onPressed: page.touched() }
    Text {
        x: 16; y: 12; text: "CLIMATE ADJUSTMENT"
        color: Theme.accent; font.family: Theme.font; font.pixelSize: 14; font.bold: true
    }
    Text {
        x: 16; y: 32; text: page.still ? "closes 60 s after the last touch"
                          : "closes in " + page.secondsLeft + " s without a touch"
        color: Theme.dim; font.family: Theme.font; font.pixelSize: 10
    }
    HButton {
        objectName: "adjust.close"
        x: 346; y: 8; width: 44; height: 36; text: "×"; fontSize: 20
        onClicked: page.close()
    }
    Grid {
        x: 14; y: 56; columns: 3; spacing: 8
        HButton { objectName: "adjust.ac"; enabled: !page.climate.off; text: "A/C"; highlighted: page.climate.ac === 1 && !page.climate.off
                  onClicked: page.act(function() { acCtrl.iACStatus = page.flip(page.climate.ac) }) }
        HButton { objectName: "adjust.sync"; enabled: !page.climate.off; text: "SYNC"; highlighted: page.climate.sync === 1 && !page.climate.off
                  onClicked: page.act(function() { acCtrl.iSyncStatus = page.flip(page.climate.sync) }) }
        // DUAL is a state, not a switch: the unit sets it when the passenger
        // temperature is set apart and clears it with SYNC.
        Rectangle {
            objectName: "adjust.dual"
            width: 120; height: 44; radius: 8
            color: "transparent"; border.color: Theme.line
            readonly property bool on: page.climate.dual === 1 && !page.climate.off
            Column {
                anchors.centerIn: parent
                Text { anchors.horizontalCenter: parent.horizontalCenter
                       text: parent.parent.on ? "DUAL ON" : "DUAL OFF"
                       color: parent.parent.on ? Theme.accent : Theme.dim
                       font.family: Theme.font; font.pixelSize: 13; font.bold: parent.parent.on }
                Text { anchors.horizontalCenter: parent.horizontalCenter; text: "set by the temperatures"
                       color: Theme.dim; font.family: Theme.font; font.pixelSize: 9 }
            }
        }
        HButton { objectName: "adjust.max"; enabled: !page.climate.off; text: "MAX"; highlighted: page.climate.max === 1 && !page.climate.off
                  onClicked: page.act(function() { acCtrl.iMaxStatus = page.flip(page.climate.max) }) }
        HButton { objectName: "adjust.recirc"; enabled: !page.climate.off; text: "RECIRC"; highlighted: page.climate.recirc === 1 && !page.climate.off
                  onClicked: page.act(function() { acCtrl.iRecirculationStatus = page.flip(page.climate.recirc) }) }
        HButton { objectName: "adjust.ionizer"; enabled: !page.climate.off; text: "IONIZER"; highlighted: page.climate.ionizer === 1 && !page.climate.off
                  onClicked: page.act(function() { acCtrl.iIonizerStatus = page.flip(page.climate.ionizer) }) }
        HButton { objectName: "adjust.frontDefrost"; enabled: !page.climate.off; text: "FRONT DEFROST"; fontSize: 12
                  highlighted: page.climate.frontDefrost === 1 && !page.climate.off
                  onClicked: page.act(function() { acCtrl.iFrontDefrostStatus = page.flip(page.climate.frontDefrost) }) }
        HButton { objectName: "adjust.rearDefrost"; enabled: !page.climate.off; text: "REAR DEFROST"; fontSize: 12
                  highlighted: page.climate.rearDefrost === 1 && !page.climate.off
                  onClicked: page.act(function() { acCtrl.iRearDefrostStatus = page.flip(page.climate.rearDefrost) }) }
        HButton { objectName: "adjust.rearAc"; enabled: !page.climate.off; text: "REAR A/C"; highlighted: page.climate.rearAc === 1 && !page.climate.off
                  onClicked: page.act(function() { acCtrl.iRearACStatus = page.flip(page.climate.rearAc) }) }
        HButton { objectName: "adjust.ccuOff"; text: "CLIMATE OFF"; fontSize: 12; tint: Theme.warn
                  highlighted: page.climate.off
                  onClicked: page.act(function() { acCtrl.iCcuOffStatus = page.flip(page.climate.ccuOff) }) }
        HButton { objectName: "adjust.unitOn"; text: "UNIT ON"; fontSize: 12
                  onClicked: page.act(function() { acCtrl.setCCUControlSwitch(1) }) }
        HButton { objectName: "adjust.unitOff"; text: "UNIT OFF"; fontSize: 12
                  onClicked: page.act(function() { acCtrl.setCCUControlSwitch(0) }) }
        HButton { objectName: "adjust.refresh"; text: "READ STATUS"; fontSize: 12
                  onClicked: page.act(function() { acCtrl.getACInfo(); acCtrl.getACSeatInfo() }) }
        HButton { objectName: "adjust.readUnit"; text: "READ UNIT"; fontSize: 12
                  onClicked: page.act(function() { acCtrl.getCCUState() }) }
    }
}
