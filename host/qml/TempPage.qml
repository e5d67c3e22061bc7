import QtQuick 2.15
import "."

// Temperature pop-up of one side. The controller closes it 3 s after the last
// touch: every touch restarts the page timer.
Rectangle {
    id: page
    property bool driver: true
    property string prefix: driver ? "driverTempPage" : "passengerTempPage"
    property int temp: 0
    property bool climateOff: false // nothing to set while the climate is off
    property bool still: false // a still frame: the countdown bar is left out
    signal step(int delta)
    signal touched()
    width: 200; height: 380
    radius: 12
    color: "#182533"
    border.color: Theme.accent; border.width: 2
    visible: false

    function restartCountdown() { countdown.restart() }

    MouseArea { anchors.fill: parent; onPressed: page.touched() } // holds the page open
    Text {
        x: 0; y: 14; width: parent.width; horizontalAlignment: Text.AlignHCenter
        text: page.driver ? "DRIVER\nTEMPERATURE" : "PASSENGER\nTEMPERATURE"
        color: Theme.accent; font.family: Theme.font; font.pixelSize: 13; font.bold: true
    }
    HButton {
        objectName: page.prefix + ".up"
        enabled: !page.climateOff
        x: 20; y: 72; width: 160; height: 64; text: "▲"; fontSize: 26
        onClicked: page.step(1)
    }
    Text {
        x: 0; y: 150; width: parent.width; horizontalAlignment: Text.AlignHCenter
        text: Theme.tempText(page.temp)
        color: page.climateOff ? Theme.dim : page.temp > 44 ? Theme.warm : Theme.cool
        font.family: Theme.font; font.pixelSize: 46; font.bold: true
    }
    HButton {
        objectName: page.prefix + ".down"
        enabled: !page.climateOff
        x: 20; y: 224; width: 160; height: 64; text: "▼"; fontSize: 26
        onClicked: page.step(-1)
    }
    Rectangle {
        x: 20; y: 320; width: 160; height: 6; radius: 3; color: Theme.faint
        Rectangle {
            id: bar
            visible: !page.still
            height: parent.height; radius: 3; color: Theme.accent
            width: parent.width
            NumberAnimation on width { id: countdown; from: 160; to: 0; duration: 3000; running: false }
        }
    }
    Text {
        x: 0; y: 334; width: parent.width; horizontalAlignment: Text.AlignHCenter
        text: "closes 3 s after the last touch"
        color: Theme.dim; font.family: Theme.font; font.pixelSize: 10
    }
}
